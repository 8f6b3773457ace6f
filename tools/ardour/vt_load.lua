ardour { ["type"] = "dsp", name = "VT Load", category = "Utility", license = "MIT", author = "Vantrel checks",
         description = [[Costs time in every cycle, as a heavy track does: busy for shared int 0 thousandths of the cycle's
length (on the monotonic clock), its audio passed through.]] }
local rate = 48000
function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end
function dsp_init (r)
  rate = r
  self:shmem ():allocate (1)
  self:shmem ():clear ()
end
function dsp_run (ins, outs, n_samples)
  for c = 1, 2 do
    if ins[c] ~= outs[c] then ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples) end
  end
  local busy = n_samples * 1e6 / rate * self:shmem ():atomic_get_int (0) / 1000
  local t0 = ARDOUR.LuaAPI.monotonic_time ()
  while ARDOUR.LuaAPI.monotonic_time () - t0 < busy do end
end
