# What the hand-run Ardour checks share; sourced by them, never run by itself.
#
#   start_checks SCRIPT SESSION OUT_DIR
#                                empties OUT_DIR (every session and log of the run goes there),
#                                makes sure a plug-in is installed and names the one checked; the
#                                runs play SCRIPT.lua, which saves its session as SESSION.ardour
#   run NAME VAR=VALUE...        SCRIPT.lua headless with that environment, its session in
#                                $out/NAME, its output in $out/NAME.log
#   check LABEL REFERENCE NAME [--differ N]
#                                compare.py on the two sessions: one PASS or FAIL line
#   verdict LABEL PASSED DETAIL  one PASS or FAIL line for a check compare.py does not make
#   finish                       the count of checks passed; fails when any check failed
#   programs N                   the first N - 1 factory programs of a fixed list, then "formant",
#                                comma-separated: a run that ends on the references' program
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")" || exit 1

names=("303 acid" "deep sub" "tubular" "celestial" "choir" "marimba" "reese" "growl" "sitar" "pluck" "rubber" "wobble" "hard sync" "supersaw" "bell keys" "clavinet" "marimba" "dark" "hollow" "shimmer" "flute" "oboe" "chamber" "gamelan" "koto" "drone" "riser" "choir" "whisper")
checks=0
failures=0

start_checks () {
    script=$1
    session=$2
    out=$3
    rm -rf "$out" && mkdir -p "$out" || exit 1
    local module="$HOME/.vst3/Vantrel.vst3/Contents/x86_64-linux/Vantrel.so"
    [ -f "$module" ] || { echo "FAIL: no $module (run install.sh BUILD_DIR first)"; exit 1; }
    echo "plug-in checked: $module, sha256 $(sha256sum "$module" | cut -c1-16)"
}

run () {
    local name=$1
    shift
    env SESSION_DIR="$out/$name" "$@" timeout 300 xvfb-run -a ardour7-lua "$script.lua" > "$out/$name.log" 2>&1
}

verdict () {
    local label=$1 passed=$2 detail=$3
    checks=$((checks + 1))
    if [ "$passed" = 1 ]; then
        echo "$label: PASS $detail"
    else
        echo "$label: FAIL $detail"
        failures=$((failures + 1))
    fi
}

check () {
    local label=$1 reference=$2 name=$3
    shift 3
    local result status
    result=$(python3 compare.py "$@" "$out/$reference/$session.ardour" "$out/$name/$session.ardour")
    status=$?
    echo "$label: $(sed -n 1p <<< "$result")"
    sed -n '2,$p' <<< "$result"
    checks=$((checks + 1))
    [ "$status" -eq 0 ] || failures=$((failures + 1))
}

finish () {
    echo "$((checks - failures)) of $checks checks passed"
    [ "$failures" -eq 0 ]
}

programs () {
    printf '%s,' "${names[@]:0:$(($1 - 1))}"
    printf 'formant'
}
