#!/usr/bin/env bash
# Tails under load (tails.lua), in Ardour 7 headless, run by hand, never by the tests.
# Usage: tails-runs.sh [--plugin BUNDLE] [--user-home] [--rt] [--control BUNDLE] [--seconds S] [OUT_DIR]
#   --plugin BUNDLE  the Vantrel.vst3 (or build folder) checked; default a copy of your
#                    ~/.vst3/Vantrel.vst3
#   --user-home      run Ardour with your own home (your ~/.vst3, ~/.config/ardour7 and
#                    ~/.cache/ardour7, --plugin replacing your Vantrel.vst3); by default each run
#                    has a home of its own in OUT_DIR/home, so runs side by side never meet
#   --rt             Ardour's process threads at real-time priority (SCHED_FIFO) while it plays, as
#                    a sound card's backend would ask (the dummy backend these runs use gives them
#                    none): its timing then depends less on the rest of the machine
#   --control BUNDLE a build that cuts tails when Ardour's cycles come late (one that pauses on
#                    its host's timing): the same session is played with it, in a home of its own,
#                    to show that the check fails on such a build under this load
#   --seconds S      seconds of notes a run (default 30, at most 60)
#   OUT_DIR          a new or empty folder for every session and log (default a fresh one
#                    under /tmp)
# Takes about 7 minutes (11 with --control). README.md says what it needs and how to read it.
#
# "motion" (a long release, delay and reverb) plays a note every 400 ms, each held 200 ms, so
# that tails always overlap, while Ardour is loaded: 4 processing threads, 16 tracks (the synth's
# and 15 buses each busy for a tenth of every cycle), with cycles of 128, 256 and 1024 samples.
# meter.py counts the cuts: a tail falling to digital silence in one sample. A cut is Ardour's
# only where Ardour's own figures show a skip in the cycle before it (its engine's sample count
# jumps, or it counts an xrun): Ardour played nothing there. A cut where they show none is the
# plug-in's: Ardour lost nothing, so nothing of the sound may be lost.
#   tails    passes when no cut is the plug-in's; cannot be judged with less than 10 s of sound.
#   control  the same session with VT Cut after the synth (50 ms of silence every 2 s, which
#            nothing of Ardour's counts): passes when the check finds those cuts and fails on
#            them, so a check that passes above could have failed. With --control BUNDLE, the
#            same session played by that build too: its line is PASS when the check fails on it
#            (the load made that build cut tails Ardour did not lose), CANNOT JUDGE when that
#            build cut none (the load was too light to tell a build that pauses from one that
#            does not: run on an idle machine, or give more seconds).
# Ends with the cuts per minute at each cycle (the build checked, and the control build) and the
# counts of each verdict; exits 1 on any FAIL, else 2 when a run could not be judged. The timing
# figures mean what they say only on an otherwise idle machine (README.md): the load average is
# printed at the start and the end.
source "$(dirname "$0")/lib.sh"
control=""
seconds=30
start_checks tails tails "control seconds" "$@"
[ "$seconds" -le 60 ] || { echo "FAIL: --seconds is at most 60 (the meter keeps 65 s)"; exit 1; }

controlHome=()
if [ -n "$control" ]; then
    home="$out/home-control"
    mkdir -p "$home/.config" "$home/.cache" "$home/.local/share"
    controlHome=(HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share")
    env "${controlHome[@]}" ./install.sh "$control" > "$out/install-control.log" 2>&1 \
        || { cat "$out/install-control.log"; echo "FAIL: the control $control could not be installed"; exit 1; }
    echo "control build: $control (installed in $home: sha256 $(sha256sum "$home/.vst3/Vantrel.vst3/Contents/x86_64-linux/Vantrel.so" | cut -c1-16))"
fi

# tails_line NAME: the per-minute figures of a run (meter.py's second line), for the summary.
declare -A perMinute=()
session_figures () { grep -o 'THREADS.*' "$out/$1.log"; }

for c in 128 256 1024; do
    run "tails-$c" CYCLE=$c PLAY_S="$seconds"
    python3 meter.py tails "$out/tails-$c/meter.txt" > "$out/tails-$c.verdict"
    status=$?
    echo "tails, cycles of $c ($(session_figures "tails-$c")): $(sed -n 1p "$out/tails-$c.verdict")"
    sed -n '2,$p' "$out/tails-$c.verdict"
    count "$status"
    perMinute[checked-$c]=$(grep -o 'per minute: .*' "$out/tails-$c.verdict")
done

for c in 128 256 1024; do
    run "cut-$c" CYCLE=$c PLAY_S="$seconds" CUT_EVERY_MS=2000
    python3 meter.py tails "$out/cut-$c/meter.txt" > "$out/cut-$c.verdict"
    status=$?
    found=$(sed -n 1p "$out/cut-$c.verdict" | cut -d' ' -f2-)
    if [ "$status" = 1 ]; then
        verdict "control: VT Cut every 2 s, cycles of $c" 0 "(the check fails on it, as it must: $found)"
    else
        verdict "control: VT Cut every 2 s, cycles of $c" 1 "(the check missed the cuts: $found)"
    fi
    if [ -n "$control" ]; then
        run "control-$c" "${controlHome[@]}" CYCLE=$c PLAY_S="$seconds"
        python3 meter.py tails "$out/control-$c/meter.txt" > "$out/control-$c.verdict"
        status=$?
        found="$(sed -n 1p "$out/control-$c.verdict" | cut -d' ' -f2-) ($(session_figures "control-$c"))"
        perMinute[control-$c]=$(grep -o 'per minute: .*' "$out/control-$c.verdict")
        case $status in
            1) verdict "control build, cycles of $c" 0 "(the check fails on it: $found)" ;;
            0) verdict "control build, cycles of $c" 3 "(it cut no tail under this load, so the load cannot tell: $found)" ;;
            *) verdict "control build, cycles of $c" 3 "($found)" ;;
        esac
    fi
done

echo "cut tails a minute (all cuts, and those Ardour's figures do not explain), load average now $(cut -d' ' -f1-3 /proc/loadavg):"
for c in 128 256 1024; do
    echo "   cycles of $c: the build checked: ${perMinute[checked-$c]:-?}"
    [ -z "$control" ] || echo "   cycles of $c: the control build: ${perMinute[control-$c]:-?}"
done
finish
