#!/usr/bin/env python3
"""The learned controller's check in Ardour (learn-runs.sh runs it).

learn.py bind SESSION.ardour CC PARAM_ID
    writes a MIDI-learn binding of controller CC to the parameter into the Vantrel state that the
    saved session holds (what a user who learned it in the editor and saved has), in place.
learn.py judge SESSION.ardour RUN.log PARAM_ID PLAIN NORMALISED
    one verdict line on the saved session and the run's READ line (the plug-in's value as Ardour's
    Lua read it after the run): the plug-in's saved state must hold the parameter at PLAIN, and
    Ardour's saved reading of the plug-in (its port value), the value its Lua read and its saved
    control at NORMALISED (within 1e-4).
    PASS: all hold it. HOST LIMIT: the plug-in's state and Ardour's readings hold it and only
    Ardour's saved control does not (Ardour 7.3 moves its controls on a plug-in's edits alone, not
    on the values a plug-in reports at the end of a process call). FAIL: the plug-in's state or
    Ardour's reading of it lost the value (the session no longer plays the learned one), or the
    run ended early. Exit status 0, 2 or 1 accordingly."""
import base64, re, struct, sys
from compare import load, vst3_id

MAGIC = struct.pack('<I', 0x21324356)

def bind(path, cc, param):
    text = open(path, encoding='utf-8').read()
    m = re.search(r'<chunk>([^<]*)</chunk>', text)
    data = base64.b64decode(m.group(1).strip())
    assert data[:4] == b'VST3', 'not a VST3 chunk'
    # The chunk: a header whose last 8 bytes point at a list of (id, offset, size) entries.
    list_at = struct.unpack('<q', data[40:48])[0]
    assert data[list_at:list_at + 4] == b'List'
    count = struct.unpack('<i', data[list_at + 4:list_at + 8])[0]
    entries = []
    for i in range(count):
        e = list_at + 8 + 20 * i
        off, size = struct.unpack('<qq', data[e + 4:e + 20])
        entries.append([data[e:e + 4], data[off:off + size]])
    for entry in entries:
        if entry[0] != b'Comp':
            continue
        chunk = entry[1]
        at = chunk.find(MAGIC)
        length = struct.unpack('<i', chunk[at + 4:at + 8])[0]
        xml = chunk[at + 8:at + 8 + length].decode('utf-8')
        xml = re.sub(r'<MIDILEARN>.*?</MIDILEARN>', '', xml)
        xml = xml.replace('<UISTATE', '<MIDILEARN><MAP cc="%d" param="%s"/></MIDILEARN><UISTATE' % (cc, param), 1)
        body = xml.encode('utf-8')
        entry[1] = chunk[:at] + MAGIC + struct.pack('<i', len(body)) + body + b'\0' + chunk[at + 8 + length + 1:]
    out = bytearray(data[:48])
    table = []
    for cid, body in entries:
        table.append((cid, len(out), len(body)))
        out += body
    new_list = len(out)
    out += b'List' + struct.pack('<i', len(table))
    for cid, off, size in table:
        out += cid + struct.pack('<qq', off, size)
    out[40:48] = struct.pack('<q', new_list)
    text = text[:m.start(1)] + base64.b64encode(bytes(out)).decode() + text[m.end(1):]
    open(path, 'w', encoding='utf-8').write(text)

def judge(path, log, param, plain, normalised):
    try:
        state, controls, ports, index = load(path)
        shown = [float(l.split()[1]) for l in open(log) if l.startswith('READ ')]
    except Exception as e:
        print('FAIL: the run left nothing to judge (%s)' % e)
        return 1
    pid = vst3_id(param)
    got = {'state': state.get(param), 'reading': ports.get(pid), 'control': controls.get(index.get(pid)),
           'shown': shown[-1] if shown else None}
    figures = 'plug-in state %s (want %g); Ardour: saved reading %s, read by Lua %s, saved control %s (want %g)' % (
        got['state'], plain, got['reading'], got['shown'], got['control'], normalised)
    near = lambda v, want, tol: v is not None and abs(v - want) <= tol
    if (not near(got['state'], plain, 1e-3 * max(1.0, abs(plain))) or not near(got['reading'], normalised, 1e-4)
            or not near(got['shown'], normalised, 1e-4)):
        print('FAIL: the learned value is lost: %s' % figures)
        return 1
    if near(got['control'], normalised, 1e-4):
        print('PASS: %s' % figures)
        return 0
    print('HOST LIMIT: the plug-in plays and reports the learned value, Ardour\'s control keeps the old one: %s' % figures)
    return 2

if __name__ == '__main__':
    if len(sys.argv) == 5 and sys.argv[1] == 'bind':
        bind(sys.argv[2], int(sys.argv[3]), sys.argv[4])
        sys.exit(0)
    if len(sys.argv) == 7 and sys.argv[1] == 'judge':
        sys.exit(judge(sys.argv[2], sys.argv[3], sys.argv[4], float(sys.argv[5]), float(sys.argv[6])))
    print(__doc__)
    sys.exit(1)
