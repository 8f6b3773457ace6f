ardour { ["type"] = "dsp", name = "VT Meter", category = "Utility", license = "MIT", author = "Vantrel checks",
         description = [[Keeps every sample of its input's left channel for 12 s at 48 kHz in shared memory; int 0 counts samples.]] }
local capacity = 48000 * 12
function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end
function dsp_init (rate)
  self:shmem ():allocate (1 + capacity)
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
  shm:atomic_set_int (0, now + n_samples)
end
