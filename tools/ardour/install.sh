#!/usr/bin/env bash
# Installs a built Vantrel.vst3 for the user, has Ardour 7 index it (Ardour skips a bundle it has
# not scanned) and puts the checks' Lua processors where Ardour finds them. Usage: install.sh BUILD_DIR
# These checks are run by hand (apt-get install ardour), never by the tests:
#   burst-runs.sh          programs set faster than Ardour's cycles, and an edit right after one
#   bypass.lua + bypass_report.py   a key let go while Ardour bypasses the plug-in
#   roundtrip.lua          a session saved (enabled or bypassed) and reopened: MODE=save, then MODE=load
set -euo pipefail
bundle="$1/targets/Vantrel_artefacts/Release/VST3/Vantrel.vst3"
mkdir -p "$HOME/.config/ardour7/scripts" && cp "$(dirname "$0")"/vt_*.lua "$HOME/.config/ardour7/scripts/"
mkdir -p "$HOME/.vst3" && rm -rf "$HOME/.vst3/Vantrel.vst3" && cp -R "$bundle" "$HOME/.vst3/"
sleep 1 # the index must be newer than the module, to the second
LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=/usr/lib/ardour7 \
    xvfb-run -a /usr/lib/ardour7/ardour-vst3-scanner -f -q "$HOME/.vst3/Vantrel.vst3"
