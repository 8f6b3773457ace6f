#!/usr/bin/env python3
"""Updates preset_trims.json from a loudness report of the render tool, so every factory preset
plays at the library's loudness (at velocity 100) without peaking above -1.5 dBFS with the limiter
off (at velocity 127, its category's stimulus and, for chordal sounds, a major-seventh chord).

    VANTREL_PRESET_REPORT=/tmp/report.json build/tests/tests_resources --gtest_filter='*PlaysMovesAndSoundsAsItSays*'
    python3 resources/tools/calibrate_trims.py /tmp/report.json
    python3 resources/tools/make_presets.py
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
for name, row in report.items():
    if name == "init_clean.xml":
        continue
    peak = max(row["peakDb"], row.get("majorSeventhPeakDb", -200.0))
    move = min(TARGET_LUFS - row["lufs"], PEAK_CEILING_DB - peak)
    trims[name] = round(trims.get(name, 0.0) + move, 2)
with open(path, "w") as f:
    json.dump(dict(sorted(trims.items())), f, indent=1)
    f.write("\n")
print("updated %d trims" % len(trims))
