#!/usr/bin/env bash
# What stands after a run of programs in Ardour 7 headless (afterrun.lua), run by hand, never by
# the tests.
# Usage: afterrun-runs.sh [--plugin BUNDLE] [--user-home] [--rt] [--tries N] [--cycle SAMPLES] [--edit-run N] [OUT_DIR]
#   --plugin BUNDLE  the Vantrel.vst3 (or build folder) checked; default a copy of your
#                    ~/.vst3/Vantrel.vst3
#   --user-home      run Ardour with your own home (your ~/.vst3, ~/.config/ardour7 and
#                    ~/.cache/ardour7, --plugin replacing your Vantrel.vst3); by default each run
#                    has a home of its own in OUT_DIR/home, so runs side by side never meet
#   --rt             Ardour's process threads at real-time priority (SCHED_FIFO) while it plays, as
#                    a sound card's backend would ask (the dummy backend these runs use gives them
#                    none): its timing then depends less on the rest of the machine
#   --tries N        repeats each edit and bypass case N times (default 1 edit, 2 bypasses)
#   --cycle SAMPLES  Ardour's cycle (default 1024)
#   --edit-run N     makes the edits after a run of N programs instead of 10 (Ardour keeps 512
#                    changes a cycle, about eight programs' worth: a run of 5 fits, one of 10 does
#                    not). The program before the last is "sitar" only in a run of 10: that case
#                    is made there alone
#   OUT_DIR          a new or empty folder for every session and log (default a fresh one
#                    under /tmp)
# Takes 12 to 15 minutes. README.md says what it needs and how to read it.
#
# Every session is compared (compare.py) with a reference made at the start of the same run from
# the plug-in checked: "formant" alone, or "formant" with the same edit made 1 s after it. Where a
# note is heard after an edit, it is compared (meter.py) with the note after the reference's edit.
# A session passes only when Ardour's controls agree with the plug-in's state too.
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
#            skipped by its own figures in any of the three runs, and the line says so; a note
#            cut where Ardour's figures show no skip fails): the user's value is what plays, what
#            Ardour shows and what it saves. (The delay time cannot be heard: "formant" has its
#            delay off. Its edits are judged by the saved state alone, and the script says so.)
#            HOST LIMIT when the edited value is the only one wrong and Ardour held more than the
#            512 changes a cycle it keeps when the edit came (the count is printed): Ardour
#            dropped the edit before it reached the plug-in. Its note is then held to the note
#            without the edit: HOST LIMIT when it sounds so, FAIL else.
#   bypass   Ardour's bypass asked 5 to 90 ms after a run of 30 starts (about 120 ms long), a
#            note sounding. Passes when the note sounded before it (above -40 dBFS), the output is
#            below -100 dBFS from 100 ms after the request (or after the run's end, when the run
#            lasted longer: Ardour runs the plug-in in no cycle a program call holds, so the bypass
#            reaches it only then) for the rest of the bypass and Ardour's bypass control is 1; and (meter.py bypassed, a line of its own) when the bypass's
#            first block is not a burst after silence: Ardour leaves the cycles a program call
#            holds silent, and a bypass that follows has nothing left to fall from. That block is
#            measured: its time after the request, its step out of the silence, its level. HOST
#            LIMIT when the bypass did not take and Ardour held more than 512 changes when it
#            was asked (the count is printed).
# Before the edits, each edit's reference must differ from "formant" alone in exactly 1 value in
# each set: else the edit never took and its runs would prove nothing. Each reference's note is
# then compared with the note without the edit: the "heard:" line under it says whether the edit
# can be heard (it is no check: an edit that cannot be heard is judged by the saved state only).
# Each check prints one verdict line; the script ends with the counts of each verdict, exits 1 on
# any FAIL (the plug-in's fault), else 2 when a check could not be judged.
source "$(dirname "$0")/lib.sh"
tries=
editRun=10
[ -z "${EDIT_RUN:-}" ] || { echo "FAIL: EDIT_RUN is read no more: give --edit-run $EDIT_RUN"; exit 1; }
start_checks afterrun afterrun "tries cycle edit-run" "$@"

# Parameter indices: 53 the filter cutoff, 43 drive, 113 the delay time.
sitarsCutoff=0.558743 # the last program but one of a run of 10
acidsCutoff=0.387036
pre=(PRE_PROGRAM="hard sync") # its cutoff, drive and delay time all differ from "formant"'s
declare -A edit=([cutoff-new]="EDIT_PARAM=53 EDIT_VALUE=0.2" [cutoff-sitar]="EDIT_PARAM=53 EDIT_VALUE=$sitarsCutoff"
                 [cutoff-acid]="EDIT_PARAM=53 EDIT_VALUE=$acidsCutoff" [drive-new]="EDIT_PARAM=43 EDIT_VALUE=0.75"
                 [delay-new]="EDIT_PARAM=113 EDIT_VALUE=0.3 ROLL=1" [cutoff-pre]="EDIT_PARAM=53 EDIT_VALUE=pre"
                 [drive-pre]="EDIT_PARAM=43 EDIT_VALUE=pre" [delay-pre]="EDIT_PARAM=113 EDIT_VALUE=pre ROLL=1")
declare -A heard=()
program_values
run ref PROGRAMS=formant
for name in "${!edit[@]}"; do
    # shellcheck disable=SC2086 # each entry is a list of assignments
    run "ref-$name" "${pre[@]}" PROGRAMS=formant EDIT_MS=1000 ${edit[$name]}
    check "the reference ref-$name against \"formant\" alone (must differ in the edited value only)" ref "ref-$name" --differ 1
    python3 meter.py differs "$out/ref-$name/meter.txt" "$out/ref/meter.txt" > "$out/ref-$name.heard"
    case $? in
        0) heard[$name]=1; said="the edit is heard; its edits are heard too" ;;
        1) said="the edit is not heard; its edits are judged by the saved state only" ;;
        *) said="cannot tell whether the edit is heard; its edits are judged by the saved state only" ;;
    esac
    echo "   heard: $said ($(head -1 "$out/ref-$name.heard" | cut -d' ' -f2-))"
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
        local param=${edit[$which]#EDIT_PARAM=}
        check "$label, $ms ms after the run (try $try; ${said:-no edit made})" "ref-$which" "$name" \
            --user "${param%% *}" --log "$out/$name.log" --values "$out/values.log"
        local state=$?
        if [ -n "${heard[$which]:-}" ]; then
            # Where the saved state shows Ardour dropped the edit, the note can only sound without
            # it: it is held to the note without the edit, and that is Ardour's limit too.
            judge "$label, $ms ms after the run, heard (try $try)" python3 meter.py note "$out/$name/meter.txt" \
                "$out/ref-$which/meter.txt" "$out/ref/meter.txt" $([ "$state" = 2 ] && echo --dropped)
        fi
    done
}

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
        heldAt=$(python3 compare.py --held "$out/$name.log" "$out/values.log" | cut -d' ' -f2)
        # PASS; HOST LIMIT when the note sounded but the bypass did not take while Ardour held more
        # than it keeps; FAIL else.
        status=$(awk -v b="${before:--999}" -v p="${bypassed:-0}" -v c="${control:-0}" -v h="${heldAt:-0}" \
            'BEGIN { print (b > -40 && p < -100 && c == 1) ? 0 : (b > -40 && h + 1 > 512) ? 2 : 1 }')
        verdict "bypass $ms ms after a run of 30 starts (try $try)" "$status" \
            "(before ${before:-?} dBFS over 200 ms, bypassed ${bypassed:-?} dBFS over $(grep -o 'over [0-9.]* s' "$out/$name.log" | cut -d' ' -f2) s from 100 ms after the request or the run's end, Ardour's bypass control ${control:-?}; Ardour held about ${heldAt:-?} changes from the run when the bypass was asked, it keeps 512)"
        hear "bypass $ms ms after a run of 30 starts, its first block (try $try)" bypassed "$name"
    done
done
finish
