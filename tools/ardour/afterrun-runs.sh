#!/usr/bin/env bash
# The checks of afterrun.lua: runs of programs at several sizes and paces, an edit right after a
# run (a new value and the parameter's previous value), and the bypass asked while a run goes on.
# Usage: afterrun-runs.sh OUT_DIR (after install.sh). Each line compares the saved session with a
# reference made the slow way: plug-in state / Ardour's controls / Ardour's readings (ports).
set -u
cd "$(dirname "$0")"
out="${1:-/tmp/vt-afterrun}"
mkdir -p "$out"
names=("303 acid" "deep sub" "tubular" "celestial" "choir" "marimba" "reese" "growl" "sitar" "pluck" "rubber" "wobble" "hard sync" "supersaw" "bell keys" "clavinet" "marimba" "dark" "hollow" "shimmer" "flute" "oboe" "chamber" "gamelan" "koto" "drone" "riser" "choir" "whisper")
run() { # name, then environment assignments
    local name="$1"; shift
    rm -rf "$out/$name"
    env SESSION_DIR="$out/$name" "$@" timeout 300 xvfb-run -a ardour7-lua afterrun.lua > "$out/$name.log" 2>&1
}
cmp() { python3 compare.py "$1/afterrun.ardour" "$2/afterrun.ardour" | tr '\n' ' ' | sed 's|^[^:]*: ||'; }
list() { printf '%s,' "${names[@]:0:$(($1 - 1))}" | sed 's/,$//'; }

# References: the last program alone, and with each edit made a second later.
run ref PROGRAMS=formant
run ref-cutoff-new PROGRAMS=formant EDIT_MS=1000 EDIT_PARAM=53 EDIT_VALUE=0.2
run ref-cutoff-prev PROGRAMS=formant EDIT_MS=1000 EDIT_PARAM=53 EDIT_VALUE=0.558743
run ref-cutoff-acid PROGRAMS=formant EDIT_MS=1000 EDIT_PARAM=53 EDIT_VALUE=0.387036
run ref-drive-new PROGRAMS=formant EDIT_MS=1000 EDIT_PARAM=43 EDIT_VALUE=0.75
run ref-delay-new PROGRAMS=formant EDIT_MS=1000 EDIT_PARAM=113 EDIT_VALUE=0.3

for n in 3 10 20 30; do
    for mode in "stopped:" "2ms:WAIT_MS=2" "rolling:ROLL=1"; do
        label=${mode%%:*}; extra=${mode#*:}
        run "run-$n-$label" PROGRAMS="$(list "$n"),formant" $extra
        echo "run of $n, $label ($(grep -o 'RUN.*' "$out/run-$n-$label.log")): $(cmp "$out/ref" "$out/run-$n-$label")"
    done
done

ten="$(list 10),formant"
for ms in 0 2 5; do
    for mode in "stopped:" "rolling:ROLL=1"; do
        label=${mode%%:*}; extra=${mode#*:}
        run "edit-cutoff-$ms-$label" PROGRAMS="$ten" EDIT_MS=$ms EDIT_PARAM=53 EDIT_VALUE=0.2 $extra
        echo "cutoff to 0.2, $ms ms after a run of 10, $label: $(cmp "$out/ref-cutoff-new" "$out/edit-cutoff-$ms-$label")"
    done
    run "edit-prev-$ms" PROGRAMS="$ten" EDIT_MS=$ms EDIT_PARAM=53 EDIT_VALUE=0.558743
    echo "cutoff to its previous value (sitar's), $ms ms after a run of 10: $(cmp "$out/ref-cutoff-prev" "$out/edit-prev-$ms")"
done
run edit-drive PROGRAMS="$ten" EDIT_MS=0 EDIT_PARAM=43 EDIT_VALUE=0.75
echo "drive to 0.75, 0 ms after a run of 10, stopped: $(cmp "$out/ref-drive-new" "$out/edit-drive")"
run edit-delay PROGRAMS="$ten" EDIT_MS=0 EDIT_PARAM=113 EDIT_VALUE=0.3 ROLL=1
echo "delay time to 0.3, 0 ms after a run of 10, rolling: $(cmp "$out/ref-delay-new" "$out/edit-delay")"
for ms in 0 2; do
    run "edit-acid-$ms" PROGRAMS="303 acid,formant" EDIT_MS=$ms EDIT_PARAM=53 EDIT_VALUE=0.387036
    echo "cutoff to its previous value (303 acid's), $ms ms after 303 acid then formant: $(cmp "$out/ref-cutoff-acid" "$out/edit-acid-$ms")"
done

for ms in 5 10 15 20 25 30 5 10 15 20 25 30; do
    run "bypass-$ms" PROGRAMS="$ten" BYPASS_MS=$ms
    echo "bypass $ms ms after a run of 10 starts ($(grep -o 'RUN.*' "$out/bypass-$ms.log")): $(grep -o 'BEFORE.*' "$out/bypass-$ms.log"); $(grep -o 'BYPASSED.*' "$out/bypass-$ms.log")"
done
