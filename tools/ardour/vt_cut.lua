ardour { ["type"] = "dsp", name = "VT Cut", category = "Utility", license = "MIT", author = "Vantrel checks",
         description = [[Silences its audio for shared int 2 samples every shared int 1 samples (from the first such
time on, on its own sample clock, int 0): a cut that nothing of Ardour's counts, so a check can be seen to fail.]] }
function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end
function dsp_init (rate)
  self:shmem ():allocate (4)
  self:shmem ():clear ()
end
function dsp_run (ins, outs, n_samples)
  local shm = self:shmem ()
  local now, every, length = shm:atomic_get_int (0), shm:atomic_get_int (1), shm:atomic_get_int (2)
  for c = 1, 2 do
    if ins[c] ~= outs[c] then ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples) end
  end
  if every > 0 then
    -- the cut that covers the cycle's first sample, if any, and the next one starting in it
    local first = math.floor (now / every) * every
    for start = first, now + n_samples - 1, every do
      if start > 0 then
        local from, to = math.max (start, now), math.min (start + length, now + n_samples)
        for c = 1, 2 do
          local a = outs[c]:array ()
          for i = from - now + 1, to - now do a[i] = 0 end
        end
      end
    end
  end
  shm:atomic_set_int (0, now + n_samples)
end
