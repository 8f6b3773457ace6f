-- Program burst in Ardour 7 headless (ardour7-lua; burst-runs.sh runs it and judges the result).
-- A new session with one MIDI track holding Vantrel (VST3); the transport rolled when ROLL is 1;
-- the factory programs of PROGRAMS set in a row through Ardour's own preset call, WAIT_MS after
-- each; when EDIT_MS is given, EDIT_MS later the parameter of index EDIT_PARAM set to EDIT_VALUE
-- (normalised) through Ardour's control; one second later every value read through Ardour, Ardour's
-- last preset printed ("LASTPRESET <label>") and the session saved as SESSION_DIR/burst.ardour
-- ("SAVED <dir>"). It judges nothing itself: compare.py compares the saved session with another.
-- Each program call prints "CALL <meter samples before> <after> <label>" and the edit "CHANGE
-- <meter samples> edit" (the meter's samples count Ardour's cycles: compare.py tells from them
-- which cycles ran while a call held the plug-in, and so the changes Ardour held at the edit).
-- Environment: SESSION_DIR (a folder that does not exist yet), PROGRAMS
-- (comma-separated preset labels; default "formant"), WAIT_MS (default 0), ROLL ("1" rolls),
-- EDIT_MS, EDIT_PARAM (default 0), EDIT_VALUE (default 0), CYCLE (see common.lua).
local vt = dofile ("common.lua")
local dir = vt.dir ()
local list = os.getenv ("PROGRAMS") or "formant"
local waitMs = tonumber (os.getenv ("WAIT_MS") or "0")
local roll = os.getenv ("ROLL") == "1"

local s = vt.session (dir, "burst")
local route, proc, _, plug = vt.synthTrack (s)
local m = vt.notesAndMeter (s, route)
ARDOUR.LuaAPI.usleep (500000)

if roll then s:request_roll (ARDOUR.TransportRequestSource.TRS_UI) end
ARDOUR.LuaAPI.usleep (200000)

for label in string.gmatch (list, "[^,]+") do
  local ps = plug:preset_by_label (label)
  assert (ps and ps.valid, "no preset " .. label)
  local before = m.now ()
  plug:load_preset (ps)
  print (string.format ("CALL %d %d %s", before, m.now (), label))
  if waitMs > 0 then ARDOUR.LuaAPI.usleep (waitMs * 1000) end
end

-- EDIT_MS: the user's own value for parameter EDIT_PARAM (EDIT_VALUE, normalised) that long after
-- the last program, through Ardour's control.
if os.getenv ("EDIT_MS") then
  ARDOUR.LuaAPI.usleep (tonumber (os.getenv ("EDIT_MS")) * 1000)
  print (string.format ("CHANGE %d edit", m.now ()))
  ARDOUR.LuaAPI.set_processor_param (proc, tonumber (os.getenv ("EDIT_PARAM") or "0"), tonumber (os.getenv ("EDIT_VALUE") or "0"))
end
ARDOUR.LuaAPI.usleep (1000000)
local n = plug:parameter_count ()
local values = {}
for i = 0, n - 1 do values[#values + 1] = string.format ("%d=%.6f", i, (ARDOUR.LuaAPI.get_processor_param (proc, i, true))) end
print ("LASTPRESET " .. plug:last_preset ().label)
s:save_state ("", false, false, false, false, false)
print ("SAVED " .. dir)
close_session ()
