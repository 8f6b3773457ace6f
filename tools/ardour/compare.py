#!/usr/bin/env python3
"""Compares saved Ardour sessions holding one Vantrel (VST3) instance with a reference session, in
three sets of values: the plug-in's own state (the parameters in its chunk, by id), Ardour's saved
controls (by parameter index) and Ardour's saved reading of the plug-in (its port values, by id).
A value differs when it is missing or more than 1e-6 away from the reference's.

Usage: compare.py [--differ N] REFERENCE.ardour SESSION.ardour...

A session passes when each of the three sets differs from the reference's in exactly N values
(default 0: it equals the reference). One line per session, starting with PASS or FAIL and saying
what was compared and how many values differ in each set; the ids that differ follow when they are
few. Exit status 1 when any session fails or cannot be read."""
import base64, os, struct, sys, xml.etree.ElementTree as ET

def load(path):
    root = ET.parse(path).getroot()
    for proc in root.iter('Processor'):
        plug = proc.find('vst3')
        if plug is None:
            continue
        chunk = base64.b64decode(plug.find('chunk').text.strip())
        at = chunk.find(struct.pack('<I', 0x21324356))
        length = struct.unpack('<i', chunk[at + 4:at + 8])[0]
        ours = ET.fromstring(chunk[at + 8:at + 8 + length].rstrip(b'\0'))
        state = {p.get('id'): float(p.get('value')) for p in ours.iter() if p.get('id') is not None and p.get('value') is not None}
        controls = {c.get('parameter'): float(c.get('value')) for c in proc.iter('Controllable') if c.get('parameter') is not None}
        ports = {p.get('id'): float(p.get('value')) for p in plug.iter('Port')}
        return state, controls, ports
    raise ValueError('no VST3 processor in ' + path)

def differing(values, reference):
    keys = set(values) | set(reference)
    return sorted(k for k in keys if k not in values or k not in reference or abs(values[k] - reference[k]) > 1e-6)

args = sys.argv[1:]
expected = 0
if args[:1] == ['--differ']:
    expected = int(args[1])
    args = args[2:]
if len(args) < 2:
    raise SystemExit(__doc__)

reference_path, paths = args[0], args[1:]
try:
    reference = load(reference_path)
except (OSError, ValueError, ET.ParseError) as error:
    print(f'FAIL: reference {reference_path} cannot be read: {error}')
    sys.exit(1)

failed = False
for path in paths:
    if not os.path.exists(path):
        print(f'FAIL {path}: no saved session')
        failed = True
        continue
    try:
        sets = load(path)
    except (OSError, ValueError, ET.ParseError) as error:
        print(f'FAIL {path}: cannot be read: {error}')
        failed = True
        continue
    names = ('plug-in state', "Ardour's controls", 'ports')
    diffs = [differing(values, ref) for values, ref in zip(sets, reference)]
    ok = all(len(d) == expected for d in diffs)
    failed = failed or not ok
    counts = '; '.join(f'{name}: {len(d)} of {len(ref)} differ' for name, d, ref in zip(names, diffs, reference))
    print(f'{"PASS" if ok else "FAIL"} {path} against {reference_path} (passes at {expected} in each): {counts}')
    for name, d, values, ref in zip(names, diffs, sets, reference):
        if 0 < len(d) < 15:
            print(f'   {name}:', ', '.join(f'{k} {values.get(k, "missing")} (reference {ref.get(k, "missing")})' for k in d))
sys.exit(1 if failed else 0)
