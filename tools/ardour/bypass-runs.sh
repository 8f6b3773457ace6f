#!/usr/bin/env bash
# A key let go while Ardour bypasses the plug-in (bypass.lua), in Ardour 7 headless, run by hand,
# never by the tests.
# Usage: bypass-runs.sh [--plugin BUNDLE] [--user-home] [--rt] [--tries N] [OUT_DIR]
#   --plugin BUNDLE  the Vantrel.vst3 (or build folder) checked; default a copy of your
#                    ~/.vst3/Vantrel.vst3
#   --user-home      run Ardour with your own home (your ~/.vst3, ~/.config/ardour7 and
#                    ~/.cache/ardour7, --plugin replacing your Vantrel.vst3); by default each run
#                    has a home of its own in OUT_DIR/home, so runs side by side never meet
#   --rt             Ardour's process threads at real-time priority (SCHED_FIFO) while it plays, as
#                    a sound card's backend would ask (the dummy backend these runs use gives them
#                    none): its timing then depends less on the rest of the machine
#   --tries N        tries of each, control and bypass, at each cycle (default 3); the cycles are
#                    set here (256 and 1024)
#   OUT_DIR          a new or empty folder for every session and log (default a fresh one
#                    under /tmp)
# Takes about 3 minutes. README.md says what it needs and how to read it.
#
# "init clean", note 48 struck at 0.3 s, the plug-in bypassed (Ardour's button) at 1.0 s, the key
# let go at 1.5 s, the plug-in enabled at 1.55 s, with Ardour's cycles of 256 and of 1024 samples:
#   control  the same without the bypass, once a try. Passes when the note still sounds in the 50 ms
#            after the enable's time (above -40 dBFS): else the bypassed runs' silence would prove
#            nothing. Where Ardour's own figures say it skipped between the key's release and that
#            window (its engine count jumped or it counted an xrun; meter.py reads them from the
#            meter's rows), its dropout is judged up to there: the run passes when the note sounded
#            up to it, and its line says so.
#   bypass   passes when the note sounded before the bypass (above -40 dBFS) and nothing of it
#            sounds after the enable (below -90 dBFS to the end): a key let go while bypassed
#            ends there, its release is not played after the bypass.
# Each run prints one verdict line; the script ends with the counts of each verdict, exits 1 on
# any FAIL, else 2 when a run could not be judged.
source "$(dirname "$0")/lib.sh"
tries=3
start_checks bypass bypass "tries" "$@"

for cycle in 256 1024; do
    for try in $(seq "$tries"); do
        run "control-$cycle-$try" CYCLE=$cycle BYPASS=0
        hear "control, cycles of $cycle (no bypass, try $try)" sounding "control-$cycle-$try"
        run "bypass-$cycle-$try" CYCLE=$cycle
        hear "key let go while bypassed, cycles of $cycle (try $try)" released "bypass-$cycle-$try"
    done
done
finish
