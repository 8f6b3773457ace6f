-- A note held while single programs are set, in Ardour 7 headless (ardour7-lua; gaps-runs.sh runs
-- it and judges). Note 48 struck, then CHANGES programs set through Ardour's own preset call one at
-- a time, INTERVAL_MS apart (busy-waited on the monotonic clock), taking turns from the
-- comma-separated PROGRAMS; the note held throughout. Ardour skips a cycle whose lock a program
-- call holds, so its output is silent there. Every output sample goes to SESSION_DIR/meter.txt
-- (meter.py reads it) with the samples at which the note was struck and each call began and ended.
local vt = dofile ("common.lua")
local dir = vt.dir ()
local programs = {}
for label in string.gmatch (os.getenv ("PROGRAMS") or "formant,deep sub", "[^,]+") do programs[#programs + 1] = label end
local changes = tonumber (os.getenv ("CHANGES") or "20")
local interval = tonumber (os.getenv ("INTERVAL_MS") or "300") * 1000

local s = vt.session (dir, "gaps")
local route, _, _, plug = vt.synthTrack (s)
local m = vt.notesAndMeter (s, route)
local presets = {}
for i, label in ipairs (programs) do
  presets[i] = plug:preset_by_label (label)
  assert (presets[i] and presets[i].valid, "no preset " .. label)
end
plug:load_preset (presets[#presets])
ARDOUR.LuaAPI.usleep (500000)
local marks = { { "note", m.now () } }
m.note (2400)
ARDOUR.LuaAPI.usleep (500000)

local longest = 0
local next_ = ARDOUR.LuaAPI.monotonic_time ()
for i = 1, changes do
  vt.waitUntil (next_)
  local at, atSample = ARDOUR.LuaAPI.monotonic_time (), m.now ()
  plug:load_preset (presets[(i - 1) % #presets + 1])
  local took = ARDOUR.LuaAPI.monotonic_time () - at
  if took > longest then longest = took end
  marks[#marks + 1] = { "call" .. i, atSample }
  marks[#marks + 1] = { "returned" .. i, m.now () }
  next_ = at + interval
end
vt.waitUntil (next_)
print (string.format ("CALLS %d, the longest %.1f ms", changes, longest / 1000))
m.write (dir .. "/meter.txt", marks)
s:save_state ("", false, false, false, false, false)
print ("SAVED " .. dir)
close_session ()
