ardour { ["type"] = "dsp", name = "VT Note Source", category = "Utility", license = "MIT", author = "Vantrel checks",
         description = [[One note from its own sample clock: on at shared int 1, off at shared int 2 (samples); note in int 3.]] }
function dsp_ioconfig () return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } } end
function dsp_init (rate)
  self:shmem ():allocate (8)
  self:shmem ():clear ()
end
function dsp_run (_, _, n_samples)
  local shm = self:shmem ()
  local now = shm:atomic_get_int (0)
  local on, off, note = shm:atomic_get_int (1), shm:atomic_get_int (2), shm:atomic_get_int (3)
  local cnt = 1
  for _, b in pairs (midiin) do midiout[cnt] = b; cnt = cnt + 1 end
  if on > 0 and on >= now and on < now + n_samples then
    midiout[cnt] = { time = on - now + 1, data = { 0x90, note, 100 } }; cnt = cnt + 1
  end
  if off > 0 and off >= now and off < now + n_samples then
    midiout[cnt] = { time = off - now + 1, data = { 0x80, note, 0 } }; cnt = cnt + 1
  end
  shm:atomic_set_int (0, now + n_samples)
end
