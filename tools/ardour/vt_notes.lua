ardour { ["type"] = "dsp", name = "VT Note Source", category = "Utility", license = "MIT", author = "Vantrel checks",
         description = [[Notes from its own sample clock (shared int 0): one note, on at shared int 1 and off at int 2
(samples), its key in int 3; with int 4 (a period in samples) above 0, a note every period from int 1 on, each held
int 5 samples, its key stepping through int 3, a fifth, an octave and a tenth above it.]] }
local steps = { 0, 7, 12, 16 }
function dsp_ioconfig () return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } } end
function dsp_init (rate)
  self:shmem ():allocate (8)
  self:shmem ():clear ()
end
function dsp_run (_, _, n_samples)
  local shm = self:shmem ()
  local now = shm:atomic_get_int (0)
  local on, off, note = shm:atomic_get_int (1), shm:atomic_get_int (2), shm:atomic_get_int (3)
  local period, held = shm:atomic_get_int (4), shm:atomic_get_int (5)
  local events = {}
  for _, b in pairs (midiin) do events[#events + 1] = b end
  local function put (at, status, key, velocity)
    if at >= now and at < now + n_samples then
      events[#events + 1] = { time = at - now + 1, data = { status, key, velocity } }
    end
  end
  if on > 0 and period > 0 then
    -- the notes whose on or off falls in this cycle, in time order within it
    local k = math.max (0, math.floor ((now - on - held) / period))
    while on + k * period < now + n_samples do
      local key = note + steps[k % #steps + 1]
      put (on + k * period + held, 0x80, key, 0)
      put (on + k * period, 0x90, key, 100)
      k = k + 1
    end
  else
    if on > 0 then put (on, 0x90, note, 100) end
    if off > 0 then put (off, 0x80, note, 0) end
  end
  table.sort (events, function (a, b) return a.time < b.time end)
  for i, e in ipairs (events) do midiout[i] = e end
  shm:atomic_set_int (0, now + n_samples)
end
