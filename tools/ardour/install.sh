#!/usr/bin/env bash
# Installs a built Vantrel.vst3 for the user, has Ardour 7 index it (Ardour skips a bundle it has
# not scanned) and puts the checks' Lua processors where Ardour finds them.
# Usage: install.sh BUILD_DIR_OR_BUNDLE (a build folder, or a Vantrel.vst3 bundle of any build)
# Says what it did, or which step failed, and exits 1 then.
# These checks are run by hand (apt-get install ardour; Debian 12's Ardour 7.3 brings the headless
# ardour7-lua), never by the tests. Each runner installs the bundle given with --plugin BUNDLE
# itself (run with another build's bundle to check that build in the same command); without it,
# it checks the plug-in installed now in ~/.vst3. --cycle N sets Ardour's cycle where a runner
# sets none itself (1024 samples by default). Each takes an output folder (new or empty; by
# default a fresh one under /tmp, named when it starts), says what passes in its header, prints one
# PASS or FAIL line per check and exits 1 on any FAIL:
#   burst-runs.sh          programs set faster than Ardour's cycles, and an edit right after one
#   roundtrip.sh           a session saved (enabled or bypassed) and a copy of it reopened
#   afterrun-runs.sh       runs of programs; edits right after one (saved state and sound); a
#                          bypass asked while one goes on (its first bypassed block measured)
#   gaps-runs.sh           a note held while single programs are set: the cycles Ardour leaves
#                          silent meanwhile and the step out of each such gap
#   bypass-runs.sh         a key let go while Ardour bypasses the plug-in, with a control run
#                          without the bypass; cycles of 256 and 1024 samples
set -uo pipefail
step="" # what is being done, for the failure line
fail () { echo "install.sh: FAILED while $step${1:+: $1}" >&2; exit 1; }
trap 'fail "command exited $?"' ERR
set -e

[ $# -eq 1 ] || { step="reading the arguments"; fail "usage: install.sh BUILD_DIR_OR_BUNDLE"; }
step="finding the bundle in $1"
if [ -d "$1/Contents" ]; then
    bundle=$1
else
    bundle="$1/targets/Vantrel_artefacts/Release/VST3/Vantrel.vst3"
fi
module="$bundle/Contents/x86_64-linux/Vantrel.so"
[ -f "$module" ] || fail "no $module (give a build folder or a Vantrel.vst3 bundle)"
command -v ardour7-lua > /dev/null || { step="looking for Ardour"; fail "no ardour7-lua (apt-get install ardour)"; }
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] || { step="looking for Ardour's VST3 scanner"; fail "no $scanner"; }

step="copying the checks' Lua processors to ~/.config/ardour7/scripts"
mkdir -p "$HOME/.config/ardour7/scripts"
cp "$(dirname "$0")"/vt_*.lua "$HOME/.config/ardour7/scripts/"
echo "installed the checks' Lua processors (VT Note Source, VT Meter) in $HOME/.config/ardour7/scripts"

step="copying $bundle to ~/.vst3"
bundle=$(cd "$bundle" && pwd)
if [ "$bundle" != "$HOME/.vst3/Vantrel.vst3" ]; then
    mkdir -p "$HOME/.vst3"
    rm -rf "$HOME/.vst3/Vantrel.vst3"
    cp -R "$bundle" "$HOME/.vst3/"
fi
echo "installed $bundle as $HOME/.vst3/Vantrel.vst3 (module sha256 $(sha256sum "$module" | cut -c1-16), built $(date -r "$module" '+%F %T'))"

step="indexing the bundle with Ardour's VST3 scanner"
sleep 1 # the index must be newer than the module, to the second
LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=/usr/lib/ardour7 \
    xvfb-run -a "$scanner" -f -q "$HOME/.vst3/Vantrel.vst3"
index=$(find "$HOME/.cache/ardour7" -name '*.v3i' -newer "$HOME/.vst3/Vantrel.vst3/Contents/x86_64-linux/Vantrel.so" 2> /dev/null | head -1)
[ -n "$index" ] || fail "the scanner wrote no index newer than the module under $HOME/.cache/ardour7"
grep -q Vantrel "$index" || fail "the index $index names no Vantrel"
echo "Ardour indexed it: $index"
