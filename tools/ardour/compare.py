#!/usr/bin/env python3
"""Compares saved Ardour sessions of the program burst: the plug-in's own state (the chunk) and
Ardour's saved controls, each against a reference session (the last program loaded alone)."""
import base64, struct, sys, xml.etree.ElementTree as ET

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
    raise SystemExit('no VST3 processor in ' + path)

ref_state, ref_controls, ref_ports = load(sys.argv[1])
for path in sys.argv[2:]:
    state, controls, ports = load(path)
    ds = [k for k in ref_state if abs(state.get(k, 1e9) - ref_state[k]) > 1e-6]
    dc = [k for k in ref_controls if abs(controls.get(k, 1e9) - ref_controls[k]) > 1e-6]
    dp = [k for k in ref_ports if abs(ports.get(k, 1e9) - ref_ports[k]) > 1e-6]
    print(f'{path}: plug-in state differs in {len(ds)} of {len(ref_state)}; Ardour controls in {len(dc)} of {len(ref_controls)}; ports in {len(dp)} of {len(ref_ports)}')
    if len(ds) < 15:
        print('   state:', ds, [round(state[k], 4) for k in ds])
    if len(dc) < 15:
        print('   controls:', dc, [round(controls[k], 4) for k in dc])
