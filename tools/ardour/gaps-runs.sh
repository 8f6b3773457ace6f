#!/usr/bin/env bash
# A note held while single programs are set (gaps.lua), in Ardour 7 headless, run by hand, never
# by the tests.
# Usage: gaps-runs.sh [--plugin BUNDLE] [--user-home] [--rt] [--tries N] [OUT_DIR]
#   --plugin BUNDLE  the Vantrel.vst3 (or build folder) checked; default a copy of your
#                    ~/.vst3/Vantrel.vst3
#   --user-home      run Ardour with your own home (your ~/.vst3, ~/.config/ardour7 and
#                    ~/.cache/ardour7, --plugin replacing your Vantrel.vst3); by default each run
#                    has a home of its own in OUT_DIR/home, so runs side by side never meet
#   --rt             Ardour's process threads at real-time priority (SCHED_FIFO) while it plays, as
#                    a sound card's backend would ask (the dummy backend these runs use gives them
#                    none): its timing then depends less on the rest of the machine
#   --tries N        tries at each cycle (default 3); the cycles are set here (256 and 1024)
#   OUT_DIR          a new or empty folder for every session and log (default a fresh one
#                    under /tmp)
# Takes about 2 minutes. README.md says what it needs and how to read it.
#
# Note 48 held while "deep sub" and "init clean" are set in turn, one program call every 300 ms,
# 20 calls a try, with Ardour's cycles of 256 and of 1024 samples. Ardour skips (leaves silent) a
# cycle that comes while a program call holds its lock: in Ardour 7.3, VST3Plugin::load_preset
# holds the plug-in's process lock (VST3PI's) for the whole call, ours included, and
# VST3Plugin::connect_and_run takes it with a try-lock and returns without running the plug-in when
# it cannot. Each try prints how many calls spanned a cycle's boundary, how many left a gap and
# how many samples were silent (the longer the call, the more it costs), and the step into and out
# of each gap. The plug-in is not told of a cycle Ardour left silent (the framework keeps the
# host's continuous time to itself), so its next block goes on from where the last one ended and
# the gap is Ardour's own dropout: HOST LIMIT when every step out of a gap continues the sound cut
# into it (the jump from the sample before the gap to the one after is within the note's own
# largest step), PASS when no step out of a gap is larger than the note's own largest step, FAIL
# for a gap away from any call or a step out that does not go on from the sound into the gap.
# Each try prints one verdict line; the script ends with the counts of each verdict and exits 1 on
# any FAIL.
source "$(dirname "$0")/lib.sh"
tries=3
start_checks gaps gaps "tries" "$@"

for cycle in 1024 256; do
    for try in $(seq "$tries"); do
        run "gaps-$cycle-$try" CYCLE=$cycle PROGRAMS="deep sub,init clean"
        hear "program calls under a held note, cycles of $cycle (try $try; $(grep -o 'CALLS.*' "$out/gaps-$cycle-$try.log"))" gaps "gaps-$cycle-$try"
    done
done
finish
