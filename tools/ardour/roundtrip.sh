#!/usr/bin/env bash
# A session's round trip in Ardour 7 headless (roundtrip.lua), run by hand, never by the tests.
# Usage: roundtrip.sh [--plugin BUNDLE] [--user-home] [--rt] [--cycle SAMPLES] [OUT_DIR]
#   --plugin BUNDLE  the Vantrel.vst3 (or build folder) checked; default a copy of your
#                    ~/.vst3/Vantrel.vst3
#   --user-home      run Ardour with your own home (your ~/.vst3, ~/.config/ardour7 and
#                    ~/.cache/ardour7, --plugin replacing your Vantrel.vst3); by default each run
#                    has a home of its own in OUT_DIR/home, so runs side by side never meet
#   --rt             Ardour's process threads at real-time priority (SCHED_FIFO) while it plays, as
#                    a sound card's backend would ask (the dummy backend these runs use gives them
#                    none): its timing then depends less on the rest of the machine
#   --cycle SAMPLES  Ardour's cycle (default 1024)
#   OUT_DIR          a new or empty folder for every session and log (default a fresh one
#                    under /tmp)
# Takes about 1 minute. README.md says what it needs and how to read it.
#
# For the plug-in saved enabled and saved bypassed: a session with "303 acid" and three values
# edited through Ardour (drive, cutoff and delay time) is saved; a copy of it is reopened, played
# and saved as it is (a plain reopen and save); for the bypassed one, another copy is reopened,
# enabled, played, bypassed again and saved. Each copy's saved session is compared (compare.py)
# with the session as first saved. Passes when the plug-in state, Ardour's controls and its saved
# port values each differ in 0 values, and within the saved copy Ardour's controls agree with the
# plug-in's state: the sound and Ardour's view of it came back as they were saved.
# Before that, the saved session must differ in exactly 3 values in each set from one saved with
# the program alone and bypassed alike (EDITS=0, made in the same run from the same plug-in): else
# the edits never reached the save and the round trip would prove nothing.
# Each comparison prints one verdict line; the script ends with the counts of each verdict and
# exits 1 on any FAIL.
source "$(dirname "$0")/lib.sh"
start_checks roundtrip round "cycle" "$@"

for bypass in 0 1; do
    alone=program-alone-bypass$bypass
    saved=saved-bypass$bypass
    run "$alone" MODE=save EDITS=0 BYPASS=$bypass
    run "$saved" MODE=save BYPASS=$bypass
    check "saved with bypass=$bypass, against the program alone saved so (the three edits saved)" "$alone" "$saved" --differ 3
    modes="plain"
    [ "$bypass" = 0 ] || modes="plain toggled"
    for mode in $modes; do
        reopened=reopened-$mode-bypass$bypass
        if [ -f "$out/$saved/round.ardour" ]; then
            cp -R "$out/$saved" "$out/$reopened"
            run "$reopened" MODE=load TOGGLE=$([ "$mode" = toggled ] && echo 1 || echo 0)
        fi
        what="reopened and saved as it is"
        [ "$mode" = plain ] || what="reopened, enabled, played and bypassed again, then saved"
        check "copy of the session saved with bypass=$bypass $what, against that session" "$saved" "$reopened"
    done
done
finish
