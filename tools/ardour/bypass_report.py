#!/usr/bin/env python3
"""Reads bypass.lua's output: the level before the bypass, and from the first sample after the
enable was asked for (the block it lands in is found as the first block that is not silent after
it, or the enable block itself): the first sample, the largest step between two samples, the
peak, and when the sound ends (last sample above -90 dBFS)."""
import math, sys
with open(sys.argv[1]) as f:
    head = f.readline().split()
    samples = [float(x) for x in f]
base, bypassed, enabled = int(head[1]), int(head[3]), int(head[5])
rate = 48000.0
def db(x): return 20 * math.log10(x) if x > 0 else -999
on = samples[base:bypassed]
print(f'before the bypass: peak {db(max(abs(x) for x in on)):.1f} dBFS')
after = samples[enabled:]
first = next((i for i, x in enumerate(after) if x != 0.0), None)
if first is None:
    print('after the enable: silent to the end')
    sys.exit()
seg = after[first:]
peak = max(abs(x) for x in seg)
step = max(abs(seg[i] - (seg[i - 1] if i > 0 else 0.0)) for i in range(min(len(seg), 4800)))
last = max((i for i, x in enumerate(seg) if abs(x) > 10 ** (-90 / 20)), default=0)
print(f'after the enable: first sound {first / rate * 1000:.1f} ms after it, first sample {seg[0]:.4f}, '
      f'largest step in its first 100 ms {step:.4f}, peak {db(peak):.1f} dBFS, above -90 dBFS until {(first + last) / rate:.3f} s after it')
