# What the hand-run Ardour checks share; sourced by them, never run by itself.
#
#   start_checks SCRIPT SESSION [--plugin BUNDLE] [--tries N] [--cycle N] [OUT_DIR]
#                                sets $tries to N when given (a script's own default else);
#                                --cycle sets Ardour's cycle (samples) for runs that set none;
#                                installs BUNDLE (a Vantrel.vst3 of any build, or a build folder)
#                                with install.sh when given, else checks the plug-in installed
#                                now, and names the one checked; makes OUT_DIR (new or empty; by
#                                default a fresh folder under /tmp) for every session and log of
#                                the run; the runs play SCRIPT.lua, which saves its session as
#                                SESSION.ardour
#   run NAME VAR=VALUE...        SCRIPT.lua headless with that environment, its session in
#                                $out/NAME, its output in $out/NAME.log
#   check LABEL REFERENCE NAME [--differ N]
#                                compare.py on the two sessions: one PASS or FAIL line
#   judge LABEL COMMAND...       a judging command's first line (PASS or FAIL ...) and the rest;
#                                fails when the command does
#   hear LABEL VERB NAME...      judge with meter.py VERB on the runs' meter.txt
#   verdict LABEL PASSED DETAIL  one PASS or FAIL line for a check the scripts make themselves
#   finish                       the count of checks passed; fails when any check failed
#   programs N                   the first N - 1 factory programs of a fixed list, then "formant",
#                                comma-separated: a run that ends on the references' program
set -uo pipefail
caller=$PWD # paths given on the command line are the caller's
cd "$(dirname "${BASH_SOURCE[0]}")" || exit 1

names=("303 acid" "deep sub" "tubular" "celestial" "choir" "marimba" "reese" "growl" "sitar" "pluck" "rubber" "wobble" "hard sync" "supersaw" "bell keys" "clavinet" "marimba" "dark" "hollow" "shimmer" "flute" "oboe" "chamber" "gamelan" "koto" "drone" "riser" "choir" "whisper")
checks=0
failures=0

start_checks () {
    script=$1
    session=$2
    shift 2
    local plugin="" dir=""
    while [ $# -gt 0 ]; do
        case $1 in
            --plugin) plugin=$(cd "$caller" && realpath -m "${2:?--plugin needs a bundle or build folder}"); shift 2 ;;
            --tries) tries=${2:?--tries needs a count}; shift 2 ;;
            --cycle) export CYCLE=${2:?--cycle needs a number of samples}; echo "Ardour's cycle: $CYCLE samples"; shift 2 ;;
            -*) echo "FAIL: unknown option $1 (usage: $(basename "$0") [--plugin BUNDLE] [--tries N] [--cycle N] [OUT_DIR])"; exit 1 ;;
            *) dir=$(cd "$caller" && realpath -m "$1"); shift ;;
        esac
    done
    if [ -n "$plugin" ]; then
        ./install.sh "$plugin" || { echo "FAIL: $plugin could not be installed"; exit 1; }
    fi
    if [ -z "$dir" ]; then
        out=$(mktemp -d "/tmp/vt-$script.XXXXXX") || exit 1
    else
        mkdir -p "$dir" && [ -z "$(ls -A "$dir")" ] || { echo "FAIL: $dir is not a new or empty folder"; exit 1; }
        out=$dir
    fi
    echo "sessions and logs in $out"
    local module="$HOME/.vst3/Vantrel.vst3/Contents/x86_64-linux/Vantrel.so"
    [ -f "$module" ] || { echo "FAIL: no $module (give --plugin BUNDLE, or run install.sh first)"; exit 1; }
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

judge () {
    local label=$1 result status
    shift
    result=$("$@")
    status=$?
    echo "$label: $(sed -n 1p <<< "$result")"
    sed -n '2,$p' <<< "$result"
    checks=$((checks + 1))
    [ "$status" -eq 0 ] || failures=$((failures + 1))
}

check () {
    local label=$1 reference=$2 name=$3
    shift 3
    judge "$label" python3 compare.py "$@" "$out/$reference/$session.ardour" "$out/$name/$session.ardour"
}

hear () {
    local label=$1 verb=$2 name files=()
    shift 2
    for name in "$@"; do files+=("$out/$name/meter.txt"); done
    judge "$label" python3 meter.py "$verb" "${files[@]}"
}

finish () {
    echo "$((checks - failures)) of $checks checks passed"
    [ "$failures" -eq 0 ]
}

programs () {
    printf '%s,' "${names[@]:0:$(($1 - 1))}"
    printf 'formant'
}
