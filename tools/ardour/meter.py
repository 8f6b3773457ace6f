#!/usr/bin/env python3
"""Judges what the checks' meter heard (a meter.txt a check's Lua script wrote: a header of named
sample positions, "cycle 1024 note 20480 ...", then one output sample a line, the left channel
after the plug-in at 48 kHz). Each command prints one line starting with PASS or FAIL and saying
what was measured (more lines may follow), and exits 1 on FAIL.

  released RUN     bypass.lua's run: the key was let go while bypassed; passes when nothing of it
                   sounds after the enable (below -90 dBFS from there to the end)
  sounding RUN     bypass.lua's control run (no bypass): passes when the note still sounds in the
                   50 ms after the enable's time (above -40 dBFS), as the bypass would have cut
  note RUN REF ALONE
                   afterrun.lua's note struck after an edit: passes when it sounds as the same note
                   after the reference's edit (the two differ by less than 5% of the reference's
                   level, sample by sample over 600 ms from the first sound; two runs of one session differ by
                   about 0.2%), measuring its difference from the note without the edit too
  differs REF ALONE
                   the same measure between an edit's reference and the session without the edit:
                   passes when they differ by more than 20% (else the edit cannot be heard and the
                   edit's runs would prove nothing)
  bypassed RUN     afterrun.lua's bypass asked while a run of programs goes on, a note sounding:
                   fails when the last sound before the bypass holds is a burst after silence (no
                   longer than one cycle, after samples Ardour left silent since the request): the
                   first bypassed block falling from the note's level after a gap, where a bypass
                   has nothing left to fall from. Measures that block (its time after the request,
                   its step out of the silence, its peak) against the note's own largest step in
                   the 200 ms before the run
  gaps RUN         gaps.lua's held note: for each program call, whether it spanned a cycle's
                   boundary and how many samples Ardour left silent; passes when every step out of
                   a gap (the first sample after it) is no larger than the note's own largest step
                   elsewhere: the sound rises from the silence instead of stepping out of it"""
import math, sys

RATE = 48000

def load(path):
    with open(path) as f:
        head = f.readline().split()
        samples = [float(line) for line in f]
    return {head[i]: int(head[i + 1]) for i in range(0, len(head) - 1, 2)}, samples

def db(value):
    return 20 * math.log10(value) if value > 0 else -999.0

def peak(samples):
    return max((abs(v) for v in samples), default=0.0)

def ms(samples):
    return samples * 1000.0 / RATE

def silences(x, start, end, shortest):
    """(first sample, length) of every stretch of exact zeros at least shortest long in [start, end)."""
    found, i = [], start
    while i < end:
        if x[i] == 0.0:
            j = i
            while j < end and x[j] == 0.0:
                j += 1
            if j - i >= shortest:
                found.append((i, j - i))
            i = j
        else:
            i += 1
    return found

def onset(x, at):
    while at < len(x) and abs(x[at]) < 1e-4:
        at += 1
    return at

def difference(run, reference, length=RATE * 6 // 10):
    """How far two notes differ: the RMS of their difference over the reference's RMS, each from its
    first sound, over 600 ms (the 400 ms note, its release and the delay's first echoes)."""
    (mr, xr), (mf, xf) = run, reference
    a, b = onset(xr, mr['note']), onset(xf, mf['note'])
    u, v = xr[a:a + length], xf[b:b + length]
    if len(u) < length or len(v) < length:
        return float('inf')
    level = math.sqrt(sum(t * t for t in v) / length)
    return math.sqrt(sum((s - t) ** 2 for s, t in zip(u, v)) / length) / level if level > 0 else float('inf')

def verdict(passed, text):
    print(('PASS ' if passed else 'FAIL ') + text)
    return 0 if passed else 1

def released(path):
    m, x = load(path)
    before = db(peak(x[m['base']:m['bypass']]))
    after = x[m['enable']:]
    level = db(peak(after))
    first = next((i for i, v in enumerate(after) if abs(v) > 10 ** (-90 / 20)), None)
    where = 'nothing above -90 dBFS' if first is None else f'first above -90 dBFS {ms(first):.1f} ms after it'
    return verdict(before > -40 and level < -90,
                   f'before the bypass {before:.1f} dBFS; after the enable peak {level:.1f} dBFS, {where}')

def sounding(path):
    m, x = load(path)
    level = db(peak(x[m['enable']:m['enable'] + RATE // 20]))
    return verdict(level > -40, f'no bypass: {level:.1f} dBFS in the 50 ms after the enable\'s time')

def note(run, reference, alone):
    r, f, a = load(run), load(reference), load(alone)
    d, other = difference(r, f), difference(r, a)
    return verdict(d < 0.05, f'the note after the edit differs from the reference\'s by {100 * d:.1f}% '
                             f'(from the note without the edit by {100 * other:.1f}%)')

def differs(reference, alone):
    d = difference(load(reference), load(alone))
    return verdict(d > 0.2, f'the edit\'s reference differs from the note without the edit by {100 * d:.1f}%')

def bypassed(path):
    m, x = load(path)
    cycle, start, at, end = m['cycle'], m['start'], m['bypass'], m['enable']
    own = max(abs(x[k] - x[k - 1]) for k in range(start - RATE // 5, start))
    last = next((i for i in range(end - 1, at - 1, -1) if x[i] != 0.0), None)
    if last is None:
        return verdict(True, f'silent from the request on; the note\'s own step {own:.3f}')
    # The last sound before the bypass held: back to the silence before it, if any since the request.
    begin = last
    while begin > at and not all(v == 0.0 for v in x[begin - 32:begin]):
        begin -= 1
    silent = sum(length for _, length in silences(x, at, last, 32))
    if begin <= at:
        return verdict(True, f'fell from the note {ms(last + 1 - at):.0f} ms after the request, no silence before it; '
                             f'{silent} samples silent meanwhile; the note\'s own step {own:.3f}')
    length = last + 1 - begin
    burst = length <= cycle
    return verdict(not burst, f'the last sound {ms(begin - at):.0f} ms after the request, after {silent} silent '
                              f'samples: {length} samples ({"a burst after silence" if burst else "the note going on"}), '
                              f'step out of the silence {abs(x[begin]):.3f}, peak {db(peak(x[begin:last + 1])):.1f} dBFS; '
                              f'the note\'s own step {own:.3f}')

def gaps(path):
    m, x = load(path)
    cycle, calls = m['cycle'], sum(1 for k in m if k.startswith('call'))
    begin = onset(x, m['note']) + RATE // 20
    found = silences(x, begin, len(x), 32)
    edges = {k for first, length in found for k in (first, first + length)}
    own = max(abs(x[k] - x[k - 1]) for k in range(begin + 1, len(x)) if k not in edges)
    spanned = lost = 0
    lines, steps = [], []
    for i in range(1, calls + 1):
        call, returned = m[f'call{i}'], m[f'returned{i}']
        mine = [(first, length) for first, length in found if call <= first <= returned + cycle]
        spanned += returned > call
        lost += sum(length for _, length in mine)
        for first, length in mine:
            out = abs(x[first + length]) if first + length < len(x) else 0.0
            steps.append(out)
            lines.append(f'   call {i}: {length} samples silent ({ms(length):.1f} ms), step into the gap '
                         f'{abs(x[first - 1]):.3f}, out of it {out:.3f}')
    stray = [g for g in found if not any(m[f'call{i}'] <= g[0] <= m[f'returned{i}'] + cycle for i in range(1, calls + 1))]
    worst = max(steps, default=0.0)
    status = verdict(worst <= own and not stray,
                     f'{calls} calls, {spanned} spanned a cycle\'s boundary, {len(steps)} left a gap, '
                     f'{lost} samples silent ({lost / cycle:.1f} cycles of {cycle}); largest step out of a gap '
                     f'{worst:.3f}, the note\'s own {own:.3f}; {len(stray)} gaps away from any call')
    print('\n'.join(lines))
    return status

commands = {'released': released, 'sounding': sounding, 'note': note, 'differs': differs,
            'bypassed': bypassed, 'gaps': gaps}
if len(sys.argv) < 3 or sys.argv[1] not in commands:
    raise SystemExit(__doc__)
try:
    sys.exit(commands[sys.argv[1]](*sys.argv[2:]))
except (OSError, ValueError, KeyError, IndexError, TypeError) as error:
    print(f'FAIL cannot judge {sys.argv[2:]}: {error!r}')
    sys.exit(1)
