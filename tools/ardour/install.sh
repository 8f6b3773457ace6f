#!/usr/bin/env bash
# Installs a built Vantrel.vst3 for the user, has Ardour 7 index it (Ardour skips a bundle it has
# not scanned) and puts the checks' Lua processors where Ardour finds them. Usage: install.sh BUILD_DIR
# These checks are run by hand (apt-get install ardour), never by the tests; run install.sh again
# after every build, since each check uses the plug-in installed in ~/.vst3:
#   burst-runs.sh          programs set faster than Ardour's cycles, and an edit right after one;
#                          prints PASS or FAIL per run (see its header for what passes)
#   roundtrip.sh           a session saved (enabled or bypassed) and a copy of it reopened;
#                          prints PASS or FAIL per comparison (see its header)
#   afterrun-runs.sh       runs of programs, an edit right after one and a bypass asked while
#                          one goes on; prints PASS or FAIL per case (see its header)
#   bypass.lua + bypass_report.py   a key let go while Ardour bypasses the plug-in: a report of
#                          levels to read, no verdict
set -euo pipefail
bundle="$1/targets/Vantrel_artefacts/Release/VST3/Vantrel.vst3"
mkdir -p "$HOME/.config/ardour7/scripts" && cp "$(dirname "$0")"/vt_*.lua "$HOME/.config/ardour7/scripts/"
mkdir -p "$HOME/.vst3" && rm -rf "$HOME/.vst3/Vantrel.vst3" && cp -R "$bundle" "$HOME/.vst3/"
sleep 1 # the index must be newer than the module, to the second
LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=/usr/lib/ardour7 \
    xvfb-run -a /usr/lib/ardour7/ardour-vst3-scanner -f -q "$HOME/.vst3/Vantrel.vst3"
