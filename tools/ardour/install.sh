#!/usr/bin/env bash
# Installs a built Vantrel.vst3 in $HOME/.vst3, has Ardour 7 index it (Ardour skips a bundle it
# has not scanned) and puts the checks' Lua processors where Ardour finds them
# ($XDG_CONFIG_HOME/ardour7/scripts, the index under $XDG_CACHE_HOME/ardour7; ~/.config and
# ~/.cache when those are unset).
# Usage: install.sh BUNDLE      a build folder, or a Vantrel.vst3 bundle of any build: replaces
#                               the Vantrel.vst3 in $HOME/.vst3
#        install.sh --scripts-only
#                               the Lua processors only
# Says what it did, or which step failed, and exits 1 then.
#
# The runners (*-runs.sh, roundtrip.sh) call it themselves with HOME set to a home of their own
# run, so a check never touches the user's plug-in or Ardour's own folders: run it by hand only to
# install a build for yourself. README.md beside it says what the checks need (Debian 12:
# apt-get install ardour xvfb xauth; Ardour 7.3 brings the headless ardour7-lua and the VST3
# scanner), how long they take and how to read them.
set -uo pipefail
step="" # what is being done, for the failure line
fail () { echo "install.sh: FAILED while $step${1:+: $1}" >&2; exit 1; }
trap 'fail "command exited $?"' ERR
set -e

usage="usage: install.sh BUNDLE | install.sh --scripts-only"
[ $# -eq 1 ] || { step="reading the arguments"; fail "$usage"; }
config="${XDG_CONFIG_HOME:-$HOME/.config}/ardour7"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/ardour7"

step="looking for what the checks need"
command -v ardour7-lua > /dev/null || fail "no ardour7-lua (apt-get install ardour)"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] || fail "no Ardour's VST3 scanner $scanner (apt-get install ardour)"
command -v xvfb-run > /dev/null || fail "no xvfb-run, which Ardour and its scanner run under (apt-get install xvfb xauth)"

step="copying the checks' Lua processors to $config/scripts"
mkdir -p "$config/scripts"
cp "$(dirname "$0")"/vt_*.lua "$config/scripts/"
echo "installed the checks' Lua processors (VT Note Source, VT Meter, VT Load, VT Cut, VT CC Source) in $config/scripts"
[ "$1" != --scripts-only ] || exit 0
[ "${1#-}" = "$1" ] || { step="reading the arguments"; fail "$usage"; }

step="finding the bundle in $1"
if [ -d "$1/Contents" ]; then
    bundle=$1
else
    bundle="$1/targets/Vantrel_artefacts/Release/VST3/Vantrel.vst3"
fi
module="$bundle/Contents/x86_64-linux/Vantrel.so"
[ -f "$module" ] || fail "no $module (give a build folder or a Vantrel.vst3 bundle)"

step="copying $bundle to $HOME/.vst3"
bundle=$(cd "$bundle" && pwd)
if [ "$bundle" != "$HOME/.vst3/Vantrel.vst3" ]; then
    mkdir -p "$HOME/.vst3"
    rm -rf "$HOME/.vst3/Vantrel.vst3"
    cp -R "$bundle" "$HOME/.vst3/Vantrel.vst3" # under that name, whatever the bundle given is called
fi
echo "installed $bundle as $HOME/.vst3/Vantrel.vst3 (module sha256 $(sha256sum "$module" | cut -c1-16), built $(date -r "$module" '+%F %T'))"

step="indexing the bundle with Ardour's VST3 scanner"
sleep 1 # the index must be newer than the module, to the second
LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=/usr/lib/ardour7 \
    xvfb-run -a -n $((100 + RANDOM % 5000)) "$scanner" -f -q "$HOME/.vst3/Vantrel.vst3"
index=$(find "$cache" -name '*.v3i' -newer "$HOME/.vst3/Vantrel.vst3/Contents/x86_64-linux/Vantrel.so" 2> /dev/null | head -1)
[ -n "$index" ] || fail "the scanner wrote no index newer than the module under $cache"
grep -q Vantrel "$index" || fail "the index $index names no Vantrel"
echo "Ardour indexed it: $index"
