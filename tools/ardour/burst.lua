-- Program burst in Ardour, headless: N factory programs loaded in a row through Ardour's own
-- preset call (the last one named by LAST), optionally WAIT_MS between them, then a wait of one
-- second, a read of every value through Ardour, and a save.
-- Arguments come from the environment: SESSION_DIR, PROGRAMS (comma-separated labels), WAIT_MS,
-- ROLL ("1" to roll the transport).
local dir = os.getenv ("SESSION_DIR") or "/tmp/vt-burst"
local list = os.getenv ("PROGRAMS") or "formant"
local waitMs = tonumber (os.getenv ("WAIT_MS") or "0")
local roll = os.getenv ("ROLL") == "1"

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
local s = create_session (dir, "burst", 48000)
assert (s, "no session")

local tracks = s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
  true, ARDOUR.LuaAPI.new_plugin_info ("Vantrel", ARDOUR.PluginType.VST3), nil, nil, 1, "synth", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, true)
local route = tracks:front ()
local proc = route:nth_plugin (0)
assert (not proc:isnil (), "no plug-in")
local insert = proc:to_insert ()
local plug = insert:plugin (0)
ARDOUR.LuaAPI.usleep (500000)

if roll then s:request_roll (ARDOUR.TransportRequestSource.TRS_UI) end
ARDOUR.LuaAPI.usleep (200000)

for label in string.gmatch (list, "[^,]+") do
  local ps = plug:preset_by_label (label)
  assert (ps and ps.valid, "no preset " .. label)
  plug:load_preset (ps)
  if waitMs > 0 then ARDOUR.LuaAPI.usleep (waitMs * 1000) end
end

-- EDIT_MS: the user's own value for parameter EDIT_PARAM (EDIT_VALUE, normalised) that long after
-- the last program, through Ardour's control.
if os.getenv ("EDIT_MS") then
  ARDOUR.LuaAPI.usleep (tonumber (os.getenv ("EDIT_MS")) * 1000)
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
