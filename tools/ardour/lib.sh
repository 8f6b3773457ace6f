# What the hand-run Ardour checks share; sourced by them, never run by itself. README.md beside
# it says how to run them and how to read what they print.
#
#   start_checks SCRIPT SESSION OPTIONS "$@"
#                                reads the command line: OPTIONS names the options this runner
#                                uses, from --tries, --cycle, --edit-run, --control, --seconds
#                                (--plugin, --user-home and OUT_DIR every runner takes); anything
#                                else is refused with the runner's usage line. Makes OUT_DIR (new
#                                or empty; by default a fresh folder under /tmp) and, unless
#                                --user-home is given, a home of the run's own in OUT_DIR/home
#                                (HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_DATA_HOME): the
#                                plug-in checked is installed there (install.sh), with Ardour's
#                                index of it and the checks' Lua processors, so the user's own
#                                ~/.vst3, ~/.config/ardour7 and ~/.cache/ardour7 are never read
#                                or written, and two runs side by side do not meet. The plug-in
#                                checked is --plugin BUNDLE (a Vantrel.vst3 of any build, or a
#                                build folder), else a copy of the user's ~/.vst3/Vantrel.vst3
#                                as it is now. --rt puts Ardour's process threads at real-time
#                                priority (SCHED_FIFO) while each run plays. Sets $tries, $cycle, $editRun, $control, $seconds
#                                when given (each runner's own default else).
#   run NAME VAR=VALUE...        SCRIPT.lua headless with that environment (and CYCLE, when
#                                --cycle was given), its session in $out/NAME, its output in
#                                $out/NAME.log; run_lua LUA NAME VAR=VALUE... runs LUA.lua so
#   program_values               programs.lua on every program the runs set: $out/values.log
#   check LABEL REFERENCE NAME [compare.py options]
#                                compare.py on the two sessions: one verdict line
#   judge LABEL COMMAND...       a judging command's first line (its verdict) and the rest;
#                                its exit status says which verdict: 0 PASS, 1 FAIL (the
#                                plug-in's fault), 2 HOST LIMIT (Ardour's limit, not the
#                                plug-in's), 3 CANNOT JUDGE (too little sound or state to tell);
#                                judge, check and hear return that status, for a check that
#                                follows another's verdict
#   hear LABEL VERB NAME...      judge with meter.py VERB on the runs' meter.txt
#   verdict LABEL STATUS DETAIL  a verdict line for a check the scripts make themselves
#                                (STATUS as judge's exit status)
#   finish                       the counts of each verdict; exits 1 on any FAIL, else 2 when a
#                                check could not be judged, else 0
#   programs N                   the first N - 1 factory programs of a fixed list, then "formant",
#                                comma-separated: a run that ends on the references' program
set -uo pipefail
caller=$PWD # paths given on the command line are the caller's
cd "$(dirname "${BASH_SOURCE[0]}")" || exit 1
here=$PWD

names=("303 acid" "deep sub" "tubular" "celestial" "choir" "marimba" "reese" "growl" "sitar" "pluck" "rubber" "wobble" "hard sync" "supersaw" "bell keys" "clavinet" "marimba" "dark" "hollow" "shimmer" "flute" "oboe" "chamber" "gamelan" "koto" "drone" "riser" "choir" "whisper")
realtime=0
rtPriority=40
checks=0
failures=0
limits=0
unjudged=0

# The usage line of an option, for the runner's own usage line.
option_usage () {
    case $1 in
        tries) echo "[--tries N]" ;;
        cycle) echo "[--cycle SAMPLES]" ;;
        edit-run) echo "[--edit-run N]" ;;
        control) echo "[--control BUNDLE]" ;;
        seconds) echo "[--seconds S]" ;;
    esac
}

start_checks () {
    script=$1
    session=$2
    local allowed=" $3 "
    shift 3
    local plugin="" dir="" userHome=0 usage="usage: $(basename "$0") [--plugin BUNDLE] [--user-home] [--rt]" o
    for o in $allowed; do usage+=" $(option_usage "$o")"; done
    usage+=" [OUT_DIR]"
    refuse () { echo "FAIL: $1 ($usage)"; exit 1; }
    number () { [[ $2 =~ ^[0-9]+$ ]] && [ "$2" -gt 0 ] || refuse "$1 needs a whole number above 0"; }
    while [ $# -gt 0 ]; do
        case $1 in
            -h|--help) echo "$usage"; exit 0 ;;
            --plugin) [ $# -ge 2 ] || refuse "--plugin needs a bundle or build folder"
                      plugin=$(cd "$caller" && realpath -m "$2"); shift 2 ;;
            --user-home) userHome=1; shift ;;
            --rt) realtime=1; shift ;;
            --control) [[ $allowed == *" control "* ]] || refuse "$(basename "$0") takes no --control"
                       [ $# -ge 2 ] || refuse "--control needs a bundle or build folder"
                       control=$(cd "$caller" && realpath -m "$2"); shift 2 ;;
            --tries|--cycle|--edit-run|--seconds)
                [[ $allowed == *" ${1#--} "* ]] || refuse "$(basename "$0") takes no $1"
                [ $# -ge 2 ] || refuse "$1 needs a number"
                number "$1" "$2"
                case $1 in
                    --tries) tries=$2 ;;
                    --cycle) cycle=$2 ;;
                    --edit-run) editRun=$2 ;;
                    --seconds) seconds=$2 ;;
                esac
                shift 2 ;;
            -*) refuse "unknown option $1" ;;
            *) [ -z "$dir" ] || refuse "one output folder only"
               dir=$(cd "$caller" && realpath -m "$1"); shift ;;
        esac
    done
    if [ -z "$dir" ]; then
        out=$(mktemp -d "/tmp/vt-$script.XXXXXX") || exit 1
    else
        mkdir -p "$dir" && [ -z "$(ls -A "$dir")" ] || { echo "FAIL: $dir is not a new or empty folder"; exit 1; }
        out=$dir
    fi
    echo "sessions and logs in $out"
    command -v xvfb-run > /dev/null || { echo "FAIL: no xvfb-run (apt-get install xvfb xauth)"; exit 1; }
    command -v ardour7-lua > /dev/null || { echo "FAIL: no ardour7-lua (apt-get install ardour)"; exit 1; }
    if [ "$userHome" = 0 ]; then
        # The user's plug-in, when no other is given, is copied before HOME moves.
        [ -n "$plugin" ] || plugin="$HOME/.vst3/Vantrel.vst3"
        [ -d "$plugin" ] || { echo "FAIL: no $plugin (give --plugin BUNDLE)"; exit 1; }
        export HOME="$out/home"
        export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
        mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
        echo "Ardour runs with a home of its own: $HOME (give --user-home to use yours)"
    else
        echo "Ardour runs with your home: $HOME (--user-home)"
    fi
    if [ -n "$plugin" ]; then
        ./install.sh "$plugin" > "$out/install.log" 2>&1 || { cat "$out/install.log"; echo "FAIL: $plugin could not be installed"; exit 1; }
        sed 's/^/   /' "$out/install.log"
    else
        ./install.sh --scripts-only > "$out/install.log" 2>&1 || { cat "$out/install.log"; echo "FAIL: the checks' Lua processors could not be installed"; exit 1; }
    fi
    local module="$HOME/.vst3/Vantrel.vst3/Contents/x86_64-linux/Vantrel.so"
    [ -f "$module" ] || { echo "FAIL: no $module (give --plugin BUNDLE, or run install.sh first)"; exit 1; }
    echo "plug-in checked: $module, sha256 $(sha256sum "$module" | cut -c1-16)"
    if [ "$realtime" = 1 ]; then
        chrt -f 1 true 2> /dev/null || { echo "FAIL: --rt: real-time priority cannot be given here (chrt -f refused)"; exit 1; }
        echo "Ardour's process threads run at real-time priority (SCHED_FIFO $rtPriority; --rt)"
    else
        echo "Ardour's process threads run without real-time priority (the dummy backend gives them none; --rt gives it)"
    fi
    echo "load average when it starts: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores (timing figures mean little on a busy machine: see README.md)"
    started=$SECONDS
}

# Every run gets a display of its own: xvfb-run -a alone picks the same free number for two runs
# started at once, and the second one's server then fails.
run () {
    run_lua "$script" "$@"
}

run_lua () {
    local lua=$1 name=$2 watcher="" status
    shift 2
    [ "$realtime" = 0 ] || { give_rt "$out/$name" & watcher=$!; }
    env SESSION_DIR="$out/$name" ${cycle:+CYCLE=$cycle} "$@" timeout 300 xvfb-run -a -n $((100 + RANDOM % 5000)) ardour7-lua "$lua.lua" > "$out/$name.log" 2>&1
    status=$?
    [ -z "$watcher" ] || kill "$watcher" 2> /dev/null
    return $status
}

# give_rt SESSION_DIR: while the Ardour that plays SESSION_DIR runs, puts its process threads (the
# backend's "audioengine", the graph's "RT-...") at real-time priority as they come. The dummy
# backend makes them as ordinary threads; a sound card's backend would ask for real-time priority.
give_rt () {
    local p t
    for _ in $(seq 1500); do
        for p in $(pgrep -x luasession); do
            tr '\0' '\n' 2> /dev/null < "/proc/$p/environ" | grep -qx "SESSION_DIR=$1" || continue
            for t in /proc/"$p"/task/*; do
                case $(cat "$t/comm" 2> /dev/null) in
                    audioengine|RT-*) [ "$(awk '{print $41}' "$t/stat" 2> /dev/null)" = 1 ] \
                        || chrt -f -p "$rtPriority" "${t##*/}" > /dev/null 2>&1 ;;
                esac
            done
        done
        sleep 0.2
    done
}

# The values each program of the runs sets (programs.lua), in $out/values.log, for compare.py's
# count of the changes Ardour held.
program_values () {
    local list
    list=$(printf '%s,' "${names[@]}" "hard sync")
    run_lua programs values PROGRAMS="${list}formant"
    grep -q '^VALUES formant' "$out/values.log" || { echo "FAIL: the programs' values could not be read (see $out/values.log)"; exit 1; }
}

verdict () {
    local label=$1 status=$2 detail=$3 word
    case $status in
        0) word=PASS ;;
        2) word="HOST LIMIT" ;;
        3) word="CANNOT JUDGE" ;;
        *) word=FAIL ;;
    esac
    echo "$label: $word $detail"
    count "$status"
}

count () {
    checks=$((checks + 1))
    case $1 in
        0) ;;
        2) limits=$((limits + 1)) ;;
        3) unjudged=$((unjudged + 1)) ;;
        *) failures=$((failures + 1)) ;;
    esac
}

judge () {
    local label=$1 result status
    shift
    result=$("$@")
    status=$?
    echo "$label: $(sed -n 1p <<< "$result")"
    sed -n '2,$p' <<< "$result"
    count "$status"
    return "$status"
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
    echo "$checks checks: $((checks - failures - limits - unjudged)) passed, $failures failed (the plug-in's fault)," \
         "$limits at the host's limit, $unjudged could not be judged; $((SECONDS - started)) s," \
         "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
    [ "$failures" -eq 0 ] || exit 1
    [ "$unjudged" -eq 0 ] || exit 2
    exit 0
}

programs () {
    printf '%s,' "${names[@]:0:$(($1 - 1))}"
    printf 'formant'
}
