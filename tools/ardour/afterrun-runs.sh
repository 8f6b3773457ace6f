#!/usr/bin/env bash
# What stands after a run of programs in Ardour 7 headless (afterrun.lua), run by hand, never by
# the tests. Usage: install.sh BUILD_DIR, then afterrun-runs.sh [OUT_DIR] (default
# /tmp/vt-afterrun, emptied first; every session and log of the run goes there).
#
# Every session is compared (compare.py) with a reference made at the start of the same run from
# the plug-in installed now: "formant" alone, or "formant" with the same edit made 1 s after it.
#   runs     3, 10, 20 and 30 programs ending with "formant", with no wait or 2 ms between them,
#            transport stopped or rolling. Passes when the plug-in state, Ardour's controls and
#            its saved port values each differ from "formant" alone in 0 values.
#   edits    one parameter set through Ardour's control 0, 2 or 5 ms after a run: a new value,
#            the value the run's last program but one gave it, and (after "303 acid" then
#            "formant") the value "303 acid" gave it. Passes when each set differs in 0 values
#            from the reference with that edit: the user's value is what plays, what Ardour shows
#            and what it saves.
#   bypass   Ardour's bypass asked 5 to 30 ms after a run of 10 starts, a note sounding. Passes
#            when the note sounded before it (above -40 dBFS), the output is below -100 dBFS from
#            100 ms after the request for the rest of the bypass, and Ardour's bypass control is 1.
# Before the edits, each edit's reference must differ from "formant" alone in exactly 1 value in
# each set: else the edit never took and its runs would prove nothing.
# Each check prints one PASS or FAIL line; the script ends with the count and exits 1 on any FAIL.
source "$(dirname "$0")/lib.sh"
start_checks afterrun afterrun "${1:-/tmp/vt-afterrun}"

# Parameter indices: 53 the filter cutoff, 43 drive, 113 the delay time.
cutoff=(EDIT_PARAM=53)
sitarsCutoff=0.558743 # the last program but one of a run of 10
acidsCutoff=0.387036
run ref PROGRAMS=formant
run ref-cutoff-new PROGRAMS=formant EDIT_MS=1000 "${cutoff[@]}" EDIT_VALUE=0.2
run ref-cutoff-sitar PROGRAMS=formant EDIT_MS=1000 "${cutoff[@]}" EDIT_VALUE=$sitarsCutoff
run ref-cutoff-acid PROGRAMS=formant EDIT_MS=1000 "${cutoff[@]}" EDIT_VALUE=$acidsCutoff
run ref-drive-new PROGRAMS=formant EDIT_MS=1000 EDIT_PARAM=43 EDIT_VALUE=0.75
run ref-delay-new PROGRAMS=formant EDIT_MS=1000 EDIT_PARAM=113 EDIT_VALUE=0.3 ROLL=1
for reference in ref-cutoff-new ref-cutoff-sitar ref-cutoff-acid ref-drive-new ref-delay-new; do
    check "the reference $reference against \"formant\" alone (must differ in the edited value only)" ref "$reference" --differ 1
done
[ "$failures" -eq 0 ] || { echo "FAIL: an edit's reference is not \"formant\" with that value edited; no runs made"; exit 1; }

for n in 3 10 20 30; do
    for mode in "stopped:" "2 ms apart:WAIT_MS=2" "rolling:ROLL=1"; do
        label=${mode%%:*}
        name="run-$n-${label// /-}"
        run "$name" PROGRAMS="$(programs "$n")" ${mode#*:}
        check "run of $n, $label ($(grep -o 'RUN.*' "$out/$name.log"))" ref "$name"
    done
done

ten="$(programs 10)"
for ms in 0 2 5; do
    for roll in 0 1; do
        run "edit-cutoff-$ms-$roll" PROGRAMS="$ten" EDIT_MS=$ms "${cutoff[@]}" EDIT_VALUE=0.2 ROLL=$roll
        check "cutoff to 0.2, $ms ms after a run of 10, rolling=$roll" ref-cutoff-new "edit-cutoff-$ms-$roll"
    done
    run "edit-sitar-$ms" PROGRAMS="$ten" EDIT_MS=$ms "${cutoff[@]}" EDIT_VALUE=$sitarsCutoff
    check "cutoff to the value of the program before the last, $ms ms after a run of 10" ref-cutoff-sitar "edit-sitar-$ms"
done
for ms in 0 2; do
    run "edit-acid-$ms" PROGRAMS="303 acid,formant" EDIT_MS=$ms "${cutoff[@]}" EDIT_VALUE=$acidsCutoff
    check "cutoff to 303 acid's value, $ms ms after 303 acid then formant" ref-cutoff-acid "edit-acid-$ms"
done
run edit-drive PROGRAMS="$ten" EDIT_MS=0 EDIT_PARAM=43 EDIT_VALUE=0.75
check "drive to 0.75, 0 ms after a run of 10" ref-drive-new edit-drive
run edit-delay PROGRAMS="$ten" EDIT_MS=0 EDIT_PARAM=113 EDIT_VALUE=0.3 ROLL=1
check "delay time to 0.3, 0 ms after a run of 10, rolling" ref-delay-new edit-delay

for ms in 5 10 15 20 25 30; do
    for attempt in 1 2; do
        name="bypass-$ms-$attempt"
        run "$name" PROGRAMS="$ten" BYPASS_MS=$ms
        before=$(grep -o 'BEFORE.*' "$out/$name.log" | grep -o -- '-\?[0-9.]* dBFS' | cut -d' ' -f1)
        bypassed=$(grep -o 'BYPASSED peak -\?[0-9.]*' "$out/$name.log" | cut -d' ' -f3)
        control=$(grep -o 'bypass control [0-9.]*' "$out/$name.log" | cut -d' ' -f3)
        passed=$(awk -v b="${before:--999}" -v p="${bypassed:-0}" -v c="${control:-0}" 'BEGIN { print (b > -40 && p < -100 && c == 1) ? 1 : 0 }')
        verdict "bypass $ms ms after a run of 10 starts (try $attempt)" "$passed" \
            "(before ${before:-?} dBFS, bypassed ${bypassed:-?} dBFS, Ardour's bypass control ${control:-?})"
    done
done
finish
