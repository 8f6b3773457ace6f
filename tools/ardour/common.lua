-- What the checks' Lua sessions share (each script loads it with dofile; lib.sh runs them from this
-- folder). Environment: CYCLE, Ardour's cycle in samples (default 1024, as Ardour's own default).
local vt = {}

--- Samples vt_meter.lua keeps (its capacity: 65 s at 48 kHz).
vt.capacity = 48000 * 65

--- SESSION_DIR, the new session's folder (one that does not exist yet; the runners name one in
--- their output folder).
function vt.dir ()
  local dir = os.getenv ("SESSION_DIR")
  assert (dir, "no SESSION_DIR: a folder that does not exist yet")
  return dir
end

--- Ardour's dummy backend started, cycles of CYCLE samples.
function vt.engine ()
  AudioEngine:set_backend ("None (Dummy)", "", "")
  AudioEngine:set_buffer_size (tonumber (os.getenv ("CYCLE") or "1024"))
  AudioEngine:start (false)
end

--- A new session at 48 kHz on the dummy backend.
function vt.session (dir, name)
  vt.engine ()
  local s = create_session (dir, name, 48000)
  assert (s, "no session")
  return s
end

--- A MIDI track "synth" holding Vantrel (VST3): its route, the plug-in's processor, its insert and
--- the plug-in. The track is taken by name: the list new_midi_track returns is temporary, and a
--- route kept from it (its front ()) points into freed memory once Lua collects the list.
function vt.synthTrack (s)
  s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
    true, ARDOUR.LuaAPI.new_plugin_info ("Vantrel", ARDOUR.PluginType.VST3), nil, nil, 1, "synth",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, true)
  local route = s:route_by_name ("synth")
  assert (not route:isnil (), "no track \"synth\"")
  local proc = route:nth_plugin (0)
  assert (not proc:isnil (), "no plug-in")
  local insert = proc:to_insert ()
  return route, proc, insert, insert:plugin (0)
end

--- The checks' note source before the synth and their meter after it (vt_notes.lua, vt_meter.lua,
--- put in place by install.sh). Returns a table with the two shared memories and helpers.
function vt.notesAndMeter (s, route)
  local notes = ARDOUR.LuaAPI.new_luaproc (s, "VT Note Source")
  local meter = ARDOUR.LuaAPI.new_luaproc (s, "VT Meter")
  assert (not notes:isnil () and not meter:isnil (), "no VT Note Source or VT Meter (run install.sh)")
  route:add_processor_by_index (notes, 0, nil, true)
  route:add_processor_by_index (meter, 2, nil, true)
  local m = {
    noteMem = notes:to_insert ():plugin (0):to_luaproc ():shmem (),
    meterMem = meter:to_insert ():plugin (0):to_luaproc ():shmem (),
  }
  --- Samples the meter has seen so far.
  function m.now () return m.meterMem:atomic_get_int (0) end
  function m.waitFor (sample) while m.now () < sample do ARDOUR.LuaAPI.usleep (1000) end end
  --- Note 48 on (and off) that many samples after now on the note source's own clock (give it a
  --- cycle or two: a time already passed when the source next runs is never played).
  function m.note (onIn, offIn)
    local t = m.noteMem:atomic_get_int (0)
    m.noteMem:atomic_set_int (3, 48)
    m.noteMem:atomic_set_int (2, offIn and t + offIn or 0)
    m.noteMem:atomic_set_int (1, t + onIn)
  end
  --- Every sample the meter kept, as text for meter.py: a header of named sample positions
  --- ("cycle 1024 cycles 230 bypass 52224 ..."; cycles counts the rows that follow), one row a
  --- cycle the meter ran in ("meter sample, samples, engine samples, clock us, xruns": the
  --- engine's count and the monotonic clock from the first row's), then one sample a line.
  function m.write (path, marks)
    local f = io.open (path, "w")
    local tableAt = 1 + vt.capacity -- vt_meter.lua's layout
    local rows = m.meterMem:atomic_get_int (tableAt)
    local head = { "cycle " .. (os.getenv ("CYCLE") or "1024"), "cycles " .. rows }
    for _, mark in ipairs (marks) do head[#head + 1] = mark[1] .. " " .. string.format ("%d", mark[2]) end
    f:write (table.concat (head, " ") .. "\n")
    for r = 0, rows - 1 do
      local row = {}
      for k = 0, 4 do row[#row + 1] = string.format ("%d", m.meterMem:atomic_get_int (tableAt + 1 + 5 * r + k)) end
      f:write (table.concat (row, " ") .. "\n")
    end
    local samples = m.meterMem:to_float (1):array ()
    for i = 1, math.min (m.now (), vt.capacity) do f:write (string.format ("%.7g\n", samples[i])) end
    f:close ()
  end
  return m
end

--- Busy-waits on the monotonic clock (microseconds), so that a few ms mean a few ms.
function vt.waitUntil (t) while ARDOUR.LuaAPI.monotonic_time () < t do end end

return vt
