#!/usr/bin/env python3
"""Judges what the checks' meter heard (a meter.txt a check's Lua script wrote: a header of named
sample positions, "cycle 1024 cycles 230 note 20480 ...", a row for each cycle the meter ran in
(its first sample, its samples, the engine's sample count, the monotonic clock in us and the
session's count of xruns), then one
output sample a line, the left channel after the plug-in at 48 kHz). Each command prints one line
starting with PASS or FAIL and saying what was measured (more lines may follow), and exits 1 on
FAIL.
Usage: meter.py COMMAND METER_TXT... (the commands below)

A cycle Ardour skipped leaves no samples in the meter, so it is read from the rows: a cycle the
engine ran without the track (a lock the track's processing could not take) as the engine's count
running ahead of the meter's, a cycle the engine skipped whole (its own process lock taken: Ardour
counts an xrun and leaves the cycle out of its count) as a step of the xruns. (A cycle Ardour ran
without the plug-in alone, as it does while a program call holds the plug-in's VST3 process lock,
reaches the meter as a cycle of silence: the rows do not show it, the gaps command measures it.) Time is also lost
to a cycle that came late by a whole cycle: with a sound card that is an xrun (the card played
nothing meanwhile); the dummy backend counts none, and on a busy machine its thread stalls so
(it also never makes up the time it oversleeps, so its clock runs 0.7% to 5% ahead of the
samples). A cycle whose clock is at least 7/8 of a cycle further ahead of the samples than in
the earliest of the 4 cycles before counts as late. Our plug-in treats skipped time and such
late cycles as a pause, by design: a released note ends there. The sound after one is no measure
of the plug-in, so the commands that compare sound judge only up to the first, and their line
says when one was seen ("Ardour skipped or lost time ...").

  released RUN     bypass.lua's run: the key was let go while bypassed; passes when nothing of it
                   sounds after the enable (below -90 dBFS from there to the end)
  sounding RUN     bypass.lua's control run (no bypass): passes when the note still sounds in the
                   50 ms after the enable's time (above -40 dBFS), as the bypass would have cut;
                   where Ardour skipped or lost time after the key was let go and before that window
                   ends, passes when the note sounds up to the skip (the 50 ms before it)
  note RUN REF ALONE
                   afterrun.lua's note struck after an edit: passes when it sounds as the same note
                   after the reference's edit (the two differ by less than 5% of the reference's
                   level, sample by sample over 600 ms from the first sound, or up to the
                   first time Ardour skipped or lost in any of the runs; two runs of one session differ
                   by about 0.2%), measuring its difference from the note without the edit too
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
    """The header's named positions (with 'skips': the time Ardour skipped or lost, as (meter
    sample at which, samples, what)) and the samples."""
    with open(path) as f:
        head = f.readline().split()
        marks = {head[i]: int(head[i + 1]) for i in range(0, len(head) - 1, 2)}
        rows = [tuple(int(v) for v in f.readline().split()) for _ in range(marks.get('cycles', 0))]
        samples = [float(line) for line in f]
    skips = []
    for (at, n, engine, _, xruns), (_, _, following, _, later) in zip(rows, rows[1:]):
        if following - engine > n:
            skips.append((at + n, following - engine - n, 'the track skipped'))
        if later > xruns:
            skips.append((at + n, (later - xruns) * n, 'the engine skipped: an xrun'))
    # The clock's lead on the engine's samples, in samples; the cycles late by 7/8 of one or more.
    lead = [clock * RATE / 1e6 - engine for _, _, engine, clock, _ in rows]
    for i in range(4, len(rows)):
        late = lead[i] - min(lead[i - 4:i])
        if late >= 0.875 * rows[i - 1][1] and not any(at == rows[i][0] for at, _, _ in skips):
            skips.append((rows[i][0], round(late), 'a cycle late: an xrun with a sound card'))
    marks['skips'] = sorted(skips)
    return marks, samples

def first_skip(m, start, end):
    """The first sample (on the meter's clock) in [start, end) at which Ardour skipped or lost time, or None."""
    return next((at for at, _, _ in m['skips'] if start <= at < end), None)

def skipped(m, start=0, end=None):
    """What the line says of the time Ardour skipped or lost in [start, end): '' when none."""
    found = [s for s in m['skips'] if start <= s[0] < (end if end is not None else float('inf'))]
    if not found:
        return ''
    at, length, what = found[0]
    return (f'; Ardour skipped or lost time {len(found)} time(s), the first {ms(at - start):.1f} ms '
            f'from the start ({length} samples, {what})')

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

def compared(*runs, length=RATE * 6 // 10):
    """Each note's first sound and how long the notes can be compared: 600 ms (the 400 ms note, its
    release and the delay's first echoes), or up to the first time Ardour skipped or lost in any of them."""
    starts = [onset(x, m['note']) for m, x in runs]
    for (m, _), a in zip(runs, starts):
        at = first_skip(m, a, a + length)
        if at is not None:
            length = at - a
    return starts, length

def difference(run, reference, length):
    """How far two notes differ: the RMS of their difference over the reference's RMS, each from its
    first sound, over length samples."""
    (mr, xr), (mf, xf) = run, reference
    a, b = onset(xr, mr['note']), onset(xf, mf['note'])
    u, v = xr[a:a + length], xf[b:b + length]
    if length <= 0 or len(u) < length or len(v) < length:
        return float('inf')
    level = math.sqrt(sum(t * t for t in v) / length)
    return math.sqrt(sum((s - t) ** 2 for s, t in zip(u, v)) / length) / level if level > 0 else float('inf')

def gaps_seen(runs, names, length):
    """What the line says of the skips that cut the comparison short: '' when none did."""
    if length >= RATE * 6 // 10:
        return ''
    cut = [n for (m, x), n in zip(runs, names) if first_skip(m, onset(x, m['note']), onset(x, m['note']) + RATE * 6 // 10) is not None]
    return f'; Ardour skipped or lost time {ms(length):.0f} ms into the note in {", ".join(cut)}: compared up to it'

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
                   f'before the bypass {before:.1f} dBFS; after the enable peak {level:.1f} dBFS, {where}'
                   f'{skipped(m, m["base"])}')

def sounding(path):
    m, x = load(path)
    off = m['off']
    at = first_skip(m, off, m['enable'] + RATE // 20)
    if at is None:
        level = db(peak(x[m['enable']:m['enable'] + RATE // 20]))
        return verdict(level > -40, f'no bypass: {level:.1f} dBFS in the 50 ms after the enable\'s time{skipped(m, m["base"])}')
    # A skip after the key was let go ends its release by design (a pause): the note is heard up to it.
    level = db(peak(x[max(off, at - RATE // 20):at]))
    when = f'{ms(abs(m["enable"] - at)):.1f} ms {"before" if at < m["enable"] else "after"} the enable\'s time'
    return verdict(level > -40, f'no bypass: {level:.1f} dBFS in the 50 ms before Ardour skipped or lost time {when} '
                                f'(the release ends there by design: judged up to it)'
                                f'{skipped(m, m["base"])}')

def note(run, reference, alone):
    r, f, a = load(run), load(reference), load(alone)
    _, length = compared(r, f, a)
    d, other = difference(r, f, length), difference(r, a, length)
    return verdict(d < 0.05, f'the note after the edit differs from the reference\'s by {100 * d:.1f}% '
                             f'(from the note without the edit by {100 * other:.1f}%)'
                             f'{gaps_seen((r, f, a), ("the run", "the reference", "the note alone"), length)}')

def differs(reference, alone):
    f, a = load(reference), load(alone)
    _, length = compared(f, a)
    d = difference(f, a, length)
    return verdict(d > 0.2, f'the edit\'s reference differs from the note without the edit by {100 * d:.1f}%'
                            f'{gaps_seen((f, a), ("the reference", "the note alone"), length)}')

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
                     f'{worst:.3f}, the note\'s own {own:.3f}; {len(stray)} gaps away from any call{skipped(m, begin)}')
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
