#!/usr/bin/env bash
# Draws a spectrogram (PNG) of each flagship preset and of every preset changed against a git base,
# each playing its category's stimulus, for listening sessions and reviews. Nothing is committed.
#
#   resources/tools/listening_report.sh [base ref, default main] [output folder, default /tmp/vantrel-listening]
#
# Needs a built build/tests/tests_resources (./scripts/test or cmake --build build --target tests_resources).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BASE="${1:-main}"
OUT="${2:-/tmp/vantrel-listening}"
BINARY="${VANTREL_BUILD_DIR:-$ROOT/build}/tests/tests_resources"

changed=$(git -C "$ROOT" diff --name-only "$(git -C "$ROOT" merge-base "$BASE" HEAD)" -- resources/content/presets | xargs -r -n1 basename | paste -sd, -)
echo "presets changed against $BASE: ${changed:-none}"

VANTREL_LISTENING_DIR="$OUT" VANTREL_LISTENING_PRESETS="$changed" \
    "$BINARY" --gtest_also_run_disabled_tests --gtest_filter='FactoryLibrary.DISABLED_ListeningReport'
