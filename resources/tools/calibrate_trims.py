#!/usr/bin/env python3
"""Updates preset_trims.json from a loudness report of the render tool, so every factory preset
plays at the library's loudness (at velocity 100) without peaking above -1.5 dBFS with the limiter
off (at velocity 127, its category's stimulus and, for chordal sounds, the loudest of the chord
voicings the library check plays, and one note held as long as its category holds one).

    VANTREL_PRESET_REPORT=/tmp/report.json build/tests/tests_resources --gtest_filter='*PlaysMovesAndSoundsAsItSays*'
    VANTREL_HELD_PEAK_REPORT=/tmp/held.json build/tests/tests_resources --gtest_filter='*HeldNotes*'
    python3 resources/tools/calibrate_trims.py /tmp/report.json [--held /tmp/held.json] [--ceiling DB] [preset.xml ...]
    python3 resources/tools/make_presets.py

Named presets are the only ones whose trims move; with no names, every preset's does. A preset
whose peak sits far above its loudness may take a ceiling nearer the check's -1 dBFS, so that it
stays within its category's loudness.
"""
import json
import os
import sys

TARGET_LUFS = -15.0
PEAK_CEILING_DB = -1.5

here = os.path.dirname(os.path.abspath(__file__))
path = os.path.join(here, "preset_trims.json")
trims = json.load(open(path)) if os.path.exists(path) else {}
report = json.load(open(sys.argv[1]))
chosen = sys.argv[2:]
held = {}
if chosen[:1] == ["--held"]:
    held = json.load(open(chosen[1]))
    chosen = chosen[2:]
if chosen[:1] == ["--ceiling"]:
    PEAK_CEILING_DB = float(chosen[1])
    assert PEAK_CEILING_DB <= -1.1, "keep a margin under the library check's -1 dBFS"
    chosen = chosen[2:]
chosen = set(chosen)
for name, row in report.items():
    if name == "init_clean.xml" or (chosen and name not in chosen):
        continue
    peak = max([row["peakDb"], held.get(name, -200.0)] + list(row.get("voicingPeakDb", {}).values()))
    move = min(TARGET_LUFS - row["lufs"], PEAK_CEILING_DB - peak)
    trims[name] = round(trims.get(name, 0.0) + move, 2)
with open(path, "w") as f:
    json.dump(dict(sorted(trims.items())), f, indent=1)
    f.write("\n")
print("updated %d trims" % (len(chosen) if chosen else len(trims)))
