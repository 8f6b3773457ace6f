#!/usr/bin/env bash
# What stands after a run of programs in Ardour 7 headless (afterrun.lua), run by hand, never by
# the tests. Usage: afterrun-runs.sh [--plugin BUNDLE] [--tries N] [--cycle N] [OUT_DIR] (see install.sh;
# --tries repeats each edit and bypass case, default 1 edit and 2 bypasses).
#
# Every session is compared (compare.py) with a reference made at the start of the same run from
# the plug-in checked: "formant" alone, or "formant" with the same edit made 1 s after it. Where a
# note is heard after an edit, it is compared (meter.py) with the note after the reference's edit.
#   runs     3, 10, 20 and 30 programs ending with "formant", with no wait or 2 ms between them,
#            transport stopped or rolling. Passes when the plug-in state, Ardour's controls and
#            its saved port values each differ from "formant" alone in 0 values.
#   edits    one parameter set through Ardour's control 0, 2 or 5 ms after a run, then a note
#            struck: a new value; the value the run's last program but one gave it; the value it
#            had before the run ("hard sync" played first: cutoff, drive and delay time); and,
#            with "hard sync" played first so that "303 acid" is the first program of a run
#            ("303 acid" then "formant", or the run of 10), the value "303 acid" gave it. Passes
#            when each set differs in 0 values from the reference with that edit and the note
#            sounds as the reference's (meter.py note; compared up to the first cycle Ardour
#            skipped or played a whole cycle late in any of the three runs, where the plug-in's
#            pause ends a release by design, and the line says so): the user's value is what
#            plays, what Ardour shows and what it saves. (The delay time cannot be heard:
#            "formant" has its delay off. Its edits are judged by the saved state alone, and the
#            script says so.)
#   bypass   Ardour's bypass asked 5 to 90 ms after a run of 30 starts (about 120 ms long), a
#            note sounding. Passes when the note sounded before it (above -40 dBFS), the output is
#            below -100 dBFS from 100 ms after the request for the rest of the bypass and Ardour's
#            bypass control is 1; and (meter.py bypassed, a line of its own) when the bypass's
#            first block is not a burst after silence: Ardour leaves the cycles a program call
#            holds silent, and a bypass that follows has nothing left to fall from. That block is
#            measured: its time after the request, its step out of the silence, its level.
# Before the edits, each edit's reference must differ from "formant" alone in exactly 1 value in
# each set: else the edit never took and its runs would prove nothing. An edit whose reference is
# not heard to differ from "formant" alone is judged by the saved state only.
# Each check prints one PASS or FAIL line; the script ends with the count and exits 1 on any FAIL.
source "$(dirname "$0")/lib.sh"
tries=
start_checks afterrun afterrun "$@"

# Parameter indices: 53 the filter cutoff, 43 drive, 113 the delay time.
sitarsCutoff=0.558743 # the last program but one of a run of 10
acidsCutoff=0.387036
pre=(PRE_PROGRAM="hard sync") # its cutoff, drive and delay time all differ from "formant"'s
declare -A edit=([cutoff-new]="EDIT_PARAM=53 EDIT_VALUE=0.2" [cutoff-sitar]="EDIT_PARAM=53 EDIT_VALUE=$sitarsCutoff"
                 [cutoff-acid]="EDIT_PARAM=53 EDIT_VALUE=$acidsCutoff" [drive-new]="EDIT_PARAM=43 EDIT_VALUE=0.75"
                 [delay-new]="EDIT_PARAM=113 EDIT_VALUE=0.3 ROLL=1" [cutoff-pre]="EDIT_PARAM=53 EDIT_VALUE=pre"
                 [drive-pre]="EDIT_PARAM=43 EDIT_VALUE=pre" [delay-pre]="EDIT_PARAM=113 EDIT_VALUE=pre ROLL=1")
declare -A heard=()
run ref PROGRAMS=formant
for name in "${!edit[@]}"; do
    # shellcheck disable=SC2086 # each entry is a list of assignments
    run "ref-$name" "${pre[@]}" PROGRAMS=formant EDIT_MS=1000 ${edit[$name]}
    check "the reference ref-$name against \"formant\" alone (must differ in the edited value only)" ref "ref-$name" --differ 1
    judged="its edits are judged by the saved state only"
    if python3 meter.py differs "$out/ref-$name/meter.txt" "$out/ref/meter.txt" > "$out/ref-$name.heard"; then
        heard[$name]=1
        judged="its edits are heard too"
    fi
    echo "   heard: $(cat "$out/ref-$name.heard") ($judged)"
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

# edit_after LABEL EDIT PROGRAMS MS [VAR=VALUE...]: the edit named EDIT made MS ms after a run of
# PROGRAMS, judged by the saved state and by the note heard after it.
edit_after () {
    local label=$1 which=$2 list=$3 ms=$4 try name
    shift 4
    for try in $(seq "${tries:-1}"); do
        edits=$((edits + 1))
        name="edit-$edits-$which-$ms"
        # shellcheck disable=SC2086
        run "$name" PROGRAMS="$list" EDIT_MS="$ms" ${edit[$which]} "$@"
        local said
        said="$(grep -o 'EDIT .*' "$out/$name.log")"
        check "$label, $ms ms after the run (try $try; ${said:-no edit made})" "ref-$which" "$name"
        if [ -n "${heard[$which]:-}" ]; then
            hear "$label, $ms ms after the run, heard (try $try)" note "$name" "ref-$which" ref
        fi
    done
}

# EDIT_RUN=N makes the edits after a run of N programs instead of 10 (Ardour keeps 512 changes a
# cycle, about eight programs' worth: a run of 5 fits, one of 10 does not). The program before the
# last is "sitar" only in a run of 10: that case is made there alone.
editRun=${EDIT_RUN:-10}
ten="$(programs "$editRun")"
edits=0
for ms in 0 2 5; do
    for roll in 0 1; do
        edit_after "cutoff to 0.2 after a run of $editRun, rolling=$roll" cutoff-new "$ten" $ms ROLL=$roll
    done
    if [ "$editRun" = 10 ]; then
        edit_after "cutoff to the value of the program before the last after a run of 10" cutoff-sitar "$ten" $ms
    fi
    for which in cutoff drive delay; do
        edit_after "$which to the value it had before a run of $editRun (\"hard sync\")" "$which-pre" "$ten" $ms "${pre[@]}"
    done
done
for ms in 0 2; do
    edit_after "cutoff to 303 acid's value, after 303 acid then formant as a run (\"hard sync\" before)" cutoff-acid "303 acid,formant" $ms "${pre[@]}"
    edit_after "cutoff to 303 acid's value, after a run of $editRun from 303 acid (\"hard sync\" before)" cutoff-acid "$ten" $ms "${pre[@]}"
done
edit_after "drive to 0.75 after a run of $editRun" drive-new "$ten" 0
edit_after "delay time to 0.3 after a run of $editRun, rolling" delay-new "$ten" 0

for ms in 5 10 20 30 45 60 75 90; do
    for try in $(seq "${tries:-2}"); do
        name="bypass-$ms-$try"
        run "$name" PROGRAMS="$(programs 30)" BYPASS_MS=$ms
        before=$(grep -o 'BEFORE.*' "$out/$name.log" | grep -o -- '-\?[0-9.]* dBFS' | cut -d' ' -f1)
        bypassed=$(grep -o 'BYPASSED peak -\?[0-9.]*' "$out/$name.log" | cut -d' ' -f3)
        control=$(grep -o 'bypass control [0-9.]*' "$out/$name.log" | cut -d' ' -f3)
        passed=$(awk -v b="${before:--999}" -v p="${bypassed:-0}" -v c="${control:-0}" 'BEGIN { print (b > -40 && p < -100 && c == 1) ? 1 : 0 }')
        verdict "bypass $ms ms after a run of 30 starts (try $try)" "$passed" \
            "(before ${before:-?} dBFS, bypassed ${bypassed:-?} dBFS from 100 ms on, Ardour's bypass control ${control:-?})"
        hear "bypass $ms ms after a run of 30 starts, its first block (try $try)" bypassed "$name"
    done
done
finish
