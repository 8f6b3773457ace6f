#!/usr/bin/env bash
# A controller learned in Vantrel and moved while its editor is closed, in Ardour 7 headless
# (learn.lua), run by hand, never by the tests.
# Usage: learn-runs.sh [--plugin BUNDLE] [--user-home] [--rt] [--cycle SAMPLES] [OUT_DIR]
#   --plugin BUNDLE  the Vantrel.vst3 (or build folder) checked; default a copy of your
#                    ~/.vst3/Vantrel.vst3
#   --user-home      run Ardour with your own home (see roundtrip.sh)
#   --rt             Ardour's process threads at real-time priority while it plays
#   --cycle SAMPLES  Ardour's cycle (default 1024)
#   OUT_DIR          a new or empty folder for every session and log (default a fresh one
#                    under /tmp)
# Takes about half a minute. README.md says what it needs and how to read it.
#
# A session with Vantrel behind a controller source is saved; controller 74 is bound to the
# filter cutoff in the saved plug-in state (learn.py bind: what a user who learned it and saved
# has, the editor being closed from then on); the session is reopened, controller 74 sent with
# value 0 (the cutoff from its top to its bottom), played and saved ("learned"); a copy of that is
# reopened, played and saved again ("reopened"); another copy is reopened, and another control
# moved, the plug-in deactivated and activated and the transport rolled before it is saved
# ("used"). Each saved session is judged (learn.py judge):
# PASS when the plug-in's saved state, Ardour's saved reading of the plug-in, the value its Lua
# reads from the plug-in and its saved control all hold the learned cutoff; HOST LIMIT when the
# plug-in's state and Ardour's readings hold it but Ardour's saved control does not (Ardour 7.3 moves its controls on a
# plug-in's edits only, and with the editor closed the plug-in tells it of the move as a value
# reported at the end of a process call); FAIL when the state or Ardour's reading lost it, which
# is a session that no longer plays what was learned.
source "$(dirname "$0")/lib.sh"
start_checks learn learn "cycle" "$@"

run created MODE=create
if grep -q CREATED "$out/created.log"; then
    cp -R "$out/created" "$out/learned"
    python3 learn.py bind "$out/learned/learn.ardour" 74 filterCutoff
    run learned MODE=cc CC=74 VALUE=0
fi
label="controller 74 learned for the cutoff, moved to 0 with the editor closed, saved"
if grep -q 'SENT [1-9]' "$out/learned.log" 2> /dev/null; then
    judge "$label" python3 learn.py judge "$out/learned/learn.ardour" "$out/learned.log" filterCutoff 20 0
else
    # Nothing of the plug-in's to judge: the controller source never sent (see the log).
    verdict "$label" 3 "(the controller was never sent: see $out/learned.log)"
fi
if [ -f "$out/learned/learn.ardour" ]; then
    cp -R "$out/learned" "$out/reopened"
    run reopened MODE=reopen
fi
judge "that session reopened, played and saved again" \
    python3 learn.py judge "$out/reopened/learn.ardour" "$out/reopened.log" filterCutoff 20 0
if [ -f "$out/learned/learn.ardour" ]; then
    cp -R "$out/learned" "$out/used"
    run used MODE=reopen POKE=1
fi
judge "that session reopened, the drive moved, the plug-in deactivated and activated, the transport rolled, saved" \
    python3 learn.py judge "$out/used/learn.ardour" "$out/used.log" filterCutoff 20 0
finish
