#!/usr/bin/env python3
"""Writes the factory preset files and the manifest entries from the sound table.

    python3 resources/tools/make_presets.py

The table (factory_sounds.py) states each sound as changes to a neutral patch; this script
expands every sound to a complete preset file (every parameter but the four macro values, in
the parameter order of init_clean.xml), applies the loudness trims of preset_trims.json and
rewrites resources/content/manifest.xml with the texts. The generated files are what ships:
review them as data, regenerate after any change to the table.
"""

import json
import os
import sys
from xml.sax.saxutils import escape, quoteattr
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "content")
PRESETS = os.path.join(CONTENT, "presets")

sys.path.insert(0, HERE)
import factory_sounds as table  # noqa: E402

DESTINATIONS = [
    "off", "cutoff", "drive", "amp", "osc1 dcw", "osc2 dcw", "sub level", "pitch", "osc1 level", "osc2 level",
    "osc2 detune", "osc2 detune hz", "osc2 phase", "sub dcw", "resonance", "filter env", "drift", "lfo1 rate",
    "lfo1 depth", "output", "noise level", "osc1 pw", "osc2 pw", "pd morph", "reese beat", "reese spread",
    "phase mix", "phase notch", "feedback", "mbd low", "mbd mid", "mbd high", "modfx rate", "modfx depth",
    "eq notch hz", "osc1 dcw atk", "osc1 dcw dec", "osc1 dcw sus", "osc1 dcw rel", "osc2 dcw atk", "osc2 dcw dec",
    "osc2 dcw sus", "osc2 dcw rel", "amp atk", "amp dec", "amp sus", "amp rel", "filter atk", "filter dec",
    "filter sus", "filter rel", "macro 1", "macro 2", "macro 3", "macro 4", "osc1 semi", "osc1 fine", "osc2 semi",
    "osc2 fine", "noise hpf", "sub drive", "drive mix", "glide time",
]

DEST_PARAM = {
    "cutoff": "filterCutoff", "drive": "drive", "osc1 dcw": "osc1DcwDepth", "osc2 dcw": "osc2DcwDepth",
    "sub level": "subLevel", "osc1 level": "osc1Level", "osc2 level": "osc2Level", "osc2 detune": "osc2Detune",
    "osc2 detune hz": "osc2DetuneHz", "osc2 phase": "osc2PhaseOffset", "sub dcw": "subDcwDepth",
    "resonance": "filterReso", "filter env": "filterEnvAmount", "drift": "oscDrift", "lfo1 rate": "lfo1Rate",
    "lfo1 depth": "lfo1Depth", "output": "outputGain", "noise level": "noiseLevel", "osc1 pw": "osc1PulseWidth",
    "osc2 pw": "osc2PulseWidth", "pd morph": "pdMorphAmount", "reese beat": "reeseBeat",
    "reese spread": "reeseSpread", "phase mix": "phaseMix", "phase notch": "phaseNotch",
    "feedback": "feedbackAmount", "mbd low": "mbdLowAmount", "mbd mid": "mbdMidAmount",
    "mbd high": "mbdHighAmount", "modfx rate": "modFxRate", "modfx depth": "modFxDepth",
    "eq notch hz": "postEqNotchHz", "osc1 dcw atk": "osc1DcwAttack", "osc1 dcw dec": "osc1DcwDecay",
    "osc1 dcw sus": "osc1DcwSustain", "osc1 dcw rel": "osc1DcwRelease", "osc2 dcw atk": "osc2DcwAttack",
    "osc2 dcw dec": "osc2DcwDecay", "osc2 dcw sus": "osc2DcwSustain", "osc2 dcw rel": "osc2DcwRelease",
    "amp atk": "ampAttack", "amp dec": "ampDecay", "amp sus": "ampSustain", "amp rel": "ampRelease",
    "filter atk": "filterAttack", "filter dec": "filterDecay", "filter sus": "filterSustain",
    "filter rel": "filterRelease", "osc1 semi": "osc1Semitone", "osc1 fine": "osc1Fine",
    "osc2 semi": "osc2Semitone", "osc2 fine": "osc2Fine", "noise hpf": "noiseHpf", "sub drive": "subDriveSend",
    "drive mix": "driveMix", "glide time": "glideTime",
}

SOURCES = ["off", "velocity", "key", "mod wheel", "aftertouch", "lfo 1", "dcw env osc 1", "dcw env osc 2",
           "filter env", "amp env", "note random", "smooth random", "beat phase", "macro 1", "macro 2", "macro 3",
           "macro 4", "unison voice"]
MATRIX_MODES = ["up", "down", "bidir", "abs"]

WAVES = ["saw", "square", "pulse", "sinepulse", "halfsine", "ressaw", "restriangle", "restrapezoid", "pwm",
         "respulse"]
CHOICES = {
    "osc1Wave": WAVES, "osc2Wave": WAVES, "subWave": WAVES,
    "detuneMode": ["ct", "hz"], "oscRelation": ["free", "linked", "clone"],
    "subMode": ["sine", "pd"], "subOctave": ["-2", "-1", "0", "+1", "+2"],
    "subRouting": ["drive blend", "clean post"], "noiseColour": ["white", "pink", "brown"],
    "mode": ["mix", "ring"], "driveMode": ["soft", "diode", "fold"],
    "drivePosition": ["pre filter", "post filter"], "feedbackPosition": ["pre drive", "post filter"],
    "filterModel": ["ladder", "diode", "state", "phase"], "ampEnvCurve": ["lin", "log", "exp"],
    "phaseMode": ["free", "1st", "per"], "stereoMode": ["wide", "mono"], "octave": ["-2", "-1", "0", "+1", "+2"],
    "lfo1Shape": ["sine", "tri", "sqr", "s&h"], "lfo1Sync": ["free", "sync"], "lfo1Retrig": ["free", "retrig"],
    "mbdLowMode": ["follow", "soft", "diode", "fold"], "mbdMidMode": ["follow", "soft", "diode", "fold"],
    "mbdHighMode": ["follow", "soft", "diode", "fold"], "modFxMode": ["chorus", "flanger", "phaser"],
    "delayPingPong": ["stereo", "ping-pong"], "crushDither": ["off", "tpdf"],
    "polyphony": ["mono", "2", "4", "8"], "performMode": ["off", "sequencer", "arp"],
    "arpMode": ["up", "down", "up-down", "random", "as played"],
    "arpRate": ["1/4", "1/4t", "1/8", "1/8t", "1/16", "1/16t", "1/32"], "unisonCount": ["1", "2", "4", "8"],
}


def read_init():
    root = ET.parse(os.path.join(PRESETS, "init_clean.xml")).getroot()
    order, values = [], {}
    for child in root.findall("PARAM"):
        order.append(child.get("id"))
        values[child.get("id")] = child.get("value")
    return order, values


def number(v):
    if isinstance(v, bool):
        return "1" if v else "0"
    if isinstance(v, int):
        return str(v)
    text = ("%.6f" % v).rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def plain(pid, v):
    if isinstance(v, str):
        if pid in CHOICES:
            return CHOICES[pid].index(v)
        if pid.endswith("Dest"):
            return DESTINATIONS.index(v)
        if pid.endswith("Source"):
            return SOURCES.index(v)
        if pid.endswith("Mode") and pid.startswith("matrix"):
            return MATRIX_MODES.index(v)
        if pid == "matrix1Curve" or (pid.startswith("matrix") and pid.endswith("Curve")):
            return ["lin", "exp"].index(v)
        raise ValueError("%s: no choice list for %r" % (pid, v))
    return v


def expand(sound, order, init_values, trims):
    values = dict(init_values)
    for key in list(values):
        if key.startswith("macro") and key.endswith("Value"):
            del values[key]
    # The macro and matrix rows are stated in full: anything the sound leaves out is off.
    for m in range(1, 5):
        for k in range(1, 9):
            values["macro%dTarget%dDest" % (m, k)] = 0
            values["macro%dTarget%dDepth" % (m, k)] = 0
    for n in range(1, 9):
        values["mod%dSource" % n] = 0
        values["matrix%dMode" % n] = 0
        values["matrix%dCurve" % n] = 0
        for k in range(1, 9):
            values["mod%dTarget%dDest" % (n, k)] = 0
            values["mod%dTarget%dDepth" % (n, k)] = 0

    for pid, v in sound["params"].items():
        if pid not in values:
            raise KeyError("%s: unknown parameter %s" % (sound["file"], pid))
        values[pid] = plain(pid, v)

    for n, route in enumerate(sound["mods"], start=1):
        source, mode, targets = route[0], route[1], route[2]
        values["mod%dSource" % n] = SOURCES.index(source)
        values["matrix%dMode" % n] = MATRIX_MODES.index(mode)
        values["matrix%dCurve" % n] = 1 if len(route) > 3 and route[3] == "exp" else 0
        for k, (dest, depth) in enumerate(targets, start=1):
            values["mod%dTarget%dDest" % (n, k)] = DESTINATIONS.index(dest)
            values["mod%dTarget%dDepth" % (n, k)] = depth

    for m, (name, targets) in enumerate(sound["macros"], start=1):
        for k, (dest, depth) in enumerate(targets, start=1):
            values["macro%dTarget%dDest" % (m, k)] = DESTINATIONS.index(dest)
            values["macro%dTarget%dDepth" % (m, k)] = depth

    # The loudness trim goes to the output level; what the output range cannot take goes to the
    # drive's make-up gain of the presets that drive.
    wanted = float(values["outputGain"]) + trims.get(sound["file"], 0.0)
    values["outputGain"] = round(max(-60.0, min(6.0, wanted)), 2)
    if wanted > 6.0 and float(values["drive"]) > 0.0:
        values["driveGain"] = round(min(24.0, float(values["driveGain"]) + wanted - 6.0), 2)
    if int(float(values["performMode"])) == 1:
        raise ValueError("%s starts in sequencer mode" % sound["file"])
    return values


def macro_element(sound):
    lines = []
    for m, (name, targets) in enumerate(sound["macros"]):
        dest, depth = "", 0.0
        for d, amount in targets:
            if d in DEST_PARAM:
                dest, depth = DEST_PARAM[d], amount
                break
        lines.append('    <MACRO index="%d" name=%s dest=%s depth="%s"/>' % (m, quoteattr(name), quoteattr(dest), number(depth)))
    return lines


def write_preset(sound, order, values):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<PARAMS>"]
    for pid in order:
        if pid in values:
            v = values[pid]
            if isinstance(v, str):
                v = float(v) if ("." in v or "e" in v or "-" in v) else int(v)
            lines.append('  <PARAM id="%s" value="%s"/>' % (pid, number(v)))
    lines.append("  <MACROS>")
    lines += macro_element(sound)
    lines.append("  </MACROS>")
    lines.append("</PARAMS>")
    with open(os.path.join(PRESETS, sound["file"]), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def signature(values):
    """Six short character lines read from the finished patch, so they never disagree with it."""
    def v(pid):
        return float(values[pid])

    def wave(pid):
        return WAVES[int(v(pid))]

    osc = "%s %d%%" % (wave("osc1Wave"), round(100 * v("osc1DcwDepth")))
    if v("osc2Level") > -60:
        osc += " + %s %d%%" % (wave("osc2Wave"), round(100 * v("osc2DcwDepth")))
        if int(v("mode")) == 1:
            osc += " ring"
    if v("osc1DcwDepth") > 0:
        osc += ", DCW %s" % seconds(v("osc1DcwDecay"))

    if v("subLevel") > -60:
        octave = CHOICES["subOctave"][int(v("subOctave"))]
        kind = "sine" if int(v("subMode")) == 0 else "PD " + wave("subWave")
        sub = "%s %s oct, %d dB" % (kind, octave, round(v("subLevel")))
    else:
        sub = "off"
    if v("noiseLevel") > -60:
        sub += "; %s noise" % CHOICES["noiseColour"][int(v("noiseColour"))]

    if int(v("filterEnabled")):
        filt = "%s %s, res %d%%" % (CHOICES["filterModel"][int(v("filterModel"))], hz(v("filterCutoff")),
                                    round(100 * v("filterReso")))
        env = v("filterEnvAmount")
        if abs(env) > 0.1:
            filt += ", env %+d%%" % round(env * 100 / 48)
    else:
        filt = "bypassed"

    drive = "clean"
    if v("drive") > 0.5 and v("driveMix") > 0.05:
        drive = "%s %d dB" % (CHOICES["driveMode"][int(v("driveMode"))], round(v("drive")))
    if int(v("mbdEnable")):
        drive += ("; " if drive != "clean" else "") + "multiband %d/%d/%d dB" % (
            round(v("mbdLowAmount")), round(v("mbdMidAmount")), round(v("mbdHighAmount")))
        drive = drive.replace("clean; ", "")

    amp = "A %s D %s S %d%% R %s" % (seconds(v("ampAttack")), seconds(v("ampDecay")), round(100 * v("ampSustain")),
                                     seconds(v("ampRelease")))

    voices = CHOICES["polyphony"][int(v("polyphony"))]
    voicing = "mono" if voices == "mono" else "%s voices" % voices
    unison = int(CHOICES["unisonCount"][int(v("unisonCount"))])
    if unison > 1:
        voicing += ", unison %d x %d ct" % (unison, round(v("unisonDetune")))
    if v("glideTime") > 0.005:
        voicing += ", glide %s" % seconds(v("glideTime"))
    space = [name for pid, name in (("modFxEnable", CHOICES["modFxMode"][int(v("modFxMode"))]),
                                    ("delayEnable", "delay"), ("reverbEnable", "reverb"), ("crushEnable", "crush"))
             if int(v(pid))]
    if space:
        voicing += "; " + ", ".join(space)

    return [("Oscillators", osc), ("Sub & noise", sub), ("Filter", filt), ("Drive", drive), ("Amp", amp),
            ("Voicing", voicing)]


def seconds(t):
    return "%d ms" % round(t * 1000) if t < 1 else "%.1f s" % t


def hz(f):
    return "%d Hz" % round(f) if f < 1000 else "%.1f kHz" % (f / 1000)


def write_manifest(sounds, all_values):
    root = ET.parse(os.path.join(CONTENT, "manifest.xml")).getroot()
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<presetManifest version="%s">' % root.get("version", "1")]
    by_category = {}
    for s in sounds:
        by_category.setdefault(s["category"], []).append(s)
    for cat in root.findall("category"):
        cid = cat.get("id")
        out.append('  <category id=%s name=%s displayCount=%s>' % (quoteattr(cid), quoteattr(cat.get("name")),
                                                                   quoteattr(cat.get("displayCount"))))
        kept = [p for p in cat.findall("preset") if p.get("xml") == "init_clean.xml"]
        for p in kept:
            out.append(preset_text(p.get("xml"), p.get("displayName"), p.get("flagship", "false") == "true",
                                   p.get("tags", ""), (p.findtext("description") or "").strip(),
                                   [(a.text or "").strip() for a in p.findall("tryThis/action")], []))
        for s in by_category.get(cid, []):
            out.append(preset_text(s["file"], s["name"], s["flagship"], ", ".join(s["tags"]), s["description"],
                                   s["try"], signature(all_values[s["file"]])))
        out.append("  </category>")
    out.append("</presetManifest>")
    with open(os.path.join(CONTENT, "manifest.xml"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def preset_text(xml, name, flagship, tags, description, actions, pairs):
    lines = ['    <preset xml=%s displayName=%s flagship="%s" tags=%s>' % (
        quoteattr(xml), quoteattr(name), "true" if flagship else "false", quoteattr(tags))]
    lines.append("      <description>%s</description>" % escape(description))
    lines.append("      <tryThis>")
    for a in actions:
        lines.append("        <action>%s</action>" % escape(a))
    lines.append("      </tryThis>")
    if pairs:
        lines.append("      <signature>")
        for label, value in pairs:
            lines.append("        <pair label=%s value=%s/>" % (quoteattr(label), quoteattr(value)))
        lines.append("      </signature>")
    lines.append("    </preset>")
    return "\n".join(lines)


def main():
    order, init_values = read_init()
    trims_path = os.path.join(HERE, "preset_trims.json")
    trims = json.load(open(trims_path)) if os.path.exists(trims_path) else {}
    sounds = table.SOUNDS
    names = [s["file"] for s in sounds]
    assert len(names) == len(set(names)), "duplicate file names"
    all_values = {}
    for s in sounds:
        assert len(s["macros"]) == 4, s["file"]
        assert len(s["try"]) == 2, s["file"]
        values = expand(s, order, init_values, trims)
        all_values[s["file"]] = values
        write_preset(s, order, values)
    write_manifest(sounds, all_values)
    print("wrote %d presets" % len(sounds))


if __name__ == "__main__":
    main()
