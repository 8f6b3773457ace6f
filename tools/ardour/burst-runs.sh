#!/usr/bin/env bash
# Program bursts in Ardour 7 headless (burst.lua), run by hand, never by the tests.
# Usage: burst-runs.sh [--plugin BUNDLE] [--cycle N] [OUT_DIR] (see install.sh; every session
# and log of the run goes to OUT_DIR, by default a fresh folder under /tmp).
#
# Every run is compared (compare.py) with a reference session made at the start of the same run
# from the plug-in installed now, so a rebuilt and reinstalled plug-in never meets a reference of
# an older build:
#   bursts   2 to 30 factory programs set in a row through Ardour, ending with "formant", with no
#            wait or 2 ms between them, transport stopped or rolling. Reference: "formant" alone.
#            Passes when the plug-in state, Ardour's controls and its saved port values each differ
#            from the reference in 0 values.
#   edits    the filter cutoff (parameter index 53, the 54th) set to 0.2 through Ardour's control
#            0, 10 or 30 ms after the last program of a burst of 2 or of 30, transport rolling.
#            Reference: "formant" alone, the same edit made 1 s after it. Passes when each set
#            differs from that reference in 0 values (the user's value held by the plug-in, by
#            Ardour's control and by Ardour's reading of the plug-in).
# Before the runs, the edit's reference must differ from the program's reference in exactly 1
# value in each set (the cutoff): else the edit never took and the edit runs would prove nothing.
# Each run prints one PASS or FAIL line; the script ends with the count and exits 1 on any FAIL.
source "$(dirname "$0")/lib.sh"
start_checks burst burst "$@"

edit=(EDIT_PARAM=53 EDIT_VALUE=0.2 ROLL=1)
run ref-program PROGRAMS="formant"
run ref-edit PROGRAMS="formant" EDIT_MS=1000 "${edit[@]}"
for reference in ref-program ref-edit; do
    [ -f "$out/$reference/burst.ardour" ] || { echo "FAIL: reference $reference saved no session (see $out/$reference.log)"; exit 1; }
done
check "the edit's reference against the program's (must differ in the cutoff only)" ref-program ref-edit --differ 1
[ "$failures" -eq 0 ] || { echo "FAIL: the edit's reference is not the program's with the cutoff edited; no runs made"; exit 1; }

for spec in "2 0 0" "10 0 0" "15 0 0" "20 0 0" "30 0 0" "10 2 0" "30 2 0" "10 0 1" "30 0 1"; do
    read -r n wait roll <<< "$spec"
    name=burst-$n-$wait-$roll
    run "$name" PROGRAMS="$(programs "$n")" WAIT_MS="$wait" ROLL="$roll"
    check "burst of $n, ${wait} ms apart, rolling=$roll" ref-program "$name"
done
for n in 2 30; do
    for ms in 0 10 30; do
        name=edit-$n-$ms
        run "$name" PROGRAMS="$(programs "$n")" EDIT_MS="$ms" "${edit[@]}"
        check "cutoff edited ${ms} ms after a burst of $n" ref-edit "$name"
    done
done
finish
