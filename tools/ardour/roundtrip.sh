#!/usr/bin/env bash
# A session's round trip in Ardour 7 headless (roundtrip.lua), run by hand, never by the tests.
# Usage: roundtrip.sh [--plugin BUNDLE] [--cycle N] [OUT_DIR] (see install.sh; every session
# and log of the run goes to OUT_DIR, by default a fresh folder under /tmp).
#
# For the plug-in saved enabled and saved bypassed: a session with "303 acid" and three values
# edited through Ardour (drive, cutoff and delay time) is saved; a copy of it is reopened and
# played (a bypassed one enabled, played and bypassed again) and saved; the copy's saved session
# is compared (compare.py) with the
# session as first saved. Passes when the plug-in state, Ardour's controls and its saved port
# values each differ in 0 values: the sound and Ardour's view of it came back as they were saved.
# Before that, the saved session must differ in exactly 3 values in each set from one saved with
# the program alone and bypassed alike (EDITS=0, made in the same run from the same plug-in): else
# the edits never reached the save and the round trip would prove nothing.
# Each comparison prints one PASS or FAIL line; the script ends with the count and exits 1 on any FAIL.
source "$(dirname "$0")/lib.sh"
start_checks roundtrip round "$@"

for bypass in 0 1; do
    alone=program-alone-bypass$bypass
    saved=saved-bypass$bypass
    reopened=reopened-bypass$bypass
    run "$alone" MODE=save EDITS=0 BYPASS=$bypass
    run "$saved" MODE=save BYPASS=$bypass
    check "saved with bypass=$bypass, against the program alone saved so (the three edits saved)" "$alone" "$saved" --differ 3
    if [ -f "$out/$saved/round.ardour" ]; then
        cp -R "$out/$saved" "$out/$reopened"
        run "$reopened" MODE=load
    fi
    check "reopened copy of the session saved with bypass=$bypass, against that session" "$saved" "$reopened"
done
finish
