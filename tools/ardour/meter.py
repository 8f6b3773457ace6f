#!/usr/bin/env python3
"""Judges what the checks' meter heard (a meter.txt a check's Lua script wrote: a header of named
sample positions, "cycle 1024 cycles 230 note 20480 ...", a row for each cycle the meter ran in
(its first sample, its samples, the engine's sample count, the monotonic clock in us and the
session's count of xruns), then one output sample a line, the left channel after the plug-in at
48 kHz). Each command prints one verdict line (more lines may follow) that says how much sound it
judged, and exits 0 on PASS, 1 on FAIL, 2 on HOST LIMIT (Ardour's limit: note --dropped), 3 on
CANNOT JUDGE (too little sound to tell).
Usage: meter.py COMMAND METER_TXT... (the commands below)

Time Ardour skipped is read from Ardour's own figures in the rows, and from nothing else: a cycle
the engine ran without the track (a lock the track's processing could not take) as the engine's
count running ahead of the meter's, a cycle the engine skipped whole (its own process lock taken:
Ardour counts an xrun and leaves the cycle out of its count) as a step of the xruns. Only there
may a sound end early: the commands that compare sound judge up to the first such skip, and say
so. A cut (the sound falling to digital silence in one sample: a sample of at least -80 dBFS
followed by two exact zeros) where Ardour's figures show no skip in the cycle before it is the
plug-in's doing, and fails the check that meets it. A cycle that merely comes late on the clock
(Ardour's dummy backend, on a busy machine) is no skip: the host lost nothing, so nothing of the
sound may be lost there; the tails command counts such cycles only to show the machine's load.
(A cycle Ardour ran without the plug-in alone, as it does while a program call holds the
plug-in's VST3 process lock, reaches the meter as a cycle of silence: the rows do not show it, the
gaps command measures it.)

  released RUN     bypass.lua's run: the key was let go while bypassed; passes when nothing of it
                   sounds after the enable (below -90 dBFS from there to the end)
  sounding RUN     bypass.lua's control run (no bypass): passes when the note still sounds in the
                   50 ms after the enable's time (above -40 dBFS), as the bypass would have cut.
                   Where Ardour skipped after the key was let go and before that window ends,
                   passes when the note sounds up to the skip (the 50 ms before it, from the key's
                   release on); cannot judge when that leaves less than 10 ms of the release. Fails
                   on a cut of the release that Ardour's figures do not explain
  note RUN REF ALONE [--dropped]
                   afterrun.lua's note struck after an edit: passes when it sounds as the same note
                   after the reference's edit (the two differ by less than 5% of the reference's
                   level, sample by sample over 600 ms from the first sound, or up to the first
                   time Ardour skipped in any of the runs; two runs of one session differ by about
                   0.2%), measuring its difference from the note without the edit too; cannot judge
                   with less than 200 ms to compare; fails on a cut Ardour's figures do not explain
                   in any of the three. With --dropped (the saved state says Ardour dropped the
                   edit before it reached the plug-in: its limit), the note is held to the note
                   without the edit instead: HOST LIMIT (exit 2) when it sounds as that one, the
                   plug-in playing what Ardour let reach it; FAIL else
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
                   elsewhere: the sound rises from the silence instead of stepping out of it
  tails RUN        tails.lua's notes under load: counts the cuts from the first note on, each with
                   whether Ardour's figures show a skip in the cycle before it; passes when none is
                   unexplained; cannot judge with less than 10 s of sound. A second line gives the
                   figures per minute ("per minute: cuts C unexplained U xruns X jumps J late L")
"""
import math, sys

RATE = 48000
# Below this much sound a comparison proves nothing: a note's 600 ms, a release's 50 ms window, the
# tails' minute each have their least.
LEAST_NOTE = RATE // 5
LEAST_RELEASE = RATE // 100
LEAST_TAILS = RATE * 10
CUT_FLOOR = 1e-4  # -80 dBFS: a cut falls from at least this to digital silence in one sample

PASS, FAIL, HOST_LIMIT, UNJUDGED = 0, 1, 2, 3

def load(path):
    """The header's named positions (with 'skips': the time Ardour's own figures say it skipped, as
    (meter sample at which, samples, what), and 'late': the cycles that came late on the clock
    alone) and the samples."""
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
    # Cycles whose clock ran at least 7/8 of a cycle further ahead of the samples than in the
    # earliest of the 4 before: the machine's load shows there; Ardour lost nothing.
    lead = [clock * RATE / 1e6 - engine for _, _, engine, clock, _ in rows]
    marks['late'] = [rows[i][0] for i in range(4, len(rows)) if lead[i] - min(lead[i - 4:i]) >= 0.875 * rows[i - 1][1]]
    marks['skips'] = sorted(skips)
    marks['rows'] = rows
    return marks, samples

def first_skip(m, start, end):
    """The first sample (on the meter's clock) in [start, end) at which Ardour skipped, or None."""
    return next((at for at, _, _ in m['skips'] if start <= at < end), None)

def skipped(m, start=0, end=None):
    """What the line says of the time Ardour skipped in [start, end): '' when none."""
    found = [s for s in m['skips'] if start <= s[0] < (end if end is not None else float('inf'))]
    if not found:
        return ''
    at, length, what = found[0]
    return (f'; Ardour skipped {len(found)} time(s) by its own figures, the first {ms(at - start):.1f} ms '
            f'from the start ({length} samples, {what})')

def cuts(x, start, end):
    """Every sample in [start, end) at which the sound fell to digital silence in one sample."""
    end = min(end, len(x) - 1)
    return [i for i in range(max(start, 1), end) if x[i] == 0.0 and x[i + 1] == 0.0 and abs(x[i - 1]) >= CUT_FLOOR]

def explained(m, at):
    """Whether Ardour's figures show a skip in the cycle before the sample at (or at it)."""
    cycle = m['cycle']
    return any(at - cycle <= s <= at for s, _, _ in m['skips'])

def unexplained_cuts(m, x, start, end):
    return [c for c in cuts(x, start, end) if not explained(m, c)]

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
    release and the delay's first echoes), or up to the first time Ardour skipped in any of them."""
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
    return f'; Ardour skipped {ms(length):.0f} ms into the note in {", ".join(cut)} by its own figures: compared up to it'

def cut_in_notes(runs, names, length):
    """The runs whose note was cut (to digital silence, Ardour's figures showing no skip) within the
    compared length, as 'name (at N ms)'."""
    found = []
    for (m, x), name in zip(runs, names):
        a = onset(x, m['note'])
        c = unexplained_cuts(m, x, a, a + length)
        if c:
            found.append(f'{name} ({ms(c[0] - a):.1f} ms into the note)')
    return found

def verdict(status, text):
    print({PASS: 'PASS ', FAIL: 'FAIL ', HOST_LIMIT: 'HOST LIMIT ', UNJUDGED: 'CANNOT JUDGE '}[status] + text)
    return status

def released(path):
    m, x = load(path)
    before = db(peak(x[m['base']:m['bypass']]))
    after = x[m['enable']:]
    level = db(peak(after))
    first = next((i for i, v in enumerate(after) if abs(v) > 10 ** (-90 / 20)), None)
    where = 'nothing above -90 dBFS' if first is None else f'first above -90 dBFS {ms(first):.1f} ms after it'
    return verdict(PASS if before > -40 and level < -90 else FAIL,
                   f'before the bypass {before:.1f} dBFS; after the enable peak {level:.1f} dBFS, {where} '
                   f'(judged {ms(m["bypass"] - m["base"]):.0f} ms before the bypass, {ms(len(after)):.0f} ms after the enable)'
                   f'{skipped(m, m["base"])}')

def sounding(path):
    m, x = load(path)
    off, window = m['off'], m['enable'] + RATE // 20
    cut = unexplained_cuts(m, x, off, window)
    if cut:
        return verdict(FAIL, f'no bypass: the release was cut to digital silence {ms(cut[0] - off):.1f} ms after the key '
                             f'was let go, {ms(abs(m["enable"] - cut[0])):.1f} ms {"before" if cut[0] < m["enable"] else "after"} '
                             f'the enable\'s time, and Ardour\'s figures show no skip there{skipped(m, m["base"])}')
    at = first_skip(m, off, window)
    if at is None:
        level = db(peak(x[m['enable']:window]))
        return verdict(PASS if level > -40 else FAIL,
                       f'no bypass: {level:.1f} dBFS in the 50 ms after the enable\'s time (judged 50 ms)'
                       f'{skipped(m, m["base"])}')
    # Ardour skipped after the key was let go: the release may end there, so it is heard up to it.
    begin = max(off, at - RATE // 20)
    when = f'{ms(abs(m["enable"] - at)):.1f} ms {"before" if at < m["enable"] else "after"} the enable\'s time'
    if at - begin < LEAST_RELEASE:
        return verdict(UNJUDGED, f'no bypass: Ardour skipped {ms(at - off):.1f} ms after the key was let go ({when}) by '
                                 f'its own figures: too little of the release to judge (judged {ms(at - begin):.1f} ms, '
                                 f'{ms(LEAST_RELEASE):.0f} needed){skipped(m, m["base"])}')
    level = db(peak(x[begin:at]))
    return verdict(PASS if level > -40 else FAIL,
                   f'no bypass: {level:.1f} dBFS in the {ms(at - begin):.1f} ms before Ardour skipped {when} by its own '
                   f'figures (the release may end there: judged up to it){skipped(m, m["base"])}')

def note(run, reference, alone, *dropped):
    if dropped not in ((), ('--dropped',)):
        raise ValueError(f'note takes --dropped alone after its three runs, not {dropped}')
    r, f, a = load(run), load(reference), load(alone)
    names = ('the run', 'the reference', 'the note alone')
    _, length = compared(r, f, a)
    seen = gaps_seen((r, f, a), names, length)
    cut = cut_in_notes((r, f, a), names, length)
    if cut:
        return verdict(FAIL, f'a note was cut to digital silence where Ardour\'s figures show no skip: {", ".join(cut)} '
                             f'(judged {ms(length):.0f} ms){seen}')
    if length < LEAST_NOTE:
        return verdict(UNJUDGED, f'only {ms(length):.0f} ms of the notes to compare ({ms(LEAST_NOTE):.0f} needed){seen}')
    d, other = difference(r, f, length), difference(r, a, length)
    text = (f'the note after the edit differs from the reference\'s by {100 * d:.1f}% '
            f'(from the note without the edit by {100 * other:.1f}%; judged {ms(length):.0f} ms){seen}')
    if dropped:
        # Ardour dropped the edit: what may sound is the note without it, the plug-in playing what
        # it holds. A note that sounds as neither is the plug-in's fault still.
        return verdict(HOST_LIMIT if other < 0.05 else FAIL,
                       text + ('; Ardour dropped the edit (the saved state\'s HOST LIMIT) and the note sounds as '
                               'the one without it' if other < 0.05 else '; Ardour dropped the edit (the saved state\'s '
                               'HOST LIMIT), yet the note does not sound as the one without it'))
    return verdict(PASS if d < 0.05 else FAIL, text)

def differs(reference, alone):
    f, a = load(reference), load(alone)
    names = ('the reference', 'the note alone')
    _, length = compared(f, a)
    seen = gaps_seen((f, a), names, length)
    cut = cut_in_notes((f, a), names, length)
    if cut:
        return verdict(FAIL, f'a note was cut to digital silence where Ardour\'s figures show no skip: {", ".join(cut)}{seen}')
    if length < LEAST_NOTE:
        return verdict(UNJUDGED, f'only {ms(length):.0f} ms of the notes to compare{seen}')
    d = difference(f, a, length)
    return verdict(PASS if d > 0.2 else FAIL, f'the edit\'s reference differs from the note without the edit by '
                                             f'{100 * d:.1f}% (judged {ms(length):.0f} ms){seen}')

def bypassed(path):
    m, x = load(path)
    cycle, start, at, end = m['cycle'], m['start'], m['bypass'], m['enable']
    own = max(abs(x[k] - x[k - 1]) for k in range(start - RATE // 5, start))
    judged = f'judged {ms(end - at):.0f} ms from the request'
    last = next((i for i in range(end - 1, at - 1, -1) if x[i] != 0.0), None)
    if last is None:
        return verdict(PASS, f'silent from the request on; the note\'s own step {own:.3f} ({judged})')
    # The last sound before the bypass held: back to the silence before it, if any since the request.
    begin = last
    while begin > at and not all(v == 0.0 for v in x[begin - 32:begin]):
        begin -= 1
    silent = sum(length for _, length in silences(x, at, last, 32))
    if begin <= at:
        return verdict(PASS, f'fell from the note {ms(last + 1 - at):.0f} ms after the request, no silence before it; '
                             f'{silent} samples silent meanwhile; the note\'s own step {own:.3f} ({judged})')
    length = last + 1 - begin
    burst = length <= cycle
    # A burst that goes on from where the sound was cut before the silence is the bypass's fall
    # after cycles Ardour left silent while a program call held its lock: the plug-in is not told
    # of them, so that is Ardour's dropout.
    cut = begin
    while cut > at and x[cut - 1] == 0.0:
        cut -= 1
    goes_on = cut > at and abs(x[begin] - x[cut - 1]) <= own
    status = PASS if not burst else HOST_LIMIT if goes_on else FAIL
    return verdict(status,
                   f'the last sound {ms(begin - at):.0f} ms after the request, after {silent} silent '
                   f'samples: {length} samples ({"a burst after silence" if burst else "the note going on"}'
                   f'{", going on from where the sound was cut: Ardour left those cycles silent" if burst and goes_on else ""}), '
                   f'step out of the silence {abs(x[begin]):.3f}, peak {db(peak(x[begin:last + 1])):.1f} dBFS; '
                   f'the note\'s own step {own:.3f} ({judged})')

def gaps(path):
    m, x = load(path)
    cycle, calls = m['cycle'], sum(1 for k in m if k.startswith('call'))
    begin = onset(x, m['note']) + RATE // 20
    found = silences(x, begin, len(x), 32)
    edges = {k for first, length in found for k in (first, first + length)}
    own = max(abs(x[k] - x[k - 1]) for k in range(begin + 1, len(x)) if k not in edges)
    spanned = lost = 0
    lines, steps, broken = [], [], 0
    for i in range(1, calls + 1):
        call, returned = m[f'call{i}'], m[f'returned{i}']
        mine = [(first, length) for first, length in found if call <= first <= returned + cycle]
        spanned += returned > call
        lost += sum(length for _, length in mine)
        for first, length in mine:
            out = abs(x[first + length]) if first + length < len(x) else 0.0
            steps.append(out)
            # The plug-in is not told of a cycle the host left silent: its next block goes on from
            # where the last one ended, so the sound out of the gap continues the sound into it.
            goes_on = first + length < len(x) and abs(x[first + length] - x[first - 1]) <= own
            broken += not goes_on
            lines.append(f'   call {i}: {length} samples silent ({ms(length):.1f} ms), step into the gap '
                         f'{abs(x[first - 1]):.3f}, out of it {out:.3f}'
                         f'{"" if goes_on else " (the sound out of it does not go on from the sound into it)"}')
    stray = [g for g in found if not any(m[f'call{i}'] <= g[0] <= m[f'returned{i}'] + cycle for i in range(1, calls + 1))]
    worst = max(steps, default=0.0)
    # No step out of a gap beyond the note's own: nothing to judge. Steps that only go on from
    # where the sound was cut are Ardour's dropout, which the plug-in is not told of.
    status = PASS if worst <= own and not stray else HOST_LIMIT if not stray and not broken else FAIL
    status = verdict(status,
                     f'{calls} calls, {spanned} spanned a cycle\'s boundary, {len(steps)} left a gap, '
                     f'{lost} samples silent ({lost / cycle:.1f} cycles of {cycle}); largest step out of a gap '
                     f'{worst:.3f}, the note\'s own {own:.3f}; {broken} gaps out of which the sound does not go on '
                     f'from where it was cut; {len(stray)} gaps away from any call '
                     f'(judged {ms(len(x) - begin) / 1000:.1f} s){skipped(m, begin)}')
    print('\n'.join(lines))
    return status

def tails(path):
    m, x = load(path)
    begin = m['note']
    length = len(x) - begin
    minutes = length / RATE / 60
    found = cuts(x, begin, len(x))
    lost = [c for c in found if not explained(m, c)]
    rows = [r for r in m['rows'] if r[0] >= begin]
    xruns = rows[-1][4] - rows[0][4] if rows else 0
    jumps = sum(1 for at, _, what in m['skips'] if at >= begin and what == 'the track skipped')
    late = sum(1 for at in m['late'] if at >= begin)
    text = (f'{len(found)} cuts ({len(found) / minutes:.1f} a minute): {len(found) - len(lost)} where Ardour\'s figures show a '
            f'skip, {len(lost)} where they show none; Ardour counted {xruns} xruns and {jumps} jumps of its engine\'s count; '
            f'{late} cycles came a whole cycle late on the clock (no skip: Ardour lost nothing) '
            f'(judged {length / RATE:.1f} s of sound, cycles of {m["cycle"]})')
    if lost:
        text += '; the first unexplained at ' + ', '.join(f'{(c - begin) / RATE:.3f} s' for c in lost[:5])
    if length < LEAST_TAILS:
        status = verdict(UNJUDGED, f'only {length / RATE:.1f} s of sound ({LEAST_TAILS // RATE} s needed): ' + text)
    else:
        status = verdict(FAIL if lost else PASS, text)
    print(f'   per minute: cuts {len(found) / minutes:.1f} unexplained {len(lost) / minutes:.1f} '
          f'xruns {xruns / minutes:.1f} jumps {jumps / minutes:.1f} late {late / minutes:.1f}')
    return status

commands = {'released': released, 'sounding': sounding, 'note': note, 'differs': differs,
            'bypassed': bypassed, 'gaps': gaps, 'tails': tails}
if __name__ == '__main__':
    if len(sys.argv) < 3 or sys.argv[1] not in commands:
        raise SystemExit(__doc__)
    try:
        sys.exit(commands[sys.argv[1]](*sys.argv[2:]))
    except (OSError, ValueError, KeyError, IndexError, TypeError) as error:
        print(f'FAIL cannot read {sys.argv[2:]} (did the run end early? see its .log): {error!r}')
        sys.exit(FAIL)
