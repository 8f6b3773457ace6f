"""The factory sounds as compact changes to the neutral patch of init_clean.xml.

Each sound names its file, display name, category, flagship flag, tags, texts, four macros
(name and up to eight destination/depth targets), matrix routes (source, mode, targets) and the
parameters it changes. make_presets.py expands them into complete preset files.
"""

SOUNDS = []


def osc1(wave, dcw, a=0.005, d=0.5, s=0.8, r=0.3, level=0.0, semi=0, fine=0, pw=0.5):
    return {"osc1Wave": wave, "osc1DcwDepth": dcw, "osc1DcwAttack": a, "osc1DcwDecay": d, "osc1DcwSustain": s,
            "osc1DcwRelease": r, "osc1Level": level, "osc1Semitone": semi, "osc1Fine": fine, "osc1PulseWidth": pw}


def osc2(wave, dcw, a=0.005, d=0.5, s=0.8, r=0.3, level=-6.0, semi=0, detune=0.0, pw=0.5, phase=0.0):
    return {"osc2Wave": wave, "osc2DcwDepth": dcw, "osc2DcwAttack": a, "osc2DcwDecay": d, "osc2DcwSustain": s,
            "osc2DcwRelease": r, "osc2Level": level, "osc2Semitone": semi, "osc2Detune": detune,
            "osc2PulseWidth": pw, "osc2PhaseOffset": phase}


def sub(level, octave="-1", mode="sine", wave="saw", dcw=0.0, send=1.0, routing="drive blend"):
    return {"subLevel": level, "subOctave": octave, "subMode": mode, "subWave": wave, "subDcwDepth": dcw,
            "subDriveSend": send, "subRouting": routing}


def noise(level, colour="white", routing=0.0, hpf=20.0):
    return {"noiseLevel": level, "noiseColour": colour, "noiseRouting": routing, "noiseHpf": hpf}


def filt(cutoff, reso=0.0, env=0.0, a=0.005, d=0.5, s=0.6, r=0.3, model="ladder", vel=0.0):
    return {"filterEnabled": 1, "filterCutoff": cutoff, "filterReso": reso, "filterEnvAmount": env,
            "filterAttack": a, "filterDecay": d, "filterSustain": s, "filterRelease": r, "filterModel": model,
            "velToFilterEnv": vel}


def amp(a, d, s, r, curve="lin", vel=0.0):
    return {"ampAttack": a, "ampDecay": d, "ampSustain": s, "ampRelease": r, "ampEnvCurve": curve, "velToAmpEnv": vel}


def drive(db, mode="soft", mix=1.0, makeup=0.0, position="pre filter"):
    return {"drive": db, "driveMode": mode, "driveMix": mix, "driveGain": makeup, "drivePosition": position}


def mbd(low, mid, high, lowx=200.0, highx=2200.0, mix=1.0, modes=("follow", "follow", "follow")):
    return {"mbdEnable": 1, "mbdLowAmount": low, "mbdMidAmount": mid, "mbdHighAmount": high, "mbdLowCross": lowx,
            "mbdHighCross": highx, "mbdMix": mix, "mbdLowMode": modes[0], "mbdMidMode": modes[1],
            "mbdHighMode": modes[2]}


def lfo(rate, depth, shape="sine", retrig="free"):
    return {"lfo1Rate": rate, "lfo1Depth": depth, "lfo1Shape": shape, "lfo1Retrig": retrig}


def chorus(mode="chorus", rate=0.6, depth=0.5, feedback=0.0, mix=0.4):
    return {"modFxEnable": 1, "modFxMode": mode, "modFxRate": rate, "modFxDepth": depth, "modFxFeedback": feedback,
            "modFxMix": mix}


def delay(ms=375.0, feedback=0.35, mix=0.2, tone=5000.0, pingpong=True):
    return {"delayEnable": 1, "delayTimeMs": ms, "delayFeedback": feedback, "delayMix": mix, "delayTone": tone,
            "delayPingPong": "ping-pong" if pingpong else "stereo"}


def reverb(mix=0.25, decay=0.6, damping=0.4, predelay=15.0, bandwidth=0.7):
    return {"reverbEnable": 1, "reverbMix": mix, "reverbDecay": decay, "reverbDamping": damping,
            "reverbPredelayMs": predelay, "reverbBandwidth": bandwidth}


def eq(tilt=0.0, notch=800.0, depth=0.0):
    return {"postEqEnable": 1, "postEqTilt": tilt, "postEqNotchHz": notch, "postEqNotchDepth": depth}


def poly(n="8", unison="1", detune=0.0, spread=0.5, width=0.0):
    d = {"polyphony": n, "unisonCount": unison, "unisonDetune": detune, "unisonSpread": spread}
    if width > 0:
        d.update({"stereoMode": "wide", "stereoWidth": width})
    if width > 0 or unison != "1":
        # Whatever spreads the voice across the stereo field keeps its low end in the middle.
        d.update({"monoLowEnabled": 1, "monoLowFreq": 250.0})
    return d


VEL = ("velocity", "up", [("amp", 0.8)])


def sound(file, name, category, tags, description, actions, macros, mods, *parts, flagship=False, **extra):
    params = {}
    for p in parts:
        params.update(p)
    params.update(extra)
    SOUNDS.append({"file": file, "name": name, "category": category, "flagship": flagship, "tags": tags,
                   "description": description, "try": actions, "macros": macros, "mods": mods, "params": params})


# ---------------------------------------------------------------------------------------------
# BASS
# ---------------------------------------------------------------------------------------------
sound("bass_303_acid.xml", "303 acid", "bass", ["acid", "squelch", "mono", "resonant", "303"],
      "A squelching single-oscillator acid line: resonant saw folded by a snappy DCW envelope into a screaming diode filter, with glide between tied notes.",
      ["Play overlapping notes to hear the glide, then ride ACID for the squeal.",
       "Push SNARL up with a fast line at 130 BPM and let the drive bite into the resonance."],
      [("ACID", [("resonance", 0.3), ("filter env", 0.35), ("cutoff", 0.1)]),
       ("SNARL", [("drive", 0.45), ("mbd mid", 0.3)]),
       ("DECAY", [("filter dec", 0.5), ("osc1 dcw dec", 0.5)]),
       ("SUB", [("sub level", 0.25), ("cutoff", -0.08)])],
      [VEL, ("velocity", "up", [("filter env", 0.2)])],
      osc1("ressaw", 0.75, d=0.18, s=0.15, r=0.08), sub(-16),
      filt(260, 0.72, 26, d=0.22, s=0.08, r=0.1, model="diode"), amp(0.002, 0.3, 0.85, 0.06),
      drive(7, "diode"), poly("mono"), glideTime=0.07, legato=1, flagship=True)

sound("bass_deep_sub.xml", "deep sub", "bass", ["sub", "808", "clean", "low end", "mono"],
      "A pure, round sub weight for club systems: a near-sine fundamental with a whisper of DCW harmonics so it still reads on small speakers.",
      ["Raise HARMONICS until the bass cuts through on laptop speakers.",
       "Use PUNCH on short notes for a kick-like attack in half-time patterns."],
      [("HARMONICS", [("osc1 dcw", 0.45), ("drive", 0.3)]),
       ("PUNCH", [("pitch", 0.05), ("amp dec", -0.4), ("amp sus", -0.3)]),
       ("WARMTH", [("drive", 0.4), ("cutoff", 0.3), ("osc1 dcw", 0.2)]),
       ("LENGTH", [("amp rel", 0.6)])],
      [VEL, ("ampEnv" if False else "amp env", "up", [("osc1 dcw", 0.1)])],
      osc1("halfsine", 0.12, d=0.25, s=0.05, r=0.2), sub(-6, "-1"),
      filt(900, 0.0), amp(0.003, 0.6, 0.9, 0.12), drive(2, "soft"), poly("mono"), legato=1)

sound("bass_feedback.xml", "feedback", "bass", ["feedback", "aggressive", "metallic", "dubstep"],
      "A gnarly mid-range bass where the voice's own feedback loop howls under a square wave; notes growl and ring like an overdriven amp.",
      ["Open HOWL slowly on a held note to hear the loop start to sing.",
       "Raise TONE for a brighter, more cutting roar."],
      [("HOWL", [("feedback", 0.55), ("resonance", 0.3), ("drive", 0.15)]),
       ("TONE", [("cutoff", 0.5), ("osc1 dcw", 0.4)]),
       ("DIRT", [("drive", 0.35), ("drive mix", 0.3)]),
       ("SUB", [("sub level", 0.3)])],
      [VEL, ("lfo 1", "bidir", [("feedback", 0.1)])],
      osc1("square", 0.55, d=0.3, s=0.5), sub(-14, "-1"),
      filt(1400, 0.3, 12, d=0.3, s=0.4, model="state"), amp(0.003, 0.3, 0.9, 0.1),
      drive(9, "soft"), lfo(3.0, 0.6), poly("mono"),
      feedbackAmount=0.45, feedbackTone=1800, feedbackPosition="pre drive")

sound("bass_formant.xml", "formant bass", "bass", ["formant", "vowel", "talking", "wah"],
      "A vocal bass that says 'yoy': two resonant waves a fifth apart swept by a filter envelope through a phase filter, so every note speaks.",
      ["Sweep VOWEL while holding a note to move from 'oo' to 'ee'.",
       "Turn MOUTH up for a wider, slower vowel on each note."],
      [("VOWEL", [("cutoff", 0.3), ("phase notch", -0.5)]),
       ("MOUTH", [("filter dec", 0.6), ("filter env", 0.2)]),
       ("BITE", [("drive", 0.3), ("osc2 dcw", 0.3)]),
       ("SUB", [("sub level", 0.3)])],
      [VEL],
      osc1("restriangle", 0.7, d=0.4, s=0.4), osc2("respulse", 0.6, d=0.35, s=0.4, level=-8, semi=7),
      sub(-12), filt(500, 0.55, 22, d=0.35, s=0.2, model="phase"), amp(0.004, 0.3, 0.9, 0.1),
      drive(5, "soft"), poly("mono"), phaseMix=0.8, phaseNotch=0.7, glideTime=0.03)

sound("bass_growl.xml", "growl", "bass", ["growl", "dubstep", "multiband", "aggressive", "modern"],
      "A modern growl: two detuned resonant saws through multiband drive, with the LFO chewing the cutoff and DCW for a throaty, moving roar.",
      ["Turn CHEW up and hold a low note: the roar starts to talk.",
       "Push GRIT for a heavier top end while the sub stays clean."],
      [("CHEW", [("lfo1 depth", 0.5), ("lfo1 rate", 0.15)]),
       ("GRIT", [("mbd mid", 0.4), ("mbd high", 0.4)]),
       ("OPEN", [("cutoff", 0.25), ("osc1 dcw", 0.2)]),
       ("SUB", [("sub level", 0.3)])],
      [VEL, ("lfo 1", "bidir", [("cutoff", 0.35), ("osc1 dcw", 0.3), ("osc2 dcw", 0.3)])],
      osc1("ressaw", 0.6, d=0.6, s=0.7), osc2("ressaw", 0.55, level=-4, detune=14), sub(-12, routing="clean post"),
      filt(700, 0.45, 10, d=0.3, s=0.5, model="ladder"), amp(0.003, 0.3, 0.95, 0.12),
      drive(5, "fold", mix=0.4), mbd(2, 7, 4, lowx=150, modes=("soft", "fold", "diode")), lfo(2.5, 0.5, "tri"),
      poly("mono"), flagship=True)

sound("bass_pluck.xml", "pluck", "bass", ["pluck", "short", "funk", "percussive"],
      "A tight, percussive bass pluck: a pulse wave whose DCW and filter both snap shut in a tenth of a second, for fast funk and house lines.",
      ["Shorten SNAP for staccato house lines, lengthen it for a rubbery feel.",
       "Add THUMP to make the attack hit like a finger slap."],
      [("SNAP", [("filter dec", 0.6), ("osc1 dcw dec", 0.6), ("amp dec", 0.4)]),
       ("THUMP", [("sub level", 0.3), ("drive", 0.3)]),
       ("BRIGHT", [("cutoff", 0.25), ("filter env", 0.15)]),
       ("RESO", [("resonance", 0.4)])],
      [VEL, ("velocity", "up", [("filter env", 0.25)])],
      osc1("pulse", 0.8, d=0.12, s=0.05, r=0.05, pw=0.35), sub(-14),
      filt(300, 0.35, 30, d=0.12, s=0.0, r=0.08), amp(0.001, 0.25, 0.0, 0.08, curve="exp"),
      drive(4, "diode"), poly("2"))

sound("bass_reese.xml", "reese", "bass", ["reese", "dnb", "detuned", "wide", "dark"],
      "The rolling drum-and-bass reese: two saws beating against each other with a spread low end held in mono, darkened by a low-passed ladder and a touch of multiband drive.",
      ["Raise BEAT for a faster phasing roll, or lower it for a slow, heavy churn.",
       "Open FILTER with long notes for the classic neuro sweep."],
      [("BEAT", [("reese beat", 0.2), ("reese spread", 0.3)]),
       ("FILTER", [("cutoff", 0.35), ("resonance", 0.15)]),
       ("DIRT", [("mbd mid", 0.4), ("drive", 0.25)]),
       ("SUB", [("sub level", 0.3)])],
      [VEL, ("lfo 1", "bidir", [("cutoff", 0.08)])],
      osc1("saw", 0.85, d=1.0, s=0.85), osc2("saw", 0.85, d=1.0, s=0.85, level=-1, detune=18),
      sub(-10, routing="clean post"), filt(650, 0.2, 6, d=0.6, s=0.6), amp(0.005, 0.4, 1.0, 0.15),
      drive(5, "soft"), mbd(0, 8, 4, modes=("soft", "soft", "diode")), lfo(0.25, 0.6), poly("mono", width=0.7),
      reeseBeat=4.0, reeseSpread=0.6, monoLowEnabled=1, monoLowFreq=300, flagship=True)

sound("bass_rubber.xml", "rubber", "bass", ["rubber", "bouncy", "glide", "funk", "round"],
      "A round, bouncy bass with a springy pitch blip and a soft-focus filter: half-sine PD waves that stretch like rubber under glide.",
      ["Play legato with BOUNCE up for a springy pitch drop on each note.",
       "Raise ROUND to fatten the low end for hip-hop grooves."],
      [("BOUNCE", [("pitch", 0.06), ("glide time", 0.1)]),
       ("ROUND", [("sub level", 0.3), ("cutoff", -0.15)]),
       ("SQUISH", [("osc1 dcw", 0.35), ("filter env", 0.3)]),
       ("DRIVE", [("drive", 0.4)])],
      [VEL, ("filter env", "up", [("pitch", 0.04)])],
      osc1("halfsine", 0.55, d=0.2, s=0.25), osc2("sinepulse", 0.3, level=-12, semi=12), sub(-12),
      filt(450, 0.3, 18, d=0.18, s=0.2), amp(0.002, 0.4, 0.8, 0.09), drive(3, "soft"),
      poly("mono"), glideTime=0.09, legato=1)

sound("bass_wobble.xml", "wobble", "bass", ["wobble", "dubstep", "lfo", "sync", "wub"],
      "A classic wub: the LFO opens the resonant filter and the DCW of both oscillators together, with a fat sub underneath.",
      ["Turn RATE to move the wobble from lazy half notes to fast triplets.",
       "Add NASTY for a distorted, vowel-like wobble."],
      [("RATE", [("lfo1 rate", 0.25)]),
       ("DEPTH", [("lfo1 depth", 0.4)]),
       ("NASTY", [("drive", 0.35), ("mbd mid", 0.4), ("resonance", 0.2)]),
       ("SUB", [("sub level", 0.3)])],
      [VEL, ("lfo 1", "up", [("cutoff", 0.6), ("osc1 dcw", 0.5), ("osc2 dcw", 0.5)])],
      osc1("square", 0.2), osc2("ressaw", 0.2, level=-5, detune=10), sub(-10, routing="clean post"),
      filt(200, 0.5, 0, model="ladder"), amp(0.004, 0.3, 1.0, 0.12), drive(6, "soft"),
      mbd(0, 6, 4), lfo(3.0, 0.7, "sine", "retrig"), poly("mono"), lfo1Sync="free")

# ---------------------------------------------------------------------------------------------
# LEAD
# ---------------------------------------------------------------------------------------------
LEAD = {"polyphony": "mono", "legato": 1}

sound("lead_formant.xml", "formant", "lead", ["formant", "vocal", "expressive", "vowel"],
      "A singing lead that moves from 'ah' to 'oh' as the note opens: resonant trapezoid PD through the phase filter with slow vibrato.",
      ["Sweep VOWEL during a held note for a talking solo.",
       "Raise VIBRATO on long notes for a vocal lift."],
      [("VOWEL", [("cutoff", 0.3), ("phase notch", -0.4)]),
       ("VIBRATO", [("lfo1 depth", 0.5)]),
       ("BREATH", [("noise level", 0.4)]),
       ("EDGE", [("osc1 dcw", 0.3), ("drive", 0.3)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.004)])],
      osc1("restrapezoid", 0.55, a=0.15, d=0.6, s=0.5), osc2("respulse", 0.45, level=-10, semi=12),
      noise(-40, "pink"), filt(1200, 0.5, 12, a=0.1, d=0.8, s=0.4, model="phase"),
      amp(0.02, 0.5, 0.9, 0.25), lfo(5.5, 0.3), reverb(0.18, 0.5), LEAD, glideTime=0.04)

sound("lead_hardsync.xml", "hard sync", "lead", ["sync", "aggressive", "bright", "rock"],
      "A tearing hard-sync lead: oscillator 2 is slaved to oscillator 1 and its pitch swept by the filter envelope, then driven into a diode stage.",
      ["Sweep TEAR for the classic sync scream.",
       "Add GRIT when the lead has to cut through a dense mix."],
      [("TEAR", [("osc2 semi", 0.6)]),
       ("GRIT", [("drive", 0.35)]),
       ("BRIGHT", [("cutoff", 0.25)]),
       ("GLIDE", [("glide time", 0.15)])],
      [VEL, ("filter env", "up", [("osc2 semi", 0.8)])],
      osc1("saw", 0.7, level=-90), osc2("saw", 0.9, level=0, semi=7), filt(3500, 0.2, 6, d=0.4, s=0.3),
      amp(0.003, 0.4, 0.85, 0.15), drive(8, "diode"), delay(330, 0.25, 0.12), LEAD, syncOsc2=1)

sound("lead_pluck.xml", "pluck lead", "lead", ["pluck", "melodic", "bright", "short"],
      "A bright plucked lead for hooks: a pulse with a fast DCW and filter decay and a short stereo delay that repeats the hook.",
      ["Raise WIDTH for a thicker, detuned hook.",
       "Turn DECAY up to let the pluck ring into a tone."],
      [("DECAY", [("amp dec", 0.5), ("filter dec", 0.5), ("osc1 dcw dec", 0.5)]),
       ("BRIGHT", [("cutoff", 0.3)]),
       ("SNAP", [("filter env", 0.5), ("resonance", 0.3)]),
       ("WIDTH", [("osc2 detune", 0.15), ("drift", 0.3)])],
      [VEL],
      osc1("pulse", 0.85, d=0.2, s=0.1, pw=0.4), osc2("saw", 0.6, d=0.25, s=0.1, level=-8, detune=8),
      filt(800, 0.3, 28, d=0.22, s=0.1), amp(0.001, 0.5, 0.15, 0.3, curve="exp"),
      delay(375, 0.25, 0.2), reverb(0.15, 0.5), LEAD, legato=0)

sound("lead_portamento.xml", "portamento", "lead", ["glide", "portamento", "smooth", "g-funk"],
      "A smooth whistling lead that slides from note to note when you play legato: a rounded sine-pulse with a long glide and gentle vibrato.",
      ["Play legato and raise SLIDE for long, sweeping glides.",
       "Raise TONE for a brighter, whistling tone."],
      [("SLIDE", [("glide time", 0.25)]),
       ("TONE", [("osc1 dcw", 0.4), ("cutoff", 0.2)]),
       ("VIBRATO", [("lfo1 depth", 0.5)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.005)])],
      osc1("sinepulse", 0.35, d=1.0, s=0.6), osc2("halfsine", 0.0, level=-11, semi=31), filt(4000, 0.1), amp(0.02, 0.3, 0.95, 0.2),
      lfo(5.0, 0.35), chorus(rate=0.4, depth=0.3, mix=0.25), LEAD, glideTime=0.18)

sound("lead_pulse.xml", "pulse", "lead", ["pulse", "pwm", "retro", "chiptune"],
      "A hollow pulse-width-modulated lead with the width swimming under an LFO, between a chip tune and a vintage mono synth.",
      ["Raise WIDTH toward a thin, nasal tone.",
       "Speed up SWIM for a chorus-like wobble."],
      [("WIDTH", [("osc1 pw", 0.6)]),
       ("SWIM", [("lfo1 rate", 0.2), ("lfo1 depth", 0.3)]),
       ("BRIGHT", [("cutoff", 0.3)]),
       ("OCTAVE", [("osc2 level", 0.4)])],
      [VEL, ("lfo 1", "bidir", [("osc1 pw", 0.5)])],
      osc1("pwm", 0.8, d=1.0, s=0.9, pw=0.3), osc2("square", 0.6, level=-30, semi=-12),
      filt(3000, 0.15, 6, d=0.5, s=0.5), amp(0.005, 0.3, 0.9, 0.15), lfo(0.9, 0.6, "tri"), LEAD)

sound("lead_saw.xml", "saw lead", "lead", ["saw", "classic", "mono", "bright"],
      "A classic fat saw lead: two saws detuned by a few cents, a ladder filter with a little bite and soft drive.",
      ["Raise BITE while soloing for a more aggressive edge.",
       "Turn GLIDE up for smooth portamento runs."],
      [("BITE", [("filter env", 0.3), ("resonance", 0.25), ("drive", 0.25)]),
       ("GLIDE", [("glide time", 0.12)]),
       ("FAT", [("osc2 detune", 0.12), ("sub level", 0.3)]),
       ("CUTOFF", [("cutoff", 0.35)])],
      [VEL, ("velocity", "up", [("cutoff", 0.1)])],
      osc1("saw", 0.9, d=1.0, s=0.9), osc2("saw", 0.9, d=1.0, s=0.9, level=-2, detune=9),
      filt(2500, 0.25, 8, d=0.4, s=0.5), amp(0.003, 0.3, 0.95, 0.15), drive(4, "soft"),
      delay(300, 0.2, 0.1), LEAD)

sound("lead_screamer.xml", "screamer", "lead", ["distorted", "scream", "aggressive", "feedback"],
      "A screaming, overdriven lead: a resonant pulse folded by the drive and fed back on itself, for solos that bite.",
      ["Push SCREAM on a held note for a guitar-like sustain.",
       "Use FOLD to move from overdrive to wavefolded fizz."],
      [("SCREAM", [("feedback", 0.35), ("resonance", 0.2)]),
       ("FOLD", [("drive", 0.3), ("mbd high", 0.3)]),
       ("VIBRATO", [("lfo1 depth", 0.6)]),
       ("TONE", [("cutoff", -0.25)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.006)])],
      osc1("respulse", 0.75, d=0.8, s=0.7), osc2("ressaw", 0.6, level=-8, detune=6),
      filt(4500, 0.3, 0), amp(0.004, 0.3, 0.95, 0.2), drive(14, "fold", mix=0.7),
      mbd(0, 6, 6), lfo(5.8, 0.0, retrig="retrig"), LEAD, feedbackAmount=0.25, feedbackTone=3000,
      feedbackPosition="post filter")

sound("lead_square.xml", "square", "lead", ["square", "hollow", "clarinet-like", "retro"],
      "A woody square lead with a hollow body and a soft filter that follows the keyboard, sweet in the upper octaves.",
      ["Raise HOLLOW to deepen the woody square character.",
       "Turn BREATH up for a breathy, flute-like attack."],
      [("HOLLOW", [("osc1 dcw", 0.3), ("resonance", 0.25)]),
       ("BREATH", [("noise level", 0.8), ("noise hpf", -0.5), ("cutoff", 0.15)]),
       ("VIBRATO", [("lfo1 depth", 0.5)]),
       ("BRIGHT", [("cutoff", 0.3)])],
      [VEL, ("key", "up", [("cutoff", 0.3)]), ("lfo 1", "bidir", [("pitch", 0.004)])],
      osc1("square", 0.6, d=1.0, s=0.7), noise(-40, "pink"), filt(1500, 0.15, 6, d=0.3, s=0.6),
      amp(0.01, 0.2, 0.95, 0.15), lfo(5.0, 0.0), LEAD)

sound("lead_supersaw.xml", "supersaw", "lead", ["supersaw", "trance", "unison", "huge", "wide"],
      "A huge, shimmering unison lead: a saw and its octave, doubled by two detuned unison copies spread across the stereo field, with a bright ladder, chorus and a long ping-pong delay.",
      ["Raise SPREAD for a wider, thicker stack in the chorus of the track.",
       "Play four-note chords: every note keeps its unison pair, so it doubles as a trance stab."],
      [("SPREAD", [("drift", 0.3), ("osc2 detune", 0.2), ("modfx depth", 0.3)]),
       ("BRIGHT", [("cutoff", 0.3), ("resonance", 0.1)]),
       ("PLUCK", [("amp sus", -0.6), ("filter env", 0.3)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL],
      osc1("saw", 0.95, d=1.0, s=0.95), osc2("saw", 0.9, d=1.0, s=0.9, level=-8, semi=12, phase=120),
      filt(5000, 0.1, 6, d=0.5, s=0.6), amp(0.01, 0.4, 0.9, 0.3), chorus(rate=0.3, depth=0.4, mix=0.3),
      delay(375, 0.22, 0.18), reverb(0.2, 0.5), poly("8", "2", 24, 0.9, 0.9), flagship=True)

sound("lead_sync.xml", "sync", "lead", ["sync", "sweep", "bright", "lfo"],
      "A moving sync lead: the slave oscillator's pitch is swept slowly by the LFO, so held notes keep changing colour.",
      ["Turn SWEEP up on a held note to hear the sync harmonics roll.",
       "Raise SPEED to turn the sweep into a fast, buzzing trill."],
      [("SWEEP", [("lfo1 depth", 0.4)]),
       ("SPEED", [("lfo1 rate", 0.25)]),
       ("TONE", [("cutoff", 0.3)]),
       ("DRIVE", [("drive", 0.35)])],
      [VEL, ("lfo 1", "up", [("osc2 semi", 1.0)])],
      osc1("square", 0.5, level=-90), osc2("pulse", 0.8, level=0, semi=5, pw=0.4), filt(3000, 0.2),
      amp(0.005, 0.3, 0.9, 0.15), drive(3, "soft"), lfo(0.6, 0.5, "tri"), chorus(mix=0.2),
      LEAD, syncOsc2=1)

# ---------------------------------------------------------------------------------------------
# KEYS & MALLETS
# ---------------------------------------------------------------------------------------------
KEYS = poly("8")

sound("keys_bell.xml", "bell keys", "keys", ["bell", "electric", "bright", "keys"],
      "A bell-topped keyboard: a resonant chime a nineteenth up rings on the attack and melts into a soft sine-pulse body.",
      ["Raise CHIME for more bell on the attack.",
       "Turn BODY up to hear more of the sustained tone."],
      [("CHIME", [("osc2 level", 0.2), ("osc2 dcw", 0.3)]),
       ("BODY", [("osc1 level", 0.15), ("amp sus", 0.3)]),
       ("DECAY", [("amp dec", 0.4), ("osc2 dcw dec", 0.4)]),
       ("CHORUS", [("modfx depth", 0.4)])],
      [VEL, ("velocity", "up", [("osc2 dcw", 0.3)])],
      osc1("sinepulse", 0.25, d=1.0, s=0.2), osc2("restriangle", 0.6, d=0.6, s=0.0, level=-10, semi=19),
      filt(8000, 0.0), amp(0.002, 1.2, 0.35, 0.6, curve="exp"), chorus(rate=0.5, depth=0.3, mix=0.25),
      reverb(0.2, 0.55), KEYS)

# A sine-pulse sounds an octave above its semitone setting: the sparkle is set an octave higher
# again, above the hammer tone, so a hard strike that raises it brightens the note.
sound("keys_celeste.xml", "celeste", "keys", ["celeste", "sparkle", "music", "soft"],
      "A delicate celeste: a soft sine-pulse hammer an octave up with a quick-fading sparkle and a small room.",
      ["Raise SPARKLE for more of the hammer chime.",
       "Turn DARKEN up for a softer, felt-hammer tone."],
      [("SPARKLE", [("osc2 level", 0.2)]),
       ("DECAY", [("amp dec", 0.4)]),
       ("TONE", [("cutoff", 0.3)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL],
      osc1("sinepulse", 0.3, d=0.4, s=0.1, semi=12), osc2("halfsine", 0.5, d=0.2, s=0.0, level=-10, semi=36),
      filt(3500, 0.0), amp(0.001, 1.0, 0.0, 0.5, curve="exp"), reverb(0.25, 0.5), KEYS)

sound("keys_clavinet.xml", "clavinet", "keys", ["clav", "funk", "percussive", "bright"],
      "A snappy funk clav: a narrow pulse through a state-variable filter whose envelope snaps shut, with a twang on every note.",
      ["Raise TWANG and play staccato sixteenths.",
       "Turn WAH up to add an auto-wah from the LFO."],
      [("TWANG", [("filter env", 0.3), ("resonance", 0.25)]),
       ("WAH", [("lfo1 depth", 1.0), ("resonance", 0.3)]),
       ("MUTE", [("amp dec", -0.4), ("amp sus", -0.3)]),
       ("BITE", [("drive", 0.35)])],
      [VEL, ("lfo 1", "up", [("cutoff", 0.6)]), ("velocity", "up", [("filter env", 0.3)])],
      osc1("pulse", 0.9, d=0.3, s=0.5, pw=0.2), osc2("respulse", 0.5, level=-14, semi=12, pw=0.3),
      filt(900, 0.35, 24, d=0.15, s=0.2, model="state"), amp(0.001, 0.5, 0.5, 0.08), drive(3, "diode"),
      lfo(4.0, 0.0), KEYS)

sound("keys_electric_piano.xml", "electric piano", "keys", ["epiano", "tine", "warm", "chorus", "classic"],
      "A warm tine electric piano: a rounded sine body with a bell-like bark on hard hits and chorus for that late-night sheen, with a stereo tremolo on a macro.",
      ["Play harder to bring the bark out; raise BARK to make it growl at any velocity.",
       "Turn TREMOLO up for the classic stereo wobble."],
      [("BARK", [("osc2 dcw", 0.35), ("drive", 0.25)]),
       ("TREMOLO", [("lfo1 depth", 0.8)]),
       ("DECAY", [("amp dec", 0.4), ("amp sus", 0.15)]),
       ("CHORUS", [("modfx depth", 0.5)])],
      [("velocity", "up", [("amp", 0.6), ("osc2 dcw", 0.4), ("osc1 dcw", 0.2)]),
       ("lfo 1", "up", [("output", -0.3)])],
      osc1("sinepulse", 0.15, d=0.8, s=0.1), osc2("restriangle", 0.35, d=0.5, s=0.0, level=-12, semi=12),
      filt(7000, 0.0), amp(0.002, 2.0, 0.3, 0.35, curve="exp"), drive(2, "soft"), lfo(4.5, 0.0),
      chorus(rate=0.6, depth=0.35, mix=0.35), reverb(0.12, 0.45), poly("8", width=0.5), flagship=True)

sound("keys_harpsichord.xml", "harpsichord", "keys", ["harpsichord", "baroque", "bright", "plucked"],
      "A bright plucked harpsichord with two registers: a thin pulse and a saw an octave up, both fading quickly with the quill.",
      ["Raise LUTE to soften the quill for a lute-stop colour.",
       "Turn 4-FOOT up to add the upper register."],
      [("LUTE", [("cutoff", -0.3), ("osc1 dcw", -0.3)]),
       ("4-FOOT", [("osc2 level", 0.25)]),
       ("DECAY", [("amp dec", 0.4)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL],
      osc1("pulse", 0.85, d=0.5, s=0.3, pw=0.15), osc2("saw", 0.7, d=0.4, s=0.2, level=-14, semi=12),
      filt(5000, 0.1, 12, d=0.4, s=0.3), amp(0.001, 1.4, 0.0, 0.3, curve="exp"), chorus(depth=0.1, mix=0.1),
      reverb(0.18, 0.5), KEYS)

sound("keys_marimba.xml", "marimba", "keys", ["marimba", "wood", "mallet", "percussive"],
      "A woody marimba: a half-sine bar with a short resonant knock and a fast, natural decay.",
      ["Raise MALLET for harder rubber mallets.",
       "Turn RING up for a longer, resonant bar."],
      [("MALLET", [("osc1 dcw", 0.4), ("filter env", 0.2)]),
       ("RING", [("amp dec", 0.5)]),
       ("WOOD", [("resonance", 0.3)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL, ("velocity", "up", [("osc1 dcw", 0.3)])],
      osc1("halfsine", 0.3, d=0.05, s=0.0), osc2("sinepulse", 0.2, d=0.05, s=0.0, level=-16, semi=24),
      filt(2500, 0.2, 10, d=0.05, s=0.0), amp(0.001, 0.6, 0.0, 0.2, curve="exp"), reverb(0.15, 0.4), KEYS)

# The tick is a sine two octaves above the comb's tone (its sine-pulse sounds an octave above its
# semitone setting): it stands above the tone, so a hard pluck that raises it brightens the note.
sound("keys_music_box.xml", "music box", "keys", ["music box", "toy", "sparkle", "lullaby"],
      "A music-box comb: tiny tuned tines two octaves up with a glassy overtone tick and a soft room.",
      ["Raise TINE for a brighter, glassier comb.",
       "Turn DETUNE up for an old, slightly worn box."],
      [("TINE", [("osc2 level", 0.2), ("osc1 dcw", 0.3)]),
       ("DETUNE", [("drift", 0.5), ("osc2 detune", 0.1)]),
       ("DECAY", [("amp dec", 0.4)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL],
      osc1("sinepulse", 0.2, d=0.2, s=0.05, semi=24), osc2("halfsine", 0.4, d=0.1, s=0.0, level=-16, semi=60),
      filt(4500, 0.0), amp(0.001, 1.4, 0.0, 0.8, curve="exp"), reverb(0.3, 0.6), KEYS)

sound("keys_organ_drawbar.xml", "drawbar organ", "keys", ["organ", "drawbar", "gospel", "sustained"],
      "A drawbar organ built from a sine-pulse, a sine octave below and a percussive click, with the chorus standing in for the scanner.",
      ["Raise PERC for the percussive second-harmonic click.",
       "Turn BASS up to pull out the sub-octave drawbar."],
      [("PERC", [("osc2 level", 0.2), ("osc2 dcw", 0.3)]),
       ("BASS", [("sub level", 0.25)]),
       ("DRIVE", [("drive", 0.4)]),
       ("SCANNER", [("modfx depth", 0.5)])],
      [VEL],
      osc1("sinepulse", 0.5, d=8.0, s=1.0), osc2("sinepulse", 0.6, d=0.15, s=0.0, level=-10, semi=12),
      sub(-12, "-1"), filt(6000, 0.0), amp(0.003, 0.1, 1.0, 0.06), chorus(rate=1.2, depth=0.3, mix=0.35),
      KEYS)

sound("keys_organ_rotary.xml", "rotary organ", "keys", ["organ", "rotary", "rock", "overdrive"],
      "A rock organ through a spinning speaker: square-ish drawbars, an overdriven tube stage and a fast phaser/LFO swirl.",
      ["Raise SPEED to throw the rotor from slow to fast.",
       "Push GROWL for a screaming tube overdrive."],
      [("SPEED", [("modfx rate", 0.5), ("lfo1 rate", 0.3)]),
       ("GROWL", [("drive", 0.35)]),
       ("BASS", [("sub level", 0.3)]),
       ("BRIGHT", [("cutoff", 0.3)])],
      [VEL, ("lfo 1", "bidir", [("output", -0.05), ("cutoff", 0.06)])],
      osc1("square", 0.35, d=8.0, s=1.0), osc2("sinepulse", 0.5, level=-9, semi=19), sub(-14, "-1"),
      filt(3500, 0.0), amp(0.003, 0.1, 1.0, 0.08), drive(8, "soft", mix=0.8), lfo(1.2, 0.8),
      chorus("phaser", rate=1.3, depth=0.6, feedback=0.2, mix=0.4), KEYS)

sound("keys_vibraphone.xml", "vibraphone", "keys", ["vibraphone", "jazz", "mallet", "tremolo"],
      "A jazz vibraphone: soft metallic bars with a motor tremolo and a long, glowing release.",
      ["Raise MOTOR for a faster tremolo.",
       "Turn MALLET up for harder, brighter strikes."],
      [("MOTOR", [("lfo1 rate", 0.2), ("lfo1 depth", 0.3)]),
       ("MALLET", [("osc1 dcw", 0.3), ("osc2 level", 0.2)]),
       ("DECAY", [("amp dec", 0.4), ("amp rel", 0.3)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL, ("lfo 1", "up", [("output", -0.15)])],
      osc1("restriangle", 0.25, d=0.15, s=0.0), osc2("halfsine", 0.3, d=0.1, s=0.0, level=-16, semi=36),
      filt(7000, 0.0), amp(0.002, 2.5, 0.0, 1.0, curve="exp"), lfo(5.0, 0.5), reverb(0.22, 0.55), KEYS)

# ---------------------------------------------------------------------------------------------
# PAD
# ---------------------------------------------------------------------------------------------
PAD = poly("8", "2", 12, 0.45, 0.8)

sound("pad_celestial.xml", "celestial", "pad", ["ethereal", "airy", "shimmer", "ambient"],
      "An airy, heavenly pad: sine-pulses a fifth and an octave apart drifting wide across the stereo field with a long reverb.",
      ["Raise AIR for breathy, high shimmer.",
       "Turn BLOOM up to let the pad swell more slowly."],
      [("AIR", [("noise level", 0.35), ("cutoff", 0.2)]),
       ("BLOOM", [("amp atk", 0.5), ("osc1 dcw atk", 0.5)]),
       ("MOTION", [("drift", 0.5), ("lfo1 depth", 0.3)]),
       ("BRIGHT", [("osc1 dcw", 0.3), ("osc2 dcw", 0.3)])],
      [VEL, ("lfo 1", "bidir", [("cutoff", 0.05)])],
      osc1("sinepulse", 0.3, a=1.2, d=2.0, s=0.3), osc2("restriangle", 0.25, a=1.5, level=-9, semi=19),
      noise(-50, "pink", 0.0, 3000), filt(5000, 0.1), amp(0.8, 1.0, 0.9, 2.0), lfo(0.2, 0.5),
      reverb(0.38, 0.75, 0.3, 30), PAD)

sound("pad_dark.xml", "dark", "pad", ["dark", "cinematic", "brooding", "low"],
      "A brooding low pad: detuned saws muffled by a low ladder with a slow swell and brown-noise rumble.",
      ["Raise LIGHT to slowly let the brightness in.",
       "Turn RUMBLE up for more sub-bass weight under the chord."],
      [("LIGHT", [("cutoff", 0.35)]),
       ("RUMBLE", [("sub level", 0.3), ("noise level", 0.25)]),
       ("MOTION", [("lfo1 depth", 0.4)]),
       ("SWELL", [("amp atk", 0.4)])],
      [VEL, ("lfo 1", "bidir", [("cutoff", 0.1)])],
      osc1("saw", 0.8, a=1.0, d=2.0, s=0.7), osc2("saw", 0.8, a=1.0, level=-3, detune=-10), sub(-20),
      noise(-45, "brown"), filt(450, 0.2), amp(0.6, 1.0, 1.0, 1.8), lfo(0.15, 0.5), reverb(0.3, 0.7), PAD)

sound("pad_formant.xml", "formant pad", "pad", ["formant", "vowel", "choral", "evolving"],
      "A slowly vowelling pad: resonant waves through the phase filter with the LFO drifting between formants.",
      ["Raise VOWEL to move the formant centre.",
       "Turn SPEED up for a faster talking motion."],
      [("VOWEL", [("cutoff", 0.3), ("phase notch", -0.4)]),
       ("SPEED", [("lfo1 rate", 0.3)]),
       ("DEPTH", [("lfo1 depth", 0.4)]),
       ("GRIT", [("drive", 0.35)])],
      [VEL, ("lfo 1", "bidir", [("cutoff", 0.2)])],
      osc1("restrapezoid", 0.5, a=0.6, d=2.0, s=0.6), osc2("respulse", 0.5, level=-6, detune=8),
      filt(900, 0.5, 0, model="phase"), amp(0.5, 1.0, 1.0, 1.5), lfo(0.3, 0.6), reverb(0.3, 0.65), PAD,
      phaseMix=0.8, phaseStereo=0.15)

sound("pad_hollow.xml", "hollow", "pad", ["hollow", "square", "soft", "woody"],
      "A hollow, woody pad: soft squares an octave apart with a gentle notch carving the middle.",
      ["Raise HOLLOW to deepen the notch.",
       "Turn WARMTH up for a fuller low-mid."],
      [("HOLLOW", [("eq notch hz", 0.2), ("osc1 dcw", 0.3)]),
       ("WARMTH", [("sub level", 0.25), ("cutoff", -0.1)]),
       ("MOTION", [("lfo1 depth", 0.7)]),
       ("SWELL", [("amp atk", 0.4)])],
      [VEL, ("lfo 1", "bidir", [("osc1 pw", 0.3), ("cutoff", 0.15)])],
      osc1("square", 0.45, a=0.8, d=2.0, s=0.5), osc2("square", 0.35, level=-10, semi=12, detune=5), sub(-30),
      filt(2200, 0.1), amp(0.4, 1.0, 1.0, 1.4), eq(0, 900, 0.6), lfo(0.4, 0.4), reverb(0.25, 0.6), PAD)

sound("pad_motion.xml", "motion", "pad", ["motion", "rhythmic", "evolving", "lfo"],
      "A pad that never sits still: a rounded LFO swells the filter and DCW in a soft pulsing rhythm.",
      ["Raise RATE to speed up the pulsing.",
       "Turn DEPTH down for a steady pad, up for a choppy gate."],
      [("RATE", [("lfo1 rate", 0.3)]),
       ("DEPTH", [("lfo1 depth", 0.4)]),
       ("BRIGHT", [("cutoff", 0.3)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL, ("lfo 1", "up", [("cutoff", 0.4), ("osc1 dcw", 0.4)])],
      osc1("ressaw", 0.3, a=0.5, d=2.0, s=0.5), osc2("saw", 0.6, level=-6, detune=10),
      filt(600, 0.3), amp(0.3, 1.0, 1.0, 1.2), lfo(4.0, 0.6, "sine"), delay(250, 0.3, 0.2),
      reverb(0.2, 0.6), PAD)

sound("pad_pwm_string.xml", "pwm strings", "pad", ["pwm", "strings", "vintage", "warm"],
      "Vintage string-machine pad: two pulse-width-modulated waves drifting against each other through a chorus ensemble.",
      ["Raise ENSEMBLE for a thicker chorus.",
       "Turn SHIMMER up for faster width modulation."],
      [("ENSEMBLE", [("modfx depth", 0.5), ("drift", 0.3)]),
       ("SHIMMER", [("lfo1 rate", 0.3)]),
       ("BRIGHT", [("cutoff", 0.3)]),
       ("SWELL", [("amp atk", 0.4)])],
      [VEL, ("lfo 1", "bidir", [("osc1 pw", 0.6), ("osc2 pw", -0.6)])],
      osc1("pwm", 0.8, a=0.3, d=2.0, s=0.8), osc2("pwm", 0.8, level=-3, detune=7, pw=0.4),
      filt(3200, 0.1), amp(0.35, 1.0, 1.0, 1.0), lfo(0.7, 0.7, "tri"), chorus(rate=0.5, depth=0.6, mix=0.45),
      reverb(0.2, 0.55), PAD)

sound("pad_shimmer.xml", "shimmer", "pad", ["shimmer", "bright", "ambient", "octave"],
      "A glistening pad: an octave-up restriangle over a soft saw, bathed in flanged chorus and a big, bright reverb.",
      ["Raise SHIMMER to push the octave layer forward.",
       "Turn SPARKLE up for a flanged, glassy top."],
      [("SHIMMER", [("osc2 level", 0.2)]),
       ("SPARKLE", [("modfx depth", 0.5), ("noise level", 0.3)]),
       ("TONE", [("cutoff", 0.25)]),
       ("SWELL", [("amp atk", 0.4)])],
      [VEL, ("lfo 1", "bidir", [("osc2 dcw", 0.2)])],
      osc1("saw", 0.4, a=0.6, d=2.0, s=0.4), osc2("restriangle", 0.4, a=1.0, level=-10, semi=12),
      noise(-60, "white", 0.5, 5000), filt(7000, 0.1), amp(0.6, 1.0, 1.0, 2.0), lfo(0.3, 0.5),
      chorus("flanger", rate=0.2, depth=0.4, feedback=0.3, mix=0.3), reverb(0.28, 0.75, 0.2, 40), PAD)

sound("pad_halvane_honk.xml", "halvane honk", "pad", ["honk", "nasal", "brassy", "character"],
      "A nasal, reedy pad with a honking formant: two pulses a fifth apart filtered through a resonant band, part accordion, part goose.",
      ["Raise HONK to push the nasal formant.",
       "Turn BREATH up for a wheezing, bellows-like air."],
      [("HONK", [("resonance", 0.25), ("cutoff", 0.15)]),
       ("BREATH", [("noise level", 0.4)]),
       ("WOBBLE", [("lfo1 depth", 0.5)]),
       ("RING", [("osc2 level", 0.15)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.003)])],
      osc1("pulse", 0.7, a=0.2, d=2.0, s=0.7, pw=0.25), osc2("respulse", 0.5, level=-10, semi=7),
      noise(-50, "pink"), filt(1100, 0.55, 6, a=0.2, model="state"), amp(0.25, 1.0, 1.0, 0.9),
      lfo(4.5, 0.0), reverb(0.18, 0.55), poly("8"))

sound("pad_string.xml", "string pad", "pad", ["strings", "lush", "ensemble", "warm"],
      "A lush string pad: gently detuned saws softened by the ladder, with a slow bow and a warm chorus.",
      ["Raise BOW for a slower, more expressive swell.",
       "Turn BRIGHT up for the high strings."],
      [("BOW", [("amp atk", 0.4), ("filter atk", 0.4)]),
       ("BRIGHT", [("cutoff", 0.3)]),
       ("ENSEMBLE", [("modfx depth", 0.5), ("drift", 0.3)]),
       ("VIBRATO", [("lfo1 depth", 0.5)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.002)])],
      osc1("saw", 0.7, a=0.5, d=2.0, s=0.6), osc2("saw", 0.7, a=0.5, level=-3, detune=8),
      filt(2000, 0.1, 8, a=0.6, d=1.5, s=0.5), amp(0.5, 1.0, 1.0, 1.2), lfo(5.0, 0.2),
      chorus(rate=0.4, depth=0.5, mix=0.35), reverb(0.25, 0.6), PAD)

sound("pad_warm_analog.xml", "warm analog", "pad", ["analog", "warm", "classic", "lush", "poly"],
      "The classic warm polysynth pad: two drifting saws detuned wide across the stereo field, a soft ladder that breathes with the filter envelope and a lush chorus and hall.",
      ["Raise WARMTH for a fatter, rounder low-mid.",
       "Turn AGE up to let the oscillators drift like an old analog poly."],
      [("WARMTH", [("sub level", 0.25), ("drive", 0.2), ("cutoff", -0.1)]),
       ("AGE", [("drift", 0.6), ("osc2 detune", 0.1)]),
       ("BRIGHT", [("cutoff", 0.3), ("filter env", 0.2)]),
       ("SWELL", [("amp atk", 0.4), ("filter atk", 0.4)])],
      [VEL, ("lfo 1", "bidir", [("cutoff", 0.06)])],
      osc1("saw", 0.75, a=0.4, d=2.0, s=0.6), osc2("saw", 0.75, a=0.4, level=-2, detune=-9), sub(-28),
      filt(1400, 0.15, 10, a=0.6, d=1.5, s=0.5, r=1.5), amp(0.35, 1.0, 1.0, 1.5), drive(2, "soft"),
      lfo(0.35, 0.5, "tri"), chorus(rate=0.45, depth=0.45, mix=0.35), reverb(0.28, 0.65),
      poly("8", width=0.8), oscDrift=0.25, flagship=True)

# ---------------------------------------------------------------------------------------------
# BRASS & WINDS
# ---------------------------------------------------------------------------------------------
BRASS = poly("8")

sound("brass_french_horn.xml", "french horn", "brass_winds", ["horn", "orchestral", "mellow", "brass"],
      "A mellow French horn: a rounded saw whose DCW swells with the breath, soft low-pass and a hall.",
      ["Raise BLAT for a brassier, more forceful attack.",
       "Turn MELLOW up to cover the bell with a hand."],
      [("BLAT", [("filter env", 0.3), ("osc1 dcw", 0.2)]),
       ("MELLOW", [("cutoff", -0.25)]),
       ("SWELL", [("amp atk", 0.4), ("osc1 dcw atk", 0.4)]),
       ("VIBRATO", [("lfo1 depth", 0.5)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.002)])],
      osc1("saw", 0.5, a=0.12, d=0.6, s=0.4), osc2("halfsine", 0.3, level=-10, semi=-12),
      filt(1100, 0.1, 10, a=0.1, d=0.6, s=0.4), amp(0.08, 0.5, 0.9, 0.35), lfo(4.8, 0.0),
      reverb(0.25, 0.6), BRASS)

sound("brass_section.xml", "brass section", "brass_winds", ["brass", "section", "stab", "punchy"],
      "A punchy synth-brass section: stacked saws with the filter envelope blatting open on every chord, for stabs and swells.",
      ["Raise BLAT and play short chords for classic brass stabs.",
       "Turn SWELL up for slow, fanfare-style crescendos."],
      [("BLAT", [("filter env", 0.5), ("resonance", 0.2)]),
       ("SWELL", [("filter atk", 0.5), ("amp atk", 0.4)]),
       ("WIDTH", [("osc2 detune", 0.15), ("drift", 0.3)]),
       ("BRIGHT", [("cutoff", 0.5)])],
      [VEL, ("velocity", "up", [("filter env", 0.25)])],
      osc1("saw", 0.9, d=1.0, s=0.9), osc2("saw", 0.9, level=-2, detune=11),
      filt(700, 0.15, 22, a=0.04, d=0.4, s=0.4), amp(0.02, 0.4, 0.9, 0.25), chorus(depth=0.3, mix=0.2),
      reverb(0.18, 0.5), poly("8", "2", 10, 0.45, 0.6))

sound("brass_trombone.xml", "trombone", "brass_winds", ["trombone", "brass", "slide", "low"],
      "A monophonic trombone with a real slide: a buzzy resonant saw that glides between notes and bites on the attack.",
      ["Play legato with SLIDE up for trombone glissandi.",
       "Raise BUZZ for the brassy rasp of a loud section."],
      [("SLIDE", [("glide time", 0.2)]),
       ("BUZZ", [("drive", 0.35), ("resonance", 0.2)]),
       ("MUTE", [("cutoff", -0.25), ("eq notch hz", 0.2)]),
       ("VIBRATO", [("lfo1 depth", 0.5)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.003)])],
      osc1("ressaw", 0.5, a=0.05, d=0.4, s=0.5), osc2("saw", 0.5, level=-9, detune=4),
      filt(900, 0.2, 14, a=0.05, d=0.4, s=0.4), amp(0.04, 0.4, 0.9, 0.25), drive(4, "soft"), lfo(4.5, 0.0),
      reverb(0.18, 0.5), poly("mono"), legato=1, glideTime=0.06)

sound("brass_trumpet.xml", "trumpet", "brass_winds", ["trumpet", "brass", "bright", "lead"],
      "A bright, monophonic solo trumpet: a pulse with a fast brassy filter attack and a hint of pitch scoop; vibrato waits on a macro.",
      ["Raise SCOOP for a jazzy pitch bend into each note.",
       "Turn BRIGHT up for a piercing lead trumpet."],
      [("SCOOP", [("pitch", -0.02)]),
       ("BRIGHT", [("cutoff", 0.3), ("filter env", 0.2)]),
       ("VIBRATO", [("lfo1 depth", 0.5)]),
       ("MUTE", [("eq notch hz", 0.25), ("resonance", 0.3)])],
      [VEL, ("filter env", "down", [("pitch", 0.008)]), ("lfo 1", "bidir", [("pitch", 0.003)])],
      osc1("pulse", 0.8, a=0.03, d=0.5, s=0.6, pw=0.3), osc2("saw", 0.6, level=-10, detune=3),
      filt(1400, 0.2, 18, a=0.03, d=0.3, s=0.5), amp(0.03, 0.4, 0.9, 0.2), lfo(5.2, 0.0),
      reverb(0.18, 0.5), poly("mono"), legato=1, glideTime=0.02)

sound("wind_clarinet.xml", "clarinet", "brass_winds", ["clarinet", "woodwind", "reed", "hollow"],
      "A woody, monophonic clarinet: an odd-harmonic square with a little reed breath and a soft, key-tracked low-pass.",
      ["Raise REED for a brighter, edgier tone.",
       "Turn BREATH up for more air in the sound."],
      [("REED", [("osc1 dcw", 0.3), ("cutoff", 0.2)]),
       ("BREATH", [("noise level", 0.4)]),
       ("VIBRATO", [("lfo1 depth", 0.5)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL, ("key", "up", [("cutoff", 0.3)]), ("lfo 1", "bidir", [("pitch", 0.002)])],
      osc1("square", 0.45, a=0.05, d=1.0, s=0.45), noise(-45, "pink", 0.0, 1000),
      filt(1300, 0.1, 6, a=0.05, d=0.5, s=0.5), amp(0.04, 0.3, 0.95, 0.12), lfo(5.0, 0.0),
      reverb(0.15, 0.5), poly("mono"), legato=1)

sound("wind_flute.xml", "flute", "brass_winds", ["flute", "breathy", "woodwind", "soft"],
      "A breathy, monophonic concert flute: a near-sine tone with chiff on the attack, breath noise and gentle vibrato.",
      ["Raise CHIFF for a sharper tongued attack.",
       "Turn BREATH up for a pan-pipe air."],
      [("CHIFF", [("noise level", 0.3), ("filter env", 0.3)]),
       ("BREATH", [("noise level", 0.45)]),
       ("VIBRATO", [("lfo1 depth", 0.6)]),
       ("TONE", [("osc1 dcw", 0.3)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.003)]), ("amp env", "down", [("noise level", 0.2)])],
      osc1("halfsine", 0.15, a=0.08, d=1.0, s=0.1), noise(-38, "white", 0.6, 2000),
      filt(3500, 0.0, 8, a=0.01, d=0.15, s=0.0), amp(0.06, 0.3, 0.95, 0.15), lfo(5.0, 0.35),
      reverb(0.2, 0.55), poly("mono"), legato=1)

sound("wind_oboe.xml", "oboe", "brass_winds", ["oboe", "reed", "nasal", "woodwind"],
      "A nasal, reedy, monophonic oboe: a narrow pulse with a resonant formant hump from the state-variable filter.",
      ["Raise NASAL for a sharper double-reed buzz.",
       "Turn VIBRATO up for an expressive solo."],
      [("NASAL", [("resonance", 0.3), ("osc1 pw", -0.15)]),
       ("VIBRATO", [("lfo1 depth", 0.6)]),
       ("BREATH", [("noise level", 0.4)]),
       ("TONE", [("cutoff", 0.25)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.003)])],
      osc1("pulse", 0.75, a=0.04, d=1.0, s=0.75, pw=0.18), noise(-55, "pink"),
      filt(1600, 0.45, 4, a=0.04, model="state"), amp(0.04, 0.3, 0.95, 0.12), lfo(5.5, 0.0),
      reverb(0.15, 0.5), poly("mono"), legato=1)

sound("wind_shakuhachi.xml", "shakuhachi", "brass_winds", ["shakuhachi", "bamboo", "breathy", "asian"],
      "An airy, monophonic bamboo flute with a breathy, overblown attack and a slow bend into pitch.",
      ["Raise BREATH for the rough, windy attack of a master player.",
       "Turn BEND up for a deeper scoop into each note."],
      [("BREATH", [("noise level", 0.4), ("noise hpf", -0.3)]),
       ("BEND", [("pitch", -0.03)]),
       ("VIBRATO", [("lfo1 depth", 0.6)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL, ("filter env", "down", [("pitch", 0.01)]), ("lfo 1", "bidir", [("pitch", 0.004)])],
      osc1("sinepulse", 0.1, a=0.1, d=1.0, s=0.1), noise(-32, "white", 0.7, 1200),
      filt(2800, 0.2, 6, a=0.2, d=0.3, s=0.0, model="state"), amp(0.09, 0.4, 0.9, 0.3), lfo(4.2, 0.0),
      reverb(0.28, 0.65), poly("mono"), legato=1)

# ---------------------------------------------------------------------------------------------
# STRINGS
# ---------------------------------------------------------------------------------------------
STR = poly("8", "2", 10, 0.45, 0.6)

sound("strings_chamber.xml", "chamber", "strings", ["chamber", "intimate", "ensemble", "acoustic"],
      "A small chamber ensemble: a few detuned saws with a gentle bow, modest vibrato and a wooden room.",
      ["Raise BOW for softer, slower entries.",
       "Turn ROSIN up for more bow noise and bite."],
      [("BOW", [("amp atk", 0.4)]),
       ("ROSIN", [("noise level", 0.35), ("resonance", 0.2)]),
       ("VIBRATO", [("lfo1 depth", 0.5)]),
       ("BRIGHT", [("cutoff", 0.3)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.003)])],
      osc1("saw", 0.65, a=0.2, d=1.0, s=0.6), osc2("saw", 0.65, level=-4, detune=6),
      noise(-55, "pink", 0.0, 2000), filt(2600, 0.15, 6, a=0.2, d=0.8, s=0.5), amp(0.18, 0.5, 0.95, 0.5),
      lfo(5.2, 0.25), reverb(0.2, 0.5), STR)

sound("strings_col_legno.xml", "col legno", "strings", ["col legno", "percussive", "wooden", "tapped"],
      "Strings struck with the wood of the bow: a short, clicky attack with a pitched, woody ring.",
      ["Raise WOOD for a harder, clickier strike.",
       "Turn RING up to let the strings sing after the tap."],
      [("WOOD", [("noise level", 0.3), ("filter env", 0.3)]),
       ("RING", [("amp dec", 0.5)]),
       ("TONE", [("cutoff", 0.3)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL],
      osc1("restriangle", 0.5, d=0.08, s=0.0), osc2("saw", 0.5, d=0.1, s=0.0, level=-10, detune=5),
      noise(-30, "white", 0.0, 2500), filt(1800, 0.3, 16, d=0.06, s=0.0), amp(0.001, 0.3, 0.0, 0.2, curve="exp"),
      reverb(0.22, 0.5), poly("8"))

sound("strings_pad.xml", "soft strings", "strings", ["strings", "pad", "soft", "sustained"],
      "Soft sustained strings for beds: a slow bow, velvet filter and wide ensemble chorus.",
      ["Raise SWELL for a slower crescendo.",
       "Turn AIR up for a silky, high-string sheen."],
      [("SWELL", [("amp atk", 0.4), ("filter atk", 0.4)]),
       ("AIR", [("cutoff", 0.25), ("noise level", 0.3)]),
       ("ENSEMBLE", [("modfx depth", 0.5)]),
       ("VIBRATO", [("lfo1 depth", 0.5)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.002)])],
      osc1("saw", 0.55, a=0.6, d=2.0, s=0.5), osc2("pwm", 0.6, level=-5, detune=-7, pw=0.4),
      filt(1600, 0.1, 6, a=0.8, d=1.5, s=0.5), amp(0.7, 1.0, 1.0, 1.3), lfo(4.8, 0.15),
      chorus(rate=0.35, depth=0.55, mix=0.4), reverb(0.28, 0.65), STR)

sound("strings_pizzicato.xml", "pizzicato", "strings", ["pizzicato", "plucked", "short", "orchestral"],
      "Plucked orchestral strings: a round, resonant pluck with a fast filter snap and a small hall.",
      ["Raise SNAP for a harder, Bartók-style pluck.",
       "Turn RING up for longer, guitar-like notes."],
      [("SNAP", [("filter env", 0.3), ("resonance", 0.2)]),
       ("RING", [("amp dec", 0.5)]),
       ("TONE", [("cutoff", 0.3)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL, ("velocity", "up", [("filter env", 0.3)])],
      osc1("ressaw", 0.5, d=0.12, s=0.0), osc2("halfsine", 0.3, level=-8, semi=12),
      filt(900, 0.25, 20, d=0.1, s=0.0), amp(0.001, 0.45, 0.0, 0.25, curve="exp"), reverb(0.25, 0.55),
      poly("8"))

sound("strings_section.xml", "string section", "strings", ["strings", "section", "orchestral", "full"],
      "A full string section: doubled, detuned saws with bow noise and vibrato, spread wide across the stage.",
      ["Raise BITE for a marcato, accented bowing.",
       "Turn VIBRATO up for a romantic, singing section."],
      [("BITE", [("filter env", 0.3), ("noise level", 0.3)]),
       ("VIBRATO", [("lfo1 depth", 0.5)]),
       ("BRIGHT", [("cutoff", 0.3)]),
       ("BOW", [("amp atk", 0.4)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.003)])],
      osc1("saw", 0.75, a=0.15, d=1.0, s=0.7), osc2("saw", 0.75, level=-3, detune=10),
      noise(-50, "pink", 0.0, 3000), filt(2200, 0.1, 8, a=0.2, d=0.6, s=0.5), amp(0.25, 0.5, 1.0, 0.6),
      lfo(5.0, 0.25), chorus(rate=0.3, depth=0.4, mix=0.3), reverb(0.25, 0.6), poly("8", "2", 14, 0.45, 0.9))

sound("strings_solo_cello.xml", "solo cello", "strings", ["cello", "solo", "expressive", "low"],
      "A rich, monophonic solo cello: a resonant saw with a woody body formant, bow scratch and slow, wide vibrato.",
      ["Raise BODY for a deeper, woodier resonance.",
       "Turn VIBRATO up on long notes."],
      [("BODY", [("resonance", 0.25), ("sub level", 0.2)]),
       ("VIBRATO", [("lfo1 depth", 0.6)]),
       ("SCRATCH", [("noise level", 0.8), ("resonance", 0.15)]),
       ("BRIGHT", [("cutoff", 0.25)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.004)])],
      osc1("ressaw", 0.55, a=0.12, d=1.0, s=0.55), noise(-38, "pink", 0.0, 1500), sub(-40),
      filt(1100, 0.35, 6, a=0.12, model="state"), amp(0.12, 0.5, 0.95, 0.4), lfo(4.6, 0.3),
      reverb(0.22, 0.6), poly("mono"), legato=1, glideTime=0.03)

sound("strings_solo_violin.xml", "solo violin", "strings", ["violin", "solo", "expressive", "bright"],
      "A singing, monophonic solo violin: a bright bowed saw with a nasal body, a warm vibrato and subtle portamento.",
      ["Raise VIBRATO for a romantic, wide vibrato.",
       "Turn BOW up to soften and slow the attack."],
      [("VIBRATO", [("lfo1 depth", 0.6)]),
       ("BOW", [("amp atk", 0.4)]),
       ("NASAL", [("resonance", 0.25), ("eq notch hz", 0.2)]),
       ("BRIGHT", [("cutoff", 0.25)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.004)])],
      osc1("saw", 0.65, a=0.1, d=1.0, s=0.65), osc2("pulse", 0.5, level=-14, pw=0.2, detune=4),
      noise(-55, "white", 0.0, 3000), filt(3000, 0.3, 6, a=0.1, model="state"), amp(0.1, 0.5, 0.95, 0.35),
      lfo(5.8, 0.35), reverb(0.22, 0.6), poly("mono"), legato=1, glideTime=0.04)

sound("strings_tremolo.xml", "tremolo", "strings", ["tremolo", "tension", "cinematic", "strings"],
      "Tense, shivering strings: a fast amplitude tremolo over a bowed ensemble, for suspense cues.",
      ["Raise SPEED for a more frantic tremolo.",
       "Turn DEPTH down for a calmer, sustained bow."],
      [("SPEED", [("lfo1 rate", 0.3)]),
       ("DEPTH", [("lfo1 depth", 0.4)]),
       ("BRIGHT", [("cutoff", 0.3)]),
       ("SWELL", [("amp atk", 0.4)])],
      [VEL, ("lfo 1", "up", [("output", -0.35)])],
      osc1("saw", 0.7, a=0.1, d=1.0, s=0.7), osc2("saw", 0.7, level=-3, detune=9),
      filt(2400, 0.1), amp(0.15, 0.5, 1.0, 0.5), lfo(11.0, 0.5, "tri"), reverb(0.25, 0.6), STR)

# ---------------------------------------------------------------------------------------------
# BELLS & METALLIC
# ---------------------------------------------------------------------------------------------
BELL = poly("8")

sound("bells_church.xml", "church bell", "bells", ["church", "bell", "big", "tolling"],
      "A big tolling church bell: an inharmonic ring-modulated strike with a hum note below and a long, dark decay.",
      ["Play low notes with STRIKE up for a heavier clapper.",
       "Turn HUM up to bring out the low hum tone."],
      [("STRIKE", [("osc2 dcw", 0.4), ("noise level", 0.3)]),
       ("HUM", [("sub level", 0.3)]),
       ("DECAY", [("amp dec", 0.4), ("amp rel", 0.3)]),
       ("TONE", [("cutoff", 0.25)])],
      [VEL],
      osc1("sinepulse", 0.3, d=0.8, s=0.1), osc2("restriangle", 0.6, d=0.5, s=0.1, level=-2, semi=14, detune=20),
      sub(-6, "-1"), noise(-50, "white", 0.0, 4000), filt(4500, 0.0), amp(0.001, 3.0, 0.0, 2.0, curve="exp"),
      reverb(0.3, 0.7), BELL, mode="ring")

sound("bells_gamelan.xml", "gamelan", "bells", ["gamelan", "metallophone", "shimmer", "ethnic"],
      "A shimmering gamelan metallophone: two bars tuned a few cents apart so every note beats, with a bright inharmonic ring.",
      ["Raise OMBAK to speed up the beating between the paired bars.",
       "Turn HAMMER up for harder, brighter strikes."],
      [("OMBAK", [("osc2 detune", 0.15), ("osc2 detune hz", 0.1)]),
       ("HAMMER", [("osc1 dcw", 0.35), ("osc2 dcw", 0.35)]),
       ("DECAY", [("amp dec", 0.4)]),
       ("RING", [("osc2 level", 0.2)])],
      [VEL, ("velocity", "up", [("osc1 dcw", 0.2)])],
      osc1("restrapezoid", 0.35, d=0.3, s=0.05), osc2("restriangle", 0.4, d=0.4, s=0.0, level=-4, detune=14),
      filt(6000, 0.0), amp(0.001, 2.2, 0.0, 1.2, curve="exp"), reverb(0.25, 0.6), poly("8", width=0.6),
      flagship=True)

# The strike partial sits an octave above the bar's tone, the highest the oscillators reach over a
# sine-pulse two octaves up, so a hard strike that raises it brightens the bar.
sound("bells_glockenspiel.xml", "glockenspiel", "bells", ["glockenspiel", "bright", "orchestral", "sparkle"],
      "A crisp orchestral glockenspiel: high sine-pulse bars two octaves up with a glassy strike.",
      ["Raise STRIKE for brass mallets.",
       "Turn DECAY up to let the bars ring out."],
      [("STRIKE", [("osc1 dcw", 0.4)]),
       ("DECAY", [("amp dec", 0.4)]),
       ("TONE", [("cutoff", 0.25)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL],
      osc1("sinepulse", 0.3, d=0.05, s=0.0, semi=24), osc2("halfsine", 0.2, level=-12, semi=48, detune=-20),
      filt(5000, 0.0), amp(0.001, 1.6, 0.0, 0.8, curve="exp"), reverb(0.22, 0.55), BELL)

sound("bells_metal_pad.xml", "metal pad", "bells", ["metallic", "pad", "ring mod", "cold"],
      "A cold, metallic pad: ring-modulated waves a tritone apart, slowly swept through a flanger.",
      ["Raise CLANG to make the ring modulation harsher.",
       "Turn SWEEP up for a faster flanger sweep."],
      [("CLANG", [("osc2 dcw", 0.4), ("osc1 dcw", 0.3)]),
       ("SWEEP", [("modfx rate", 0.4)]),
       ("TONE", [("cutoff", 0.25)]),
       ("SWELL", [("amp atk", 0.4)])],
      [VEL, ("lfo 1", "bidir", [("osc2 dcw", 0.2)])],
      osc1("sinepulse", 0.4, a=0.6, d=2.0, s=0.5), osc2("restriangle", 0.3, level=0, semi=6),
      filt(4000, 0.1), amp(0.6, 1.0, 1.0, 1.5), lfo(0.2, 0.5),
      chorus("flanger", rate=0.15, depth=0.5, feedback=0.5, mix=0.35), reverb(0.3, 0.65), poly("8", width=0.7),
      mode="ring")

sound("bells_metallic_hit.xml", "metallic hit", "bells", ["hit", "metal", "impact", "clang"],
      "A short clanging metal hit: ring modulation, folded drive and a burst of noise, like striking a steel plate.",
      ["Raise CLANG for a harsher, fold-driven strike.",
       "Turn SIZE up to make the plate ring longer."],
      [("CLANG", [("drive", 0.35)]),
       ("SIZE", [("amp dec", 0.5)]),
       ("NOISE", [("noise level", 0.6), ("noise hpf", -0.25)]),
       ("TONE", [("cutoff", 0.25)])],
      [VEL],
      osc1("respulse", 0.7, d=0.2, s=0.0), osc2("ressaw", 0.7, d=0.3, s=0.0, level=0, semi=11, detune=30),
      noise(-30, "white", 0.0, 3000), filt(5000, 0.1), amp(0.001, 0.7, 0.0, 0.4, curve="exp"),
      drive(6, "fold", mix=0.5), reverb(0.2, 0.5), poly("8"), mode="ring")

# The bowl's upper partial sits a twelfth above its sine-pulse tone (which sounds an octave above
# its semitone setting), so a hard strike that raises it brightens the ring.
sound("bells_singing_bowl.xml", "singing bowl", "bells", ["singing bowl", "meditation", "drone", "beating"],
      "A Tibetan singing bowl: slowly beating pure partials with a soft strike and a very long, warm ring.",
      ["Raise BEAT to change the speed of the wobble between partials.",
       "Turn RUB up for the sustained rubbed-rim tone."],
      [("BEAT", [("osc2 detune hz", 0.1)]),
       ("RUB", [("amp sus", 0.4)]),
       ("STRIKE", [("osc1 dcw", 0.3), ("noise level", 0.3)]),
       ("PARTIAL", [("osc2 level", 0.2)])],
      [VEL],
      osc1("sinepulse", 0.1, d=0.4, s=0.0), osc2("halfsine", 0.15, level=-10, semi=31, detune=0),
      noise(-60, "pink"), filt(5000, 0.0), amp(0.005, 3.5, 0.0, 2.0, curve="exp"), reverb(0.28, 0.6),
      poly("8", width=0.5), detuneMode="hz", osc2DetuneHz=1.5)

sound("bells_steel_drum.xml", "steel drum", "bells", ["steel drum", "pan", "caribbean", "tropical"],
      "A Caribbean steel pan: a bright, slightly detuned ring with the characteristic wobble of a hammered note.",
      ["Raise PAN for more of the tuned overtone.",
       "Turn DECAY up for a longer ring."],
      [("PAN", [("osc2 level", 0.2), ("osc2 dcw", 0.3)]),
       ("DECAY", [("amp dec", 0.4)]),
       ("TONE", [("cutoff", 0.25)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL, ("filter env", "up", [("pitch", 0.01)])],
      osc1("restriangle", 0.3, d=0.2, s=0.1), osc2("sinepulse", 0.4, d=0.2, s=0.0, level=-8, semi=12, detune=8),
      filt(4000, 0.2, 6, d=0.1, s=0.0), amp(0.001, 0.9, 0.0, 0.4, curve="exp"), reverb(0.2, 0.5), BELL)

sound("bells_tubular.xml", "tubular", "bells", ["tubular", "chimes", "orchestral", "bright"],
      "Orchestral tubular bells: a bright metallic strike with a long, clear ring and inharmonic upper partials.",
      ["Raise STRIKE for a harder hammer.",
       "Turn DAMP up for shorter, choked notes."],
      [("STRIKE", [("osc2 dcw", 0.35), ("filter env", 0.2)]),
       ("DAMP", [("amp dec", -0.4), ("amp rel", -0.4)]),
       ("TONE", [("cutoff", 0.25)]),
       ("SHIMMER", [("modfx depth", 0.5)])],
      [VEL],
      osc1("sinepulse", 0.25, d=0.5, s=0.1), osc2("restriangle", 0.4, d=0.3, s=0.0, level=-10, semi=17, detune=15),
      filt(5500, 0.0, 6, d=0.3, s=0.0), amp(0.001, 3.0, 0.0, 1.5, curve="exp"), chorus(depth=0.2, mix=0.15),
      reverb(0.28, 0.6), BELL)

# ---------------------------------------------------------------------------------------------
# PLUCKS & TRANSIENTS
# ---------------------------------------------------------------------------------------------
PLK = poly("8")

sound("plucks_banjo.xml", "banjo", "plucks", ["banjo", "twang", "bright", "country"],
      "A twangy banjo: a thin, bright pulse with a hard pick and a quick, drummy decay.",
      ["Raise TWANG for more resonant bite.",
       "Turn DECAY up for longer, ringing rolls."],
      [("TWANG", [("resonance", 0.3), ("filter env", 0.2)]),
       ("DECAY", [("amp dec", 0.5)]),
       ("TONE", [("cutoff", 0.3)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL],
      osc1("pulse", 0.9, d=0.1, s=0.1, pw=0.12), filt(1500, 0.4, 20, d=0.08, s=0.1, model="state"),
      amp(0.001, 0.35, 0.0, 0.15, curve="exp"), reverb(0.12, 0.4), PLK)

sound("plucks_dulcimer.xml", "dulcimer", "plucks", ["dulcimer", "hammered", "folk", "ringing"],
      "A hammered dulcimer: paired strings a few cents apart struck by a light hammer, with a bright shimmering ring.",
      ["Raise CHORUS to widen the paired strings.",
       "Turn HAMMER up for a harder strike."],
      [("CHORUS", [("osc2 detune", 0.1), ("modfx depth", 0.4)]),
       ("HAMMER", [("osc1 dcw", 0.3), ("filter env", 0.2)]),
       ("DECAY", [("amp dec", 0.5)]),
       ("TONE", [("cutoff", 0.25)])],
      [VEL],
      osc1("ressaw", 0.55, d=0.25, s=0.05), osc2("ressaw", 0.55, d=0.25, s=0.05, level=-2, detune=7),
      filt(3000, 0.1, 10, d=0.2, s=0.1), amp(0.001, 1.2, 0.0, 0.6, curve="exp"), chorus(depth=0.2, mix=0.15),
      reverb(0.2, 0.55), PLK)

sound("plucks_harp.xml", "harp", "plucks", ["harp", "concert", "soft", "glissando"],
      "A concert harp: round, warm plucks with a soft attack and a long, gentle bloom in the hall.",
      ["Raise BRIGHT for nylon-to-wire strings.",
       "Turn DECAY up for a sustained, pedal-down harp."],
      [("BRIGHT", [("cutoff", 0.3), ("osc1 dcw", 0.2)]),
       ("DECAY", [("amp dec", 0.5)]),
       ("PLUCK", [("filter env", 0.3)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL],
      osc1("restriangle", 0.4, d=0.3, s=0.0), osc2("halfsine", 0.2, level=-10, semi=12),
      filt(2000, 0.1, 10, d=0.3, s=0.1), amp(0.002, 1.6, 0.0, 0.8, curve="exp"), reverb(0.28, 0.65), PLK)

sound("plucks_harpsichord.xml", "plucked harpsichord", "plucks", ["harpsichord", "pluck", "nasal", "baroque"],
      "A nasal, buzzy plucked string: a thin octave pulse on the quill attack with a short decay, like a harpsichord close-miked.",
      ["Raise BUZZ for more of the octave quill.",
       "Turn DECAY up for a longer string."],
      [("BUZZ", [("osc2 level", 0.2), ("osc2 dcw", 0.3)]),
       ("DECAY", [("amp dec", 0.5)]),
       ("TONE", [("cutoff", 0.3)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL],
      osc1("respulse", 0.7, d=0.2, s=0.1, pw=0.2), osc2("pulse", 0.6, d=0.1, s=0.0, level=-12, semi=12, pw=0.1),
      filt(4000, 0.2, 10, d=0.2, s=0.0), amp(0.001, 0.8, 0.0, 0.25, curve="exp"), reverb(0.12, 0.45), PLK)

sound("plucks_koto.xml", "koto", "plucks", ["koto", "japanese", "pluck", "bend"],
      "A Japanese koto: a bright, twangy silk string with a slight pitch bend on the attack.",
      ["Raise BEND for a deeper press into the string.",
       "Turn TWANG up for a sharper pick."],
      [("BEND", [("pitch", 0.02)]),
       ("TWANG", [("resonance", 0.3), ("filter env", 0.2)]),
       ("DECAY", [("amp dec", 0.5)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL, ("filter env", "down", [("pitch", 0.006)])],
      osc1("ressaw", 0.6, d=0.2, s=0.1), filt(2200, 0.35, 16, d=0.15, s=0.05, model="state"),
      amp(0.001, 1.0, 0.0, 0.35, curve="exp"), reverb(0.22, 0.55), PLK)

sound("plucks_sitar.xml", "sitar", "plucks", ["sitar", "buzz", "indian", "drone"],
      "A buzzing sitar: the bridge buzz comes from the resonant PD wave and the phase filter's swept notch.",
      ["Raise JAWARI for more bridge buzz.",
       "Turn SWEEP up to hear the notch move through each note."],
      [("JAWARI", [("osc1 dcw", 0.3), ("resonance", 0.25)]),
       ("SWEEP", [("filter env", 0.3)]),
       ("DECAY", [("amp dec", 0.5)]),
       ("DRONE", [("sub level", 0.6)])],
      [VEL],
      osc1("respulse", 0.6, d=0.6, s=0.2, pw=0.3), osc2("ressaw", 0.5, d=0.6, s=0.2, level=-8, detune=5),
      sub(-40, "+1"), filt(1500, 0.5, 18, d=0.6, s=0.1, model="phase"), amp(0.001, 1.5, 0.0, 0.5, curve="exp"),
      reverb(0.18, 0.5), PLK, phaseMix=0.7)

sound("plucks_synth.xml", "synth pluck", "plucks", ["pluck", "synth", "edm", "short"],
      "The all-round synth pluck: detuned saws snapping through a resonant ladder with a quick ping-pong delay.",
      ["Raise DECAY for longer plucks in slower songs.",
       "Turn DARKEN up for a muted, palm-damped pluck."],
      [("DECAY", [("amp dec", 0.5), ("filter dec", 0.5)]),
       ("BRIGHT", [("cutoff", 0.3)]),
       ("RESO", [("resonance", 0.3)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL, ("velocity", "up", [("filter env", 0.2)])],
      osc1("saw", 0.85, d=0.3, s=0.2), osc2("saw", 0.85, level=-2, detune=12),
      filt(500, 0.3, 28, d=0.15, s=0.0), amp(0.001, 0.45, 0.0, 0.2, curve="exp"), delay(375, 0.3, 0.18),
      reverb(0.15, 0.5), poly("8", "2", 12, 0.45, 0.6))

sound("plucks_thumb_piano.xml", "thumb piano", "plucks", ["kalimba", "mbira", "thumb piano", "african"],
      "A kalimba-style thumb piano: soft metal tines with a woody box resonance and a quick, warm decay.",
      ["Raise TINE for a brighter, more metallic pluck.",
       "Turn BOX up for more wooden resonance."],
      [("TINE", [("osc2 level", 0.2), ("osc1 dcw", 0.3)]),
       ("BOX", [("resonance", 0.3)]),
       ("DECAY", [("amp dec", 0.5)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL],
      osc1("halfsine", 0.2, d=0.08, s=0.0), osc2("sinepulse", 0.3, d=0.05, s=0.0, level=-14, semi=28),
      filt(2500, 0.3, 8, d=0.05, s=0.0, model="state"), amp(0.001, 0.7, 0.0, 0.3, curve="exp"),
      reverb(0.18, 0.45), PLK)

# ---------------------------------------------------------------------------------------------
# FX & EVOLVING
# ---------------------------------------------------------------------------------------------
FXP = poly("8", "2", 14, 0.45, 0.8)

sound("fx_arp_texture.xml", "arp texture", "fx", ["arp", "texture", "rhythmic", "sequence"],
      "A glittering arpeggiated texture: hold a chord and the arpeggiator spins it up two octaves through a bright, echoing pluck.",
      ["Hold a chord and raise RANGE for a wider spread.",
       "Raise DECAY for a denser, cascading texture."],
      [("DECAY", [("amp dec", 0.5), ("filter dec", 0.5)]),
       ("BRIGHT", [("cutoff", 0.3), ("resonance", 0.2)]),
       ("RANGE", [("osc2 semi", 0.5)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL],
      osc1("ressaw", 0.7, d=0.15, s=0.1), osc2("square", 0.5, level=-10, semi=12),
      filt(1200, 0.35, 20, d=0.12, s=0.05), amp(0.001, 0.3, 0.0, 0.15, curve="exp"), delay(375, 0.45, 0.3),
      reverb(0.22, 0.55), poly("8", width=0.6), performMode="arp", arpMode="up-down", arpRate="1/16",
      arpOctaves=2, arpGate=0.5)

sound("fx_chaos_pad.xml", "chaos pad", "fx", ["chaos", "random", "evolving", "dark"],
      "An unstable pad full of random motion: sample-and-hold chops the filter and DCW while smooth random drifts the pitch.",
      ["Raise CHAOS for more random steps.",
       "Turn SPEED up to make the steps faster."],
      [("CHAOS", [("lfo1 depth", 0.4)]),
       ("SPEED", [("lfo1 rate", 0.3)]),
       ("DRIFT", [("drift", 0.5)]),
       ("DIRT", [("drive", 0.35), ("resonance", 0.2)])],
      [VEL, ("lfo 1", "up", [("cutoff", 0.35), ("osc1 dcw", 0.5)]), ("smooth random", "bidir", [("pitch", 0.01)])],
      osc1("ressaw", 0.4, a=0.5, s=0.5), osc2("respulse", 0.5, level=-6, semi=7, detune=12),
      filt(800, 0.45, 0, model="diode"), amp(0.4, 1.0, 1.0, 1.5), lfo(6.0, 0.6, "s&h"),
      reverb(0.3, 0.7), FXP)

sound("fx_downlifter.xml", "downlifter", "fx", ["downlifter", "transition", "sweep", "fall"],
      "A falling transition effect: the pitch drops more than an octave while the filter closes and noise washes out.",
      ["Raise FALL for a deeper pitch drop.",
       "Turn WASH up for more noise in the tail."],
      [("FALL", [("pitch", -0.25)]),
       ("WASH", [("noise level", 0.35)]),
       ("TONE", [("cutoff", 0.3)]),
       ("GRIT", [("drive", 0.35)])],
      [VEL, ("filter env", "up", [("pitch", 0.36)])],
      osc1("saw", 0.8), osc2("ressaw", 0.6, level=-6, detune=20), noise(-32, "white", 0.0, 500),
      filt(150, 0.2, 42, a=0.005, d=2.5, s=0.0, r=1.0), amp(0.005, 2.5, 0.0, 0.8),
      reverb(0.3, 0.7), poly("8", width=0.7))

sound("fx_drone.xml", "drone", "fx", ["drone", "ambient", "dark", "sustained"],
      "A deep, slowly breathing drone: resonant PD waves a fifth apart under a crawling LFO, made to sit under a whole scene.",
      ["Raise BREATH for a deeper, slower swell.",
       "Turn GRIT up for a distorted, industrial drone."],
      [("BREATH", [("lfo1 depth", 0.4)]),
       ("GRIT", [("drive", 0.35), ("mbd mid", 0.3)]),
       ("TONE", [("cutoff", 0.3)]),
       ("SUB", [("sub level", 0.3)])],
      [VEL, ("lfo 1", "bidir", [("cutoff", 0.2), ("osc1 dcw", 0.3), ("osc2 dcw", 0.3)])],
      osc1("restrapezoid", 0.4, s=0.6), osc2("ressaw", 0.4, level=-4, semi=7, detune=5), sub(-18),
      filt(700, 0.35), amp(0.8, 1.0, 1.0, 2.0), lfo(0.1, 0.7), reverb(0.32, 0.7), FXP)

sound("fx_glitch_pluck.xml", "glitch pluck", "fx", ["glitch", "bitcrush", "digital", "pluck"],
      "A broken digital pluck: sample-and-hold pitch jumps, bit crushing and a stuttering echo.",
      ["Raise CRUSH for harsher digital grit.",
       "Turn JUMP up for wilder random pitch steps."],
      [("JUMP", [("lfo1 depth", 0.4)]),
       ("CRUSH", [("drive", 0.3), ("mbd high", 0.4)]),
       ("DECAY", [("amp dec", 0.5)]),
       ("TONE", [("cutoff", 0.5)])],
      [VEL, ("lfo 1", "bidir", [("osc1 semi", 0.5)])],
      osc1("square", 0.8, d=0.1, s=0.0), osc2("respulse", 0.6, d=0.1, s=0.0, level=-8, semi=19),
      filt(3000, 0.3, 12, d=0.1, s=0.0), amp(0.001, 0.35, 0.0, 0.15, curve="exp"), lfo(12.0, 0.5, "s&h"),
      delay(125, 0.4, 0.25), poly("8"), crushEnable=1, crushBits=7, crushRateHz=9000, crushMix=0.6)

sound("fx_noise_swell.xml", "noise swell", "fx", ["noise", "swell", "riser", "air"],
      "A breathing wall of filtered noise that swells open and closes again, with a pitched whistle inside.",
      ["Raise WHISTLE for more of the pitched resonance.",
       "Turn SWELL up for a slower, longer build."],
      [("WHISTLE", [("resonance", 0.35)]),
       ("SWELL", [("filter atk", 0.5), ("amp atk", 0.4)]),
       ("TONE", [("cutoff", 0.3)]),
       ("COLOUR", [("noise hpf", 0.3)])],
      [VEL],
      osc1("saw", 0.0, level=-30), noise(-6, "white", 0.0, 60),
      filt(200, 0.5, 36, a=1.2, d=1.0, s=0.3, r=1.0, model="state"), amp(0.7, 1.0, 1.0, 1.2),
      reverb(0.3, 0.7), FXP)

sound("fx_riser.xml", "riser", "fx", ["riser", "build", "transition", "tension"],
      "A classic build-up riser: saws climbing in pitch with the filter opening over two seconds, white noise on top.",
      ["Raise CLIMB for a steeper pitch rise.",
       "Turn NOISE up for a more washed-out build."],
      [("CLIMB", [("pitch", 0.2)]),
       ("NOISE", [("noise level", 0.35)]),
       ("GRIT", [("drive", 0.35)]),
       ("TONE", [("cutoff", 0.3)])],
      [VEL, ("filter env", "up", [("pitch", 0.25)])],
      osc1("saw", 0.85), osc2("saw", 0.85, level=-3, detune=15), noise(0, "white", 0.0, 800),
      filt(150, 0.3, 44, a=2.5, d=1.0, s=1.0, r=0.6), amp(0.5, 1.0, 1.0, 0.6), reverb(0.25, 0.6), FXP)

sound("fx_scifi_sweep.xml", "sci-fi sweep", "fx", ["sci-fi", "laser", "sweep", "space"],
      "A spaceship console sweep: a resonant filter and pitch spiralling under a fast LFO, flanged into space.",
      ["Raise SPEED for a faster spiral.",
       "Turn WARP up for a deeper pitch swoop."],
      [("SPEED", [("lfo1 rate", 0.3)]),
       ("WARP", [("lfo1 depth", 0.4)]),
       ("RESO", [("resonance", 0.3)]),
       ("TONE", [("cutoff", 0.3)])],
      [VEL, ("lfo 1", "bidir", [("cutoff", 0.4), ("pitch", 0.06)])],
      osc1("respulse", 0.6), osc2("ressaw", 0.5, level=-6, semi=-12), filt(1500, 0.6, 0, model="diode"),
      amp(0.05, 1.0, 1.0, 1.0), lfo(2.5, 0.6, "tri"), chorus("flanger", rate=0.3, depth=0.6, feedback=0.5, mix=0.4),
      reverb(0.25, 0.6), poly("8", width=0.7))

sound("fx_topology_riser.xml", "topology riser", "fx", ["riser", "evolving", "morph", "cinematic", "signature"],
      "A shape-shifting riser: over three to four seconds the PD waves morph, the DCW opens and the filter climbs through a four-voice unison, so the sound changes topology as it rises.",
      ["Hold a note or a fifth (each note takes four voices) and raise MORPH to move further from saw to pulse shapes.",
       "Turn HEIGHT up for a steeper climb at the top of the build."],
      [("MORPH", [("pd morph", 0.5), ("osc2 dcw", 0.3)]),
       ("HEIGHT", [("pitch", 0.15), ("filter env", 0.25)]),
       ("SPREAD", [("osc2 detune", 0.2), ("drift", 0.4)]),
       ("GRIT", [("drive", 0.35), ("mbd high", 0.3)])],
      [VEL, ("filter env", "up", [("pitch", 0.1), ("pd morph", 0.8), ("resonance", 0.3)])],
      osc1("ressaw", 0.9, a=3.0, d=1.0, s=1.0), osc2("respulse", 0.9, a=3.5, d=1.0, s=1.0, level=-3, detune=12),
      noise(-40, "white", 0.5, 1500), filt(250, 0.35, 36, a=3.5, d=1.0, s=1.0, r=0.8),
      amp(0.4, 1.0, 1.0, 0.8), chorus(rate=0.4, depth=0.4, mix=0.3), reverb(0.2, 0.65),
      poly("8", "4", 18, 0.45, 0.9), flagship=True)

# ---------------------------------------------------------------------------------------------
# VOX & FORMANT
# ---------------------------------------------------------------------------------------------
VOX = poly("8", "2", 10, 0.45, 0.6)

sound("vox_aah_pad.xml", "aah pad", "vox", ["aah", "choir", "vocal", "pad"],
      "A soft 'aah' vocal pad: a formant hump from the phase filter over drifting pulses, with breath in the attack.",
      ["Raise VOWEL to move from 'aah' toward 'eh'.",
       "Turn BREATH up for a more whispered choir."],
      [("VOWEL", [("cutoff", 0.25), ("phase notch", -0.4)]),
       ("BREATH", [("noise level", 0.8), ("noise hpf", -0.5), ("cutoff", 0.15)]),
       ("VIBRATO", [("lfo1 depth", 0.5)]),
       ("SWELL", [("amp atk", 0.4)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.002)])],
      osc1("pwm", 0.6, a=0.4, d=2.0, s=0.6, pw=0.35), osc2("sinepulse", 0.5, level=-6, detune=8),
      noise(-36, "pink", 0.0, 2000), filt(900, 0.5, 0, model="phase"), amp(0.45, 1.0, 1.0, 1.2), lfo(5.0, 0.15),
      reverb(0.3, 0.65), VOX, phaseMix=0.85)

sound("vox_choir.xml", "choir", "vox", ["choir", "ensemble", "cathedral", "voices"],
      "A cathedral choir: many voices singing 'oh' together, with a slow swell and a long stone-hall reverb.",
      ["Raise VOICES for a bigger, more spread choir.",
       "Turn VOWEL up to brighten toward 'ah'."],
      [("VOICES", [("drift", 0.5), ("osc2 detune", 0.12)]),
       ("VOWEL", [("cutoff", 0.25), ("resonance", 0.2)]),
       ("BREATH", [("noise level", 0.8), ("noise hpf", -0.5), ("cutoff", 0.15)]),
       ("SWELL", [("amp atk", 0.4)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.002)])],
      osc1("restriangle", 0.45, a=0.5, d=2.0, s=0.5), osc2("halfsine", 0.5, level=-4, detune=-9),
      noise(-36, "pink", 0.0, 2500), filt(750, 0.55, 0, model="state"), amp(0.5, 1.0, 1.0, 1.4), lfo(4.6, 0.15),
      chorus(rate=0.3, depth=0.5, mix=0.35), reverb(0.38, 0.62, 0.35, 30), poly("8", "2", 12, 0.45, 0.8))

sound("vox_formant_lead.xml", "formant lead", "vox", ["formant", "talking", "lead", "vowel"],
      "A monophonic talking lead: each note sweeps from 'wa' to 'ow' as the envelope moves the phase filter's formant.",
      ["Raise TALK for a longer, more dramatic vowel sweep.",
       "Turn GROWL up for a distorted vocal tone."],
      [("TALK", [("filter dec", 0.5), ("filter env", 0.2)]),
       ("GROWL", [("drive", 0.35)]),
       ("VIBRATO", [("lfo1 depth", 0.5)]),
       ("VOWEL", [("cutoff", 0.25)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.003)])],
      osc1("respulse", 0.7, d=1.0, s=0.6, pw=0.4), osc2("saw", 0.6, level=-8, detune=5),
      filt(500, 0.6, 24, a=0.08, d=0.5, s=0.2, model="phase"), amp(0.01, 0.4, 0.9, 0.2), lfo(5.2, 0.0),
      delay(300, 0.25, 0.15), poly("mono"), legato=1, glideTime=0.04, phaseMix=0.9)

sound("vox_robot_talk.xml", "robot talk", "vox", ["robot", "vocoder", "talking", "digital"],
      "A robotic talking synth: a stepped random formant jumps between vowels while the voice buzzes through a crusher.",
      ["Raise SPEED to make the robot chatter faster.",
       "Turn CRUNCH up for a lo-fi circuit voice."],
      [("SPEED", [("lfo1 rate", 0.3)]),
       ("VOWELS", [("lfo1 depth", 0.4)]),
       ("CRUNCH", [("drive", 0.3), ("mbd high", 0.4)]),
       ("PITCH", [("osc1 semi", 0.25), ("osc2 semi", 0.25)])],
      [VEL, ("lfo 1", "up", [("cutoff", 0.35), ("phase notch", 0.5)])],
      osc1("pulse", 0.8, d=1.0, s=0.8, pw=0.2), osc2("saw", 0.6, level=-6, semi=12),
      filt(700, 0.6, 0, model="phase"), amp(0.005, 0.3, 1.0, 0.12), lfo(7.0, 0.6, "s&h"), poly("4"),
      crushEnable=1, crushBits=10, crushRateHz=16000, crushMix=0.4, phaseMix=0.9)

sound("vox_talking_bass.xml", "talking bass", "vox", ["talking", "bass", "yoi", "formant", "signature"],
      "The monophonic talking bass: a resonant saw and sub where the DCW and the phase filter open together, so every note says 'yoi'; a vowel macro and multiband drive make it speak louder.",
      ["Hold a low note and sweep VOWEL for a bass that talks.",
       "Raise SNARL on fast lines for a dirty, chattering neuro bass."],
      [("VOWEL", [("cutoff", 0.35), ("phase notch", -0.5), ("osc1 dcw", 0.2)]),
       ("SNARL", [("mbd mid", 0.4), ("drive", 0.25)]),
       ("YOI", [("filter env", 0.25), ("filter dec", 0.5)]),
       ("SUB", [("sub level", 0.3)])],
      [VEL, ("filter env", "up", [("osc1 dcw", 0.3), ("osc2 dcw", 0.3)])],
      osc1("ressaw", 0.55, d=0.4, s=0.4), osc2("respulse", 0.5, d=0.45, s=0.4, level=-6, semi=12, detune=6),
      sub(-10, routing="clean post"), filt(380, 0.6, 24, a=0.02, d=0.35, s=0.3, model="phase"),
      amp(0.003, 0.4, 0.95, 0.12), drive(5, "soft"), mbd(0, 8, 6, modes=("soft", "diode", "fold")),
      poly("mono"), legato=1, glideTime=0.04, phaseMix=0.9, phaseNotch=0.8, flagship=True)

sound("vox_throat_overtone.xml", "throat overtone", "vox", ["overtone", "throat", "khoomei", "drone"],
      "Overtone throat singing: a rich drone with one high harmonic whistling above it, slowly moving up and down.",
      ["Raise WHISTLE for a louder overtone.",
       "Turn SWEEP up to move the overtone further along the harmonic series."],
      [("WHISTLE", [("resonance", 0.3), ("cutoff", 0.1)]),
       ("SWEEP", [("lfo1 depth", 0.4)]),
       ("GROWL", [("drive", 0.35), ("sub level", 0.2)]),
       ("TONE", [("cutoff", 0.25)])],
      [VEL, ("lfo 1", "bidir", [("cutoff", 0.15)])],
      osc1("saw", 0.9, s=0.9), osc2("respulse", 0.5, level=-8, detune=3), sub(-30),
      filt(1400, 0.7, 0, model="state"), amp(0.2, 1.0, 1.0, 0.8), lfo(0.2, 0.6), reverb(0.25, 0.6), poly("4"))

sound("vox_vowel_pad.xml", "vowel pad", "vox", ["vowel", "pad", "morph", "evolving"],
      "A morphing vowel pad that cycles 'ah-eh-ee-oh' slowly while the chord sustains.",
      ["Raise CYCLE to move faster through the vowels.",
       "Turn RANGE up for a wider vowel sweep."],
      [("CYCLE", [("lfo1 rate", 0.3)]),
       ("RANGE", [("lfo1 depth", 0.4)]),
       ("BREATH", [("noise level", 0.4)]),
       ("BRIGHT", [("cutoff", 0.25)])],
      [VEL, ("lfo 1", "bidir", [("cutoff", 0.25), ("phase notch", 0.4)])],
      osc1("restrapezoid", 0.5, a=0.5, d=2.0, s=0.5), osc2("pwm", 0.5, level=-6, detune=9, pw=0.3),
      noise(-55, "pink"), filt(1000, 0.55, 0, model="phase"), amp(0.5, 1.0, 1.0, 1.3), lfo(0.25, 0.6, "tri"),
      reverb(0.3, 0.65), VOX, phaseMix=0.85)

sound("vox_whisper.xml", "whisper", "vox", ["whisper", "breath", "noise", "airy"],
      "A ghostly whisper: pitched resonant noise shaped into breathy vowels, barely a voice at all.",
      ["Raise VOICE to add more pitched tone under the breath.",
       "Turn VOWEL up to move the whisper toward 'ee'."],
      [("VOICE", [("osc1 level", 0.2)]),
       ("VOWEL", [("cutoff", 0.25)]),
       ("SWELL", [("amp atk", 0.4)]),
       ("MOTION", [("lfo1 depth", 0.4)])],
      [VEL, ("lfo 1", "bidir", [("cutoff", 0.15)])],
      osc1("sinepulse", 0.2, level=-24), noise(-8, "pink", 0.0, 300), filt(1200, 0.75, 0, model="state"),
      amp(0.25, 1.0, 1.0, 1.0), lfo(0.5, 0.5), reverb(0.3, 0.6), VOX)

# ---------------------------------------------------------------------------------------------
# PERCUSSION
# ---------------------------------------------------------------------------------------------
PERC = poly("8")

sound("perc_clave_blip.xml", "clave blip", "percussion", ["clave", "blip", "click", "latin"],
      "A bright wooden clave with a digital blip: a short resonant ping that cuts through any groove.",
      ["Raise PITCH to tune the clave up for a cowbell-like tone.",
       "Turn CLICK up for a sharper attack."],
      [("PITCH", [("pitch", 0.1)]),
       ("CLICK", [("noise level", 0.3), ("osc1 dcw", 0.3)]),
       ("DECAY", [("amp dec", 0.5)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL],
      osc1("restriangle", 0.4, d=0.03, s=0.0, semi=24), noise(-40, "white", 0.0, 3000),
      filt(5000, 0.3, 0, model="state"), amp(0.001, 0.09, 0.0, 0.05, curve="exp"), reverb(0.12, 0.4), PERC)

sound("perc_kick_punch.xml", "kick punch", "percussion", ["kick", "punch", "drum", "house"],
      "A punchy dance kick: a sine body with a fast pitch drop, a clicky DCW transient and multiband drive.",
      ["Raise PUNCH for a harder pitch sweep.",
       "Turn TAIL up for a longer, boomier kick."],
      [("PUNCH", [("filter env", 0.0), ("pitch", 0.08)]),
       ("TAIL", [("amp dec", 0.5)]),
       ("CLICK", [("osc1 dcw", 0.4)]),
       ("DRIVE", [("drive", 0.35), ("mbd low", 0.3)])],
      [VEL, ("filter env", "up", [("pitch", 0.6)])],
      osc1("saw", 0.35, d=0.02, s=0.0), filt(20000, 0.0, 0, a=0.001, d=0.05, s=0.0, r=0.05),
      amp(0.001, 0.35, 0.0, 0.1, curve="exp"), drive(4, "soft"), mbd(6, 2, 0), poly("mono"))

sound("perc_kick_sub.xml", "kick sub", "percussion", ["kick", "808", "sub", "trap"],
      "A long 808-style sub kick: a deep sine boom with a gentle pitch glide and a saturated tail for trap beats.",
      ["Raise BOOM for a longer sub tail.",
       "Turn SATURATE up so the boom reads on small speakers."],
      [("BOOM", [("amp dec", 0.5)]),
       ("SATURATE", [("drive", 0.4)]),
       ("PITCH", [("pitch", 0.06)]),
       ("KNOCK", [("osc1 dcw", 0.4)])],
      [VEL, ("filter env", "up", [("pitch", 0.25)])],
      osc1("halfsine", 0.1, d=0.03, s=0.0), sub(-10, "0"),
      filt(20000, 0.0, 0, a=0.001, d=0.08, s=0.0, r=0.05), amp(0.001, 1.0, 0.0, 0.2, curve="exp"),
      drive(3, "soft"), poly("mono"))

sound("perc_noise_snare.xml", "noise snare", "percussion", ["snare", "noise", "clap", "drum"],
      "A crisp electronic snare: a pitched tonal body under a bright burst of filtered white noise.",
      ["Raise SNAP for more noise crack.",
       "Turn BODY up for a fatter, tonal snare."],
      [("SNAP", [("noise level", 0.3), ("cutoff", 0.2)]),
       ("BODY", [("osc1 level", 0.2)]),
       ("DECAY", [("amp dec", 0.5)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL, ("filter env", "up", [("pitch", 0.1)])],
      osc1("restriangle", 0.3, d=0.03, s=0.0, level=-10, semi=12), noise(-4, "white", 0.0, 800),
      filt(6000, 0.1, 0, a=0.001, d=0.04, s=0.0, r=0.05, model="state"), amp(0.001, 0.22, 0.0, 0.1, curve="exp"),
      reverb(0.15, 0.4), PERC)

sound("perc_rim_click.xml", "rim click", "percussion", ["rim", "click", "side stick", "tight"],
      "A tight rim click: a very short, high resonant knock with a wooden ring.",
      ["Raise RING for a longer, pitched knock.",
       "Turn TONE up for a brighter, harder click."],
      [("RING", [("amp dec", 0.5), ("resonance", 0.2)]),
       ("TONE", [("cutoff", 0.3)]),
       ("PITCH", [("pitch", 0.1)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL],
      osc1("respulse", 0.6, d=0.02, s=0.0, semi=19), noise(-22, "white", 0.0, 2000),
      filt(3500, 0.6, 0, model="state"), amp(0.001, 0.05, 0.0, 0.04, curve="exp"), reverb(0.1, 0.35), PERC)

sound("perc_tom.xml", "tom", "percussion", ["tom", "drum", "electronic", "fill"],
      "An electronic tom with a deep pitch sweep, perfect for fills across the keyboard.",
      ["Raise SWEEP for a more pronounced pitch drop.",
       "Turn SKIN up for a noisier, acoustic head."],
      [("SWEEP", [("pitch", 0.1)]),
       ("SKIN", [("noise level", 0.3)]),
       ("DECAY", [("amp dec", 0.5)]),
       ("TONE", [("osc1 dcw", 0.3)])],
      [VEL, ("filter env", "up", [("pitch", 0.2)])],
      osc1("halfsine", 0.2, d=0.05, s=0.0), noise(-34, "pink", 0.0, 400),
      filt(20000, 0.0, 0, a=0.001, d=0.15, s=0.0, r=0.1), amp(0.001, 0.5, 0.0, 0.15, curve="exp"),
      reverb(0.12, 0.4), PERC)

sound("perc_zap.xml", "zap", "percussion", ["zap", "laser", "electro", "percussion"],
      "An electro zap: a resonant wave diving three octaves in pitch in a fraction of a second.",
      ["Raise DIVE for a longer laser sweep.",
       "Turn BITE up for a harsher, driven zap."],
      [("DIVE", [("filter dec", 0.5)]),
       ("BITE", [("drive", 0.35), ("resonance", 0.2)]),
       ("PITCH", [("pitch", 0.1)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL, ("filter env", "up", [("pitch", 0.75)])],
      osc1("ressaw", 0.6, d=0.1, s=0.1), filt(20000, 0.0, 0, a=0.001, d=0.08, s=0.0, r=0.05),
      amp(0.001, 0.25, 0.0, 0.1, curve="exp"), reverb(0.12, 0.4), PERC)

# ---------------------------------------------------------------------------------------------
# SFX
# ---------------------------------------------------------------------------------------------
sound("sfx_glitch_burst.xml", "glitch burst", "sfx", ["glitch", "burst", "digital", "stutter"],
      "A burst of digital debris: random pitch and filter steps at high speed through a bit crusher and echo.",
      ["Raise RATE for a denser, buzzier burst.",
       "Turn CRUSH up for lower-resolution grit."],
      [("RATE", [("lfo1 rate", 0.3)]),
       ("CRUSH", [("drive", 0.35), ("mbd high", 0.4)]),
       ("LENGTH", [("amp dec", 0.5)]),
       ("TONE", [("cutoff", 0.3)])],
      [VEL, ("lfo 1", "bidir", [("pitch", 0.4), ("cutoff", 0.3)])],
      osc1("respulse", 0.8), osc2("square", 0.6, level=-6, semi=7), filt(3000, 0.4),
      amp(0.001, 0.8, 0.0, 0.3), lfo(16.0, 0.8, "s&h"), delay(90, 0.4, 0.3), poly("4"), crushEnable=1,
      crushBits=6, crushRateHz=8000, crushMix=0.7)

sound("sfx_impact_boom.xml", "impact boom", "sfx", ["impact", "boom", "cinematic", "hit"],
      "A cinematic impact: a sub boom dropping in pitch under a crack of noise and a long, dark hall tail.",
      ["Raise WEIGHT for more sub in the boom.",
       "Turn CRACK up for a sharper transient."],
      [("WEIGHT", [("sub level", 0.3), ("mbd low", 0.3)]),
       ("CRACK", [("noise level", 0.3)]),
       ("LENGTH", [("amp dec", 0.5)]),
       ("DROP", [("pitch", -0.1)])],
      [VEL, ("filter env", "up", [("pitch", 0.3)])],
      osc1("halfsine", 0.3, d=0.1, s=0.0), sub(-6, "-1"), noise(-12, "brown", 0.0, 80),
      filt(3000, 0.1, 0, a=0.001, d=0.3, s=0.0, r=0.3), amp(0.001, 2.0, 0.0, 1.0, curve="exp"),
      drive(6, "soft"), reverb(0.3, 0.65, 0.5), poly("4"))

sound("sfx_reverse_swell.xml", "reverse swell", "sfx", ["reverse", "swell", "transition", "suck"],
      "A reverse-cymbal style swell: noise and tone fading in over two seconds, then cutting off sharply.",
      ["Raise LENGTH for a longer build into the downbeat.",
       "Turn TONE up for a brighter, airier swell."],
      [("LENGTH", [("amp atk", 0.4)]),
       ("TONE", [("cutoff", 0.3)]),
       ("BODY", [("osc1 level", 0.2)]),
       ("RESO", [("resonance", 0.35)])],
      [VEL],
      osc1("saw", 0.6, a=2.0, d=1.0, s=1.0, level=-10), noise(-6, "white", 0.0, 1500),
      filt(1000, 0.3, 24, a=2.0, d=0.5, s=1.0, r=0.1), amp(1.8, 0.5, 1.0, 0.08, curve="lin"),
      reverb(0.2, 0.5), poly("4", width=0.8))

sound("sfx_stab_chord.xml", "stab chord", "sfx", ["stab", "chord", "rave", "hit"],
      "A rave chord stab: a minor-seventh chord from one key, stacked from two oscillators and the sub with a snappy filter.",
      ["Play one finger lines and raise SNAP for the classic rave stab.",
       "Turn DARKEN up for a muffled, filtered stab."],
      [("SNAP", [("filter env", 0.3), ("resonance", 0.2)]),
       ("DECAY", [("amp dec", 0.5)]),
       ("GRIT", [("drive", 0.35)]),
       ("DARKEN", [("cutoff", -0.3), ("resonance", 0.1)])],
      [VEL],
      osc1("saw", 0.8, d=0.2, s=0.2), osc2("saw", 0.8, level=-1, semi=3), sub(-6, "+1", "pd", "saw", 0.8),
      filt(700, 0.3, 26, d=0.2, s=0.0), amp(0.001, 0.5, 0.0, 0.25, curve="exp"), delay(375, 0.3, 0.2),
      reverb(0.18, 0.5), poly("4"), subSemitone=-2)


# ---------------------------------------------------------------------------------------------
# Gain staging and tails: level and length changes settled by listening and measuring, kept apart
# from the voicing above so the sound design reads cleanly.
# ---------------------------------------------------------------------------------------------
STAGING = {
    "bass_303_acid.xml": {"driveGain": 9.0},
    "bass_pluck.xml": {"driveGain": 9.0},
    "lead_pluck.xml": {"osc1Level": 6.0, "osc2Level": -2.0},
    "fx_noise_swell.xml": {"noiseLevel": 0.0, "filterCutoff": 400.0},
    # Its output level is at the top of its range: the noise and the tone, built up by a note held
    # through the swell, are what stays under full scale.
    "sfx_reverse_swell.xml": {"noiseLevel": -4.0, "osc1Level": -8.0},
    "vox_whisper.xml": {"noiseLevel": 0.0, "filterReso": 0.5, "osc1Level": -12.0},
    "vox_choir.xml": {"osc1Level": 6.0, "osc2Level": 2.0},
    "plucks_banjo.xml": {"osc1Level": 6.0},
    "bells_metallic_hit.xml": {"osc1Level": 6.0, "osc2Level": 6.0, "noiseRouting": 0.6},
    "perc_noise_snare.xml": {"noiseLevel": 0.0, "osc1Level": 0.0},
    "strings_col_legno.xml": {"osc1Level": 6.0, "noiseLevel": -30.0, "ampDecay": 1.0, "drive": 8.0, "driveMode": 0},
    "strings_pizzicato.xml": {"osc1Level": 6.0, "ampDecay": 0.8, "drive": 5.0, "driveMode": 0},
    "perc_rim_click.xml": {"osc1Level": 6.0, "noiseLevel": -16.0, "ampDecay": 0.12, "drive": 8.0, "driveMode": 0},
    "perc_clave_blip.xml": {"osc1Level": 6.0, "ampDecay": 0.15, "drive": 6.0, "driveMode": 0},
    "fx_glitch_pluck.xml": {"ampDecay": 0.6, "drive": 5.0, "driveMode": 0},
    "bells_steel_drum.xml": {"ampDecay": 1.4, "drive": 3.0, "driveMode": 0},
    "pad_celestial.xml": {"reverbDecay": 0.62, "ampRelease": 1.6},
    "pad_shimmer.xml": {"reverbDecay": 0.62, "ampRelease": 1.6},
}
for _s in SOUNDS:
    _s["params"].update(STAGING.get(_s["file"], {}))

# Two detuned unison copies of a lowpassed chord beat together, so the held level of these
# swelled and pulsed; they take their width from the wide stereo mode instead (with eight notes to
# play), and so do the drone and the riser, whose copies beat against their own slow motion. The
# topology riser keeps its four copies, close enough in tune that they only shimmer, near the
# middle so the low end stays in phase.
VOICING = {
    "pad_celestial.xml": poly("8", width=0.8), "pad_pwm_string.xml": poly("8", width=0.8),
    "pad_string.xml": poly("8", width=0.8), "pad_motion.xml": poly("8", width=0.8),
    "strings_section.xml": poly("8", width=0.9), "vox_choir.xml": dict(poly("8", width=0.5), monoLowFreq=300.0),
    "vox_vowel_pad.xml": poly("8", width=0.6), "brass_section.xml": poly("8", width=0.6),
    "pad_dark.xml": poly("8", width=0.8), "pad_shimmer.xml": poly("8", width=0.8),
    "strings_chamber.xml": poly("8", width=0.6), "strings_pad.xml": poly("8", width=0.7),
    "fx_topology_riser.xml": poly("8", "4", 10, 0.2, 0.9), "fx_noise_swell.xml": poly("8", "2", 14, 0.2, 0.8),
    "fx_drone.xml": poly("8", width=0.8), "fx_riser.xml": poly("8", width=0.8),
}
for _s in SOUNDS:
    _s["params"].update(VOICING.get(_s["file"], {}))


# ---------------------------------------------------------------------------------------------
# Touch: every played instrument answers the hand in brightness as well as in level. A velocity
# route (centred on velocity 64, so a soft note darkens and a hard one opens) moves the cutoff and
# the DCW depths, and where a sound's brightness lies elsewhere, the filter envelope, the upper
# partial layer (oscillator 2), the breath noise, how long the DCW stays open (its decay and
# sustain: a hard-struck drum or a harder breath keeps its harmonics) or the drive. Each base value
# is lowered by what the route adds at velocity 100, so the sound as designed is still what a
# medium-hard note plays. A route raises a level by 24 dB at most.
# ---------------------------------------------------------------------------------------------
TOUCH_CATEGORIES = {"bass", "lead", "keys", "plucks", "bells", "brass_winds", "strings", "percussion"}
VELOCITY_100 = 2.0 * 100.0 / 127.0 - 1.0  # the bidirectional route's source value at velocity 100

# destination: (parameter, route units per unit of depth, lowest base value)
TOUCH_TARGETS = {
    "osc1 dcw": ("osc1DcwDepth", 1.0, 0.0), "osc2 dcw": ("osc2DcwDepth", 1.0, 0.0),
    "osc1 dcw sus": ("osc1DcwSustain", 1.0, 0.0), "filter env": ("filterEnvAmount", 48.0, 0.0),
    "osc2 level": ("osc2Level", 60.0, -60.0), "noise level": ("noiseLevel", 60.0, -60.0),
    "drive": ("drive", 24.0, 0.0), "mbd low": ("mbdLowAmount", 24.0, 0.0),
}
# Destinations the route moves by octaves: (parameter, octaves per unit of depth).
TOUCH_OCTAVE_TARGETS = {"cutoff": ("filterCutoff", 4.0), "osc1 dcw dec": ("osc1DcwDecay", 4.0)}


def add_touch(s, cutoff=0.2, dcw=0.35, firmer=1.0, **others):
    p = s["params"]
    depths = {"cutoff": cutoff if p.get("filterEnabled", 0) else 0.0}
    for osc in ("osc1", "osc2"):
        depths[osc + " dcw"] = dcw if p.get(osc + "DcwDepth", 0.0) > 0 else 0.0
    depths.update({k.replace("_", " "): v for k, v in others.items()})
    depths = {k: round(min(1.0, v * firmer), 3) for k, v in depths.items()}
    targets = []
    for dest, depth in depths.items():
        if depth <= 0:
            continue
        if dest in TOUCH_OCTAVE_TARGETS:
            param, octaves = TOUCH_OCTAVE_TARGETS[dest]
            p[param] = round(p[param] * 2.0 ** (-VELOCITY_100 * octaves * depth), 1 if param == "filterCutoff" else 3)
        else:
            param, units, lowest = TOUCH_TARGETS[dest]
            p[param] = round(max(lowest, float(p.get(param, 0.0)) - VELOCITY_100 * depth * units), 3)
        targets.append((dest, depth))
    if targets:
        assert len(s["mods"]) < 8, s["file"]
        s["mods"] = list(s["mods"]) + [("velocity", "bidir", targets)]


# Per-sound depths where the common ones do not suit.
BRIGHTER = dict(cutoff=0.4, dcw=0.6)
LAYER = dict(cutoff=0.3, dcw=0.6, osc2_level=0.25)
# Near-sine tones: a hard strike wakes the upper partial, and a soft one, like a felt mallet,
# closes the filter onto the tone itself. A level route reaches 24 dB up at most, so a depth of 0.4
# (24 dB at full velocity) raises the partial furthest over its medium level; and where a
# sine-pulse's opening DCW would bring out the octave below its tone, the tone keeps its DCW.
BRIGHT_LAYER = dict(cutoff=0.3, dcw=0.6, osc2_level=0.5)
TOUCH = {
    # The growl's resonant peak climbs with its DCW: its filter opens as far on a hard note.
    "bass_deep_sub.xml": dict(cutoff=0.6, dcw=1.0), "bass_growl.xml": dict(cutoff=0.3), "bass_feedback.xml": BRIGHTER,
    "bass_pluck.xml": dict(cutoff=0.3, dcw=0.6, filter_env=0.5), "bass_rubber.xml": dict(cutoff=0.5, dcw=1.0, filter_env=0.5),
    "lead_hardsync.xml": BRIGHTER, "lead_pulse.xml": BRIGHTER, "lead_square.xml": BRIGHTER,
    "lead_supersaw.xml": BRIGHTER,
    # An opening sine-pulse sinks an octave, so the portamento lead brightens through its twelfth.
    "lead_portamento.xml": dict(cutoff=0.6, osc1_dcw=0.0, osc2_level=0.5),
    "keys_bell.xml": LAYER, "keys_celeste.xml": dict(BRIGHT_LAYER, cutoff=0.45, osc1_dcw=0.5), "keys_electric_piano.xml": LAYER,
    "keys_marimba.xml": LAYER, "keys_vibraphone.xml": LAYER, "keys_music_box.xml": dict(BRIGHT_LAYER, cutoff=0.5, osc1_dcw=0.0, osc2_level=0.4), "keys_organ_drawbar.xml": LAYER,
    "bells_church.xml": LAYER, "bells_glockenspiel.xml": dict(BRIGHT_LAYER, cutoff=0.45, osc1_dcw=0.0, osc2_level=0.4),
    "bells_singing_bowl.xml": dict(BRIGHT_LAYER, cutoff=0.7, osc1_dcw=0.5), "bells_steel_drum.xml": LAYER, "bells_tubular.xml": LAYER,
    "plucks_thumb_piano.xml": LAYER, "plucks_banjo.xml": dict(cutoff=0.4, dcw=0.35, filter_env=0.5),
    "plucks_synth.xml": dict(BRIGHTER, filter_env=0.6),
    "brass_french_horn.xml": dict(BRIGHTER, filter_env=0.3), "brass_trumpet.xml": dict(BRIGHTER, filter_env=0.3),
    "wind_clarinet.xml": BRIGHTER, "wind_flute.xml": dict(BRIGHTER, osc1_dcw=0.6, osc1_dcw_sus=0.5, noise_level=0.5, osc2_level=0.4),
    "wind_shakuhachi.xml": dict(BRIGHTER, osc1_dcw=0.6, osc1_dcw_sus=0.5, noise_level=0.5, osc2_level=0.4),
    "strings_chamber.xml": dict(cutoff=0.6, dcw=0.6, filter_env=0.3),
    "strings_pad.xml": dict(cutoff=0.6, dcw=0.6, filter_env=0.3), "strings_section.xml": BRIGHTER,
    "strings_solo_violin.xml": BRIGHTER, "strings_tremolo.xml": dict(cutoff=0.6, dcw=0.6, filter_env=0.3),
    "perc_kick_punch.xml": dict(cutoff=0.4, osc1_dcw=0.8, osc1_dcw_dec=0.5, osc1_dcw_sus=0.4, mbd_low=0.5),
    "perc_kick_sub.xml": dict(cutoff=0.4, osc1_dcw=1.0, osc1_dcw_dec=0.8, osc1_dcw_sus=0.5),
    "perc_tom.xml": dict(cutoff=0.4, osc1_dcw=1.0, osc1_dcw_dec=0.5, noise_level=0.5),
}

# Drums and keys whose pitch sweep or attack comes from the filter envelope, or whose level hardly
# followed the hand: the velocity scalings of the envelopes. The electric piano's drive follows the
# hand as well, so a soft touch stays clean and only a hard hit barks.
VELOCITY_SCALING = {
    "perc_kick_punch.xml": {"velToFilterEnv": 1.0, "velToAmpEnv": 0.15},
    "perc_kick_sub.xml": {"velToFilterEnv": 1.0, "velToAmpEnv": 0.3},
    "perc_tom.xml": {"velToFilterEnv": 1.0}, "keys_electric_piano.xml": {"velToAmpEnv": 0.6, "velToDrive": 1.0},
    "lead_sync.xml": {"velToAmpEnv": 0.6}, "lead_portamento.xml": {"velToAmpEnv": 0.6},
    "lead_pluck.xml": {"velToAmpEnv": 0.6},
}

# The flutes overblow: a harder breath brings out a partial above the tone (the flute's octave, the
# bamboo's twelfth, which stands clear of its breath), and more breath. The bamboo's twelfth is set
# louder: its sine-pulse's DCW brings out the tone's lower octave as it opens, which a hard breath
# must outweigh for the note to brighten.
for _name, _semi in (("wind_flute.xml", 12), ("wind_shakuhachi.xml", 19)):
    _p = next(_s for _s in SOUNDS if _s["file"] == _name)["params"]
    _p.update(osc2("halfsine", 0.3, level=-9 if _name == "wind_shakuhachi.xml" else -12, semi=_semi))
    _p["noiseLevel"] = -24.0

# Where the DCW envelope fell to nothing after the attack, velocity's DCW route could only colour
# the first milliseconds; these hold some of it, so a hard note stays brighter as it sounds.
DCW_HOLD = {"bass_deep_sub.xml": 0.5, "bass_pluck.xml": 0.3, "wind_flute.xml": 0.5, "wind_shakuhachi.xml": 0.5,
            "perc_tom.xml": 0.3, "bells_glockenspiel.xml": 0.3,
            "keys_music_box.xml": 0.3, "keys_celeste.xml": 0.3, "bells_singing_bowl.xml": 0.3}
for _s in SOUNDS:
    if _s["file"] in DCW_HOLD:
        _s["params"]["osc1DcwSustain"] = max(_s["params"].get("osc1DcwSustain", 0.0), DCW_HOLD[_s["file"]])

# Struck and plucked chords peak far above their loudness when four attacks coincide; a soft
# drive after the filter rounds each voice's attack so a hard chord stays under full scale.
ROUNDED_ATTACK = {"plucks", "bass_pluck.xml", "bells_church.xml", "bells_gamelan.xml", "bells_metallic_hit.xml",
                  "bells_steel_drum.xml", "keys_celeste.xml", "keys_electric_piano.xml", "keys_marimba.xml",
                  "keys_vibraphone.xml", "perc_noise_snare.xml", "sfx_stab_chord.xml", "strings_col_legno.xml",
                  "strings_pizzicato.xml"}
# The shortest plucks were all attack and little body, so at the peak they could afford they sat
# far under their category: a linear decay keeps more of the ring, and a tamer resonance takes
# the spike off the bass pluck's filter snap.
BODY = {name: {"ampEnvCurve": "lin"} for name in (
    "bass_pluck.xml", "lead_pluck.xml", "plucks_banjo.xml", "plucks_synth.xml", "strings_col_legno.xml",
    "strings_pizzicato.xml")}
BODY["bass_pluck.xml"]["filterReso"] = 0.2

# The col legno's wood knocks four at once in a chord, and the plucks and the steel drum ring on
# with five attacks at once in an open chord: their rounding drives harder (the dulcimer's and the
# koto's not: driven, either comes close to the other's spectrum).
ROUNDED_DRIVE = {"strings_col_legno.xml": 14.0, "plucks_thumb_piano.xml": 14.0, "plucks_harpsichord.xml": 14.0,
                 "bells_steel_drum.xml": 14.0}

# Bars and voices whose level spans far more with the hand than the check asks (12 to 18 dB from
# velocity 38 to 127) peaked in a five-note chord far above the loudness they play at: the
# velocity's level route is lighter, so a hard chord rises less over a medium one.
LIGHTER_LEVEL_TOUCH = {"bells_glockenspiel.xml": 0.3, "bells_singing_bowl.xml": 0.5, "vox_choir.xml": 0.5}
for _s in SOUNDS:
    if _s["file"] in LIGHTER_LEVEL_TOUCH:
        assert VEL in _s["mods"], _s["file"]
        _lighter = ("velocity", "up", [("amp", LIGHTER_LEVEL_TOUCH[_s["file"]])])
        _s["mods"] = [_lighter if _m == VEL else _m for _m in _s["mods"]]

for _s in SOUNDS:
    _p = _s["params"]
    _p.update(VELOCITY_SCALING.get(_s["file"], {}))
    _p.update(BODY.get(_s["file"], {}))
    if _s["category"] in ROUNDED_ATTACK or _s["file"] in ROUNDED_ATTACK:
        if float(_p.get("drive", 0.0)) == 0.0:
            _p.update(drive(ROUNDED_DRIVE.get(_s["file"], 10.0), "soft", position="post filter"))
        else:
            _p.update({"drive": max(float(_p["drive"]), ROUNDED_DRIVE.get(_s["file"], 10.0)), "drivePosition": "post filter"})
        _p["ampAttack"] = max(_p["ampAttack"], 0.005)

# Instruments of one family that sat within a few dB of each other in their long-term spectra: each
# moves toward its own side (cutoff factors, oscillator levels, octave), so the pair is told apart.
APART = {
    "keys_marimba.xml": {"filterCutoff": 0.5}, "plucks_thumb_piano.xml": {"filterCutoff": 2.5, "osc2Level": 8.0},
    "strings_chamber.xml": {"filterCutoff": 0.7}, "strings_tremolo.xml": {"filterCutoff": 1.3},
    "strings_col_legno.xml": {"filterCutoff": 3.0, "noiseLevel": 16.0}, "strings_pizzicato.xml": {"filterCutoff": 0.6},
    "keys_music_box.xml": {"osc1Semitone": -12, "osc2Semitone": -12},
}
for _s in SOUNDS:
    for _key, _move in APART.get(_s["file"], {}).items():
        _p = _s["params"]
        _p[_key] = round(_p[_key] * _move, 1) if _key == "filterCutoff" else _p[_key] + _move
# The chamber group's second voice is a pulse, the thinner, reedier colour of a few players.
next(_s for _s in SOUNDS if _s["file"] == "strings_chamber.xml")["params"]["osc2Wave"] = "pwm"

# A single note must answer the hand wherever it is played from C2 to C4, not only in the
# register its category's phrase keeps to: these sounds' routes go deeper by a factor.
FIRMER_TOUCH = {
    "bass_deep_sub.xml": 1.25, "bass_pluck.xml": 1.6, "bass_reese.xml": 1.6, "bass_rubber.xml": 1.3,
    "bass_wobble.xml": 2.5, "lead_pluck.xml": 4, "keys_bell.xml": 1.2, "keys_marimba.xml": 1.3,
    "keys_organ_rotary.xml": 3, "brass_french_horn.xml": 1.4, "plucks_banjo.xml": 2.5, "plucks_synth.xml": 4,
    "strings_col_legno.xml": 1.3, "strings_tremolo.xml": 1.25, "perc_clave_blip.xml": 2.2,
    "perc_kick_punch.xml": 2.5, "perc_kick_sub.xml": 1.4, "perc_rim_click.xml": 2.2,
}
# Where the filter and DCW routes reach no further, a hard note holds the DCW open longer.
HELD_TOUCH = {"plucks_synth.xml": 0.5, "strings_tremolo.xml": 0.6, "perc_tom.xml": 0.8}

for _s in SOUNDS:
    if _s["category"] in TOUCH_CATEGORIES:
        _depths = dict(TOUCH.get(_s["file"], {}))
        if _s["file"] in HELD_TOUCH:
            _depths["osc1_dcw_sus"] = HELD_TOUCH[_s["file"]]
        add_touch(_s, firmer=FIRMER_TOUCH.get(_s["file"], 1.0), **_depths)

# An oscillator's semitone setting reaches two octaves either way, and a preset's value beyond that
# plays clamped. A partial layer set higher moves the whole voice up with the octave switch and
# both oscillators down as far, so each partial sounds where it was tuned.
for _s in SOUNDS:
    _p = _s["params"]
    _over = max(_p.get("osc1Semitone", 0), _p.get("osc2Semitone", 0)) - 24
    if _over > 0:
        _octaves = -(-_over // 12)
        assert _p.get("subLevel", -90.0) <= -60.0 and "octave" not in _p, _s["file"]
        _p["octave"] = "+%d" % _octaves
        for _key in ("osc1Semitone", "osc2Semitone"):
            _p[_key] = _p.get(_key, 0) - 12 * _octaves
