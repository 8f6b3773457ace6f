#!/usr/bin/env python3
"""Compares saved Ardour sessions holding one Vantrel (VST3) instance with a reference session, in
three sets of values: the plug-in's own state (the parameters in its chunk, by id), Ardour's saved
controls (by parameter index) and Ardour's saved reading of the plug-in (its port values, by id).
A value differs when it is missing or more than 1e-6 away from the reference's. Within each
session it also holds Ardour's controls against the plug-in's state: the two must agree on which
values moved from the reference's (the plug-in's parameters are matched to Ardour's by their VST3
ids); a value Ardour shows moved while the plug-in holds the reference's, or the other way, is a
disagreement.

Usage: compare.py [--differ N] [--user INDEX --log RUN.log --values VALUES.log] REFERENCE.ardour SESSION.ardour...
       compare.py --held RUN.log VALUES.log

A session passes when each of the three sets differs from the reference's in exactly N values
(default 0: it equals the reference) and its controls agree with its plug-in's state. One line
per session, starting with PASS, FAIL or HOST LIMIT, saying what was compared and how many values
differ in each set; the ids that differ follow when they are few.

HOST LIMIT: Ardour 7.3 keeps 512 changes a cycle; a run of programs hands it each program's moved
values, and a change beyond 512 held in one cycle is dropped by Ardour before it reaches the
plug-in. With --user INDEX (the parameter the user changed, by Ardour's index), the run's log (its
CALL and CHANGE lines) and the values each program sets (programs.lua's VALUES lines), a failing
session whose only wrong values are the user's parameter, at a time Ardour held more than 512
changes, is Ardour's limit, not the plug-in's fault: the line says HOST LIMIT with the count.
Every other failure is the plug-in's. Exit status 0 when all pass, 2 when the worst is a HOST
LIMIT, 1 when any fails or cannot be read.

--held prints "HELD <changes Ardour held when the user's change came> MOST <the most it held in one
cycle>" from a run's log: a cycle that ran while no program call held the plug-in takes what was
held (the meter's sample count, before and after each call, tells which cycles ran when)."""
import base64, os, struct, sys, xml.etree.ElementTree as ET

KEPT = 512  # the changes Ardour 7.3 keeps a cycle

def vst3_id(name):
    """The VST3 id the plug-in's framework gives a parameter id: its string hash, sign bit cleared."""
    h = 0
    for c in name:
        h = (31 * h + ord(c)) & 0xFFFFFFFF
    return str(h & 0x7FFFFFFF)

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
        # Ardour saves a port for each control, both in its index order.
        index = dict(zip((p.get('id') for p in plug.iter('Port')), sorted(controls, key=int)))
        return state, controls, ports, index
    raise ValueError('no VST3 processor in ' + path)

def differing(values, reference):
    keys = set(values) | set(reference)
    return sorted(k for k in keys if k not in values or k not in reference or abs(values[k] - reference[k]) > 1e-6)

def disagreeing(session, reference):
    """The plug-in's parameters whose move from the reference the plug-in's state and Ardour's
    control tell differently, as (state id, index, plug-in moved, Ardour moved)."""
    (state, controls, _, index), (rstate, rcontrols, _, _) = session, reference
    found = []
    for sid in sorted(set(state) & set(rstate)):
        i = index.get(vst3_id(sid))
        if i is None or i not in controls or i not in rcontrols:
            continue
        plugin = abs(state[sid] - rstate[sid]) > 1e-6
        ardour = abs(controls[i] - rcontrols[i]) > 1e-6
        if plugin != ardour:
            found.append((sid, i, plugin, ardour))
    return found

def held(log_path, values_path):
    """(changes Ardour held when the user's change came, or None without one; the most it held in one cycle)."""
    values = {}
    with open(values_path) as f:
        for line in f:
            if line.startswith('VALUES '):
                label, _, rest = line[7:].rstrip('\n').partition('|')
                values[label] = [float(v) for v in rest.split()]
    previous, holding, most, last_end, at_change = values['(initial)'], 0, 0, None, None
    with open(log_path) as f:
        for line in f:
            if line.startswith('CALL '):
                before, after, label = line[5:].rstrip('\n').split(' ', 2)
                if last_end is None or int(before) > last_end:
                    holding = 0  # a cycle ran since the last call: the plug-in took what Ardour held
                moved = sum(1 for a, b in zip(values[label], previous) if abs(a - b) > 1e-6)
                previous = values[label]
                holding += moved
                most = max(most, holding)
                last_end = int(after)
            elif line.startswith('CHANGE ') and at_change is None:
                at = int(line.split()[1])
                at_change = holding if last_end is not None and at <= last_end else 0
    return at_change, most

def main(args):
    expected, user, log, values = 0, None, None, None
    if args[:1] == ['--held']:
        if len(args) != 3:
            raise SystemExit(__doc__)
        at, most = held(args[1], args[2])
        print(f'HELD {at if at is not None else "-"} MOST {most}')
        return 0
    while args[:1] and args[0].startswith('--'):
        option, value, args = args[0], args[1], args[2:]
        if option == '--differ':
            expected = int(value)
        elif option == '--user':
            user = value
        elif option == '--log':
            log = value
        elif option == '--values':
            values = value
        else:
            raise SystemExit(__doc__)
    if len(args) < 2:
        raise SystemExit(__doc__)

    reference_path, paths = args[0], args[1:]
    try:
        reference = load(reference_path)
    except (OSError, ValueError, ET.ParseError) as error:
        print(f'FAIL: reference {reference_path} cannot be read: {error}')
        return 1

    worst = 0
    for path in paths:
        if not os.path.exists(path):
            print(f'FAIL {path}: no saved session')
            worst = 1
            continue
        try:
            session = load(path)
        except (OSError, ValueError, ET.ParseError) as error:
            print(f'FAIL {path}: cannot be read: {error}')
            worst = 1
            continue
        names = ('plug-in state', "Ardour's controls", 'ports')
        diffs = [differing(values_, ref) for values_, ref in zip(session[:3], reference[:3])]
        apart = disagreeing(session, reference)
        ok = all(len(d) == expected for d in diffs) and not apart
        counts = '; '.join(f'{name}: {len(d)} of {len(ref)} differ' for name, d, ref in zip(names, diffs, reference))
        counts += f"; Ardour's controls against the plug-in's state: {len(apart)} disagree"
        status, word, why = 0, 'PASS', ''
        if not ok:
            status, word = 1, 'FAIL'
            if user is not None and log and values:
                index = session[3]
                ids = {k for k, i in index.items() if i == user}
                sids = {sid for sid in session[0] if vst3_id(sid) in ids}
                only_user = (set(diffs[0]) <= sids and set(diffs[1]) <= {user} and set(diffs[2]) <= ids
                             and all(i == user for _, i, _, _ in apart))
                try:
                    at, most = held(log, values)
                except (OSError, KeyError, ValueError) as error:
                    at, most = None, 0
                    why = f' (the changes Ardour held cannot be counted: {error!r})'
                if at is not None and not why:
                    why = (f' (Ardour held about {at} changes from the run when the user\'s change came, '
                           f'{most} at most in one cycle; it keeps {KEPT})')
                    if only_user and at + 1 > KEPT:
                        status, word = 2, 'HOST LIMIT'
                        why += ': Ardour dropped the user\'s change, the plug-in holds every other value'
        print(f'{word} {path} against {reference_path} (passes at {expected} in each): {counts}{why}')
        for name, d, values_, ref in zip(names, diffs, session, reference):
            if 0 < len(d) < 15:
                print(f'   {name}:', ', '.join(f'{k} {values_.get(k, "missing")} (reference {ref.get(k, "missing")})' for k in d))
        if 0 < len(apart) < 15:
            print("   Ardour's controls against the plug-in's state:", ', '.join(
                f'{sid} (index {i}: {"the plug-in moved it, Ardour shows the reference" if p else "Ardour shows it moved, the plug-in holds the reference"})'
                for sid, i, p, _ in apart))
        worst = 1 if 1 in (worst, status) else max(worst, status)
    return worst

if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
