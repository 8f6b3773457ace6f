ardour { ["type"] = "dsp", name = "VT CC Source", category = "Utility", license = "MIT", author = "Vantrel checks",
         description = [[Passes MIDI through and sends one controller on its own sample clock (shared int 0): controller
int 3 with value int 4 at sample int 1 (channel 1); int 5 counts the controllers sent.]] }
function dsp_ioconfig () return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } } end
function dsp_init (rate)
  self:shmem ():allocate (8)
  self:shmem ():clear ()
end
function dsp_run (_, _, n_samples)
  local shm = self:shmem ()
  local now = shm:atomic_get_int (0)
  local at, cc, value = shm:atomic_get_int (1), shm:atomic_get_int (3), shm:atomic_get_int (4)
  local events = {}
  for _, b in pairs (midiin) do events[#events + 1] = b end
  if at > 0 and at >= now and at < now + n_samples then
    events[#events + 1] = { time = at - now + 1, data = { 0xB0, cc, value } }
    shm:atomic_set_int (5, shm:atomic_get_int (5) + 1)
  end
  for i, e in ipairs (events) do midiout[i] = e end
  shm:atomic_set_int (0, now + n_samples)
end
