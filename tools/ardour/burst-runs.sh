#!/usr/bin/env bash
# The program bursts of the check: N factory programs in a row ending with "formant", with no wait
# or a short one, transport stopped or rolling; each compared with "formant" loaded alone.
# Usage: burst-runs.sh (after install.sh; a reference session /tmp/vt-ref is made if missing)
cd "$(dirname "$0")"
names=("303 acid" "deep sub" "tubular" "celestial" "choir" "marimba" "reese" "growl" "sitar" "pluck" "rubber" "wobble" "hard sync" "supersaw" "bell keys" "clavinet" "marimba" "dark" "hollow" "shimmer" "flute" "oboe" "chamber" "gamelan" "koto" "drone" "riser" "choir" "whisper")
[ -f /tmp/vt-ref/burst.ardour ] || { rm -rf /tmp/vt-ref; SESSION_DIR=/tmp/vt-ref PROGRAMS="formant" xvfb-run -a ardour7-lua burst.lua > /dev/null 2>&1; }
for spec in "10 0 0" "15 0 0" "20 0 0" "30 0 0" "10 2 0" "30 2 0" "10 0 1" "30 0 1"; do
    read -r n wait roll <<< "$spec"
    list=$(printf '%s,' "${names[@]:0:$((n - 1))}")formant
    dir=/tmp/vt-burst-$n-$wait-$roll
    rm -rf "$dir"
    SESSION_DIR=$dir PROGRAMS="$list" WAIT_MS=$wait ROLL=$roll timeout 300 xvfb-run -a ardour7-lua burst.lua > "$dir.log" 2>&1
    echo -n "N=$n wait=${wait}ms roll=$roll: "
    python3 compare.py /tmp/vt-ref/burst.ardour "$dir/burst.ardour" | sed -n 1p | sed 's|^[^:]*: ||'
done
# The user's own value for the filter cutoff (the 54th parameter, normalised 0.2) 0 to 30 ms
# after a program change, transport rolling: the plug-in, Ardour's control and Ardour's reading of
# the plug-in (its saved port value) must all hold it.
for ms in 0 10 30; do
    dir=/tmp/vt-edit-$ms
    rm -rf "$dir"
    SESSION_DIR=$dir PROGRAMS="303 acid,formant" EDIT_MS=$ms EDIT_PARAM=53 EDIT_VALUE=0.2 ROLL=1 timeout 300 xvfb-run -a ardour7-lua burst.lua > "$dir.log" 2>&1
    echo "edit ${ms} ms after the program: $(python3 compare.py /tmp/vt-ref/burst.ardour "$dir/burst.ardour" | tr '\n' ' ' | sed 's|^[^:]*: ||')"
done
