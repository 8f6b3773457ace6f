#!/usr/bin/env bash
# Program bursts in Ardour 7 headless (burst.lua), run by hand, never by the tests.
# Usage: burst-runs.sh [--plugin BUNDLE] [--user-home] [--rt] [--cycle SAMPLES] [OUT_DIR]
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
# Takes about 2 minutes. README.md says what it needs and how to read it.
#
# Every run is compared (compare.py) with a reference session made at the start of the same run
# from the plug-in checked, so a rebuilt plug-in never meets a reference of an older build:
#   bursts   2 to 30 factory programs set in a row through Ardour, ending with "formant", with no
#            wait or 2 ms between them, transport stopped or rolling. Reference: "formant" alone.
#            Passes when the plug-in state, Ardour's controls and its saved port values each differ
#            from the reference in 0 values, and Ardour's controls agree with the plug-in's state.
#   edits    the filter cutoff (parameter index 53, the 54th) set to 0.2 through Ardour's control
#            0, 10 or 30 ms after the last program of a burst of 2 or of 30, transport rolling.
#            Reference: "formant" alone, the same edit made 1 s after it. Passes as above against
#            that reference (the user's value held by the plug-in, by Ardour's control and by
#            Ardour's reading of the plug-in). HOST LIMIT when the cutoff is the only value wrong
#            and Ardour held more than the 512 changes a cycle it keeps when the edit came (the
#            count is printed; programs.lua's values give each program's share): Ardour dropped
#            the edit before it reached the plug-in.
# Before the runs, the edit's reference must differ from the program's reference in exactly 1
# value in each set (the cutoff): else the edit never took and the edit runs would prove nothing.
# Each run prints one verdict line; the script ends with the counts of each verdict, exits 1 on any
# FAIL (the plug-in's fault), else 2 when a run could not be judged.
source "$(dirname "$0")/lib.sh"
start_checks burst burst "cycle" "$@"

edit=(EDIT_PARAM=53 EDIT_VALUE=0.2 ROLL=1)
program_values
run ref-program PROGRAMS="formant"
run ref-edit PROGRAMS="formant" EDIT_MS=1000 "${edit[@]}"
for reference in ref-program ref-edit; do
    [ -f "$out/$reference/burst.ardour" ] || { echo "FAIL: reference $reference saved no session (see $out/$reference.log)"; exit 1; }
done
check "the edit's reference against the program's (must differ in the cutoff only)" ref-program ref-edit --differ 1
[ "$failures" -eq 0 ] || { echo "FAIL: the edit's reference is not the program's with the cutoff edited; no runs made"; exit 1; }

for shape in "2 0 0" "10 0 0" "15 0 0" "20 0 0" "30 0 0" "10 2 0" "30 2 0" "10 0 1" "30 0 1"; do
    read -r n wait roll <<< "$shape"
    name=burst-$n-$wait-$roll
    run "$name" PROGRAMS="$(programs "$n")" WAIT_MS="$wait" ROLL="$roll"
    check "burst of $n, ${wait} ms apart, rolling=$roll ($(python3 compare.py --held "$out/$name.log" "$out/values.log" | cut -d' ' -f4) changes at most in one cycle)" ref-program "$name"
done
for n in 2 30; do
    for ms in 0 10 30; do
        name=edit-$n-$ms
        run "$name" PROGRAMS="$(programs "$n")" EDIT_MS="$ms" "${edit[@]}"
        check "cutoff edited ${ms} ms after a burst of $n" ref-edit "$name" --user 53 --log "$out/$name.log" --values "$out/values.log"
    done
done
finish
