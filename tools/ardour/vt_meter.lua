ardour { ["type"] = "dsp", name = "VT Meter", category = "Utility", license = "MIT", author = "Vantrel checks",
         description = [[Keeps every sample of its input's left channel for 65 s at 48 kHz in shared memory (int 0 counts
samples), and a row for every cycle it ran in: its samples, the engine's sample count at the cycle's start, the
monotonic clock (us) and the session's count of xruns. A cycle Ardour skipped shows there: one it ran without the
track as a jump of the engine's count, one the engine skipped whole (it could not take its process lock: an xrun,
which the engine's count leaves out) as a step of the xruns.]] }
local capacity = 48000 * 65 -- 65 s at 48 kHz (common.lua reads it so)
local rows = math.floor (capacity / 32) -- cycles of 32 samples or more
local table_ = 1 + capacity -- int: rows kept; then 5 ints a row
local engine0, clock0 -- the first row's engine count and clock: rows keep what came after (an int holds 35 min of us)
function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end
function dsp_init (rate)
  self:shmem ():allocate (table_ + 1 + 5 * rows)
  self:shmem ():clear ()
end
function dsp_run (ins, outs, n_samples)
  local shm = self:shmem ()
  local now = shm:atomic_get_int (0)
  for c = 1, 2 do
    if ins[c] ~= outs[c] then ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples) end
  end
  local n = math.min (n_samples, capacity - now)
  if n > 0 then ARDOUR.DSP.copy_vector (shm:to_float (1 + now), ins[1], n) end
  local engine, clock = Session:engine ():processed_samples (), ARDOUR.LuaAPI.monotonic_time ()
  engine0, clock0 = engine0 or engine, clock0 or clock
  local kept = shm:atomic_get_int (table_)
  if kept < rows then
    local at = table_ + 1 + 5 * kept
    shm:atomic_set_int (at, now)
    shm:atomic_set_int (at + 1, n_samples)
    shm:atomic_set_int (at + 2, engine - engine0)
    shm:atomic_set_int (at + 3, clock - clock0)
    shm:atomic_set_int (at + 4, Session:get_xrun_count ())
    shm:atomic_set_int (table_, kept + 1)
  end
  shm:atomic_set_int (0, now + n_samples)
end
