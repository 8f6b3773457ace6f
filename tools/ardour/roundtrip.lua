-- A session's round trip in Ardour 7 headless (ardour7-lua; roundtrip.sh runs it and judges).
-- MODE=save: a new session SESSION_DIR/round.ardour with a MIDI track "synth" holding Vantrel
-- (VST3), program "303 acid", then (unless EDITS is 0) drive and the filter cutoff (parameters 43
-- and 53) set to 0.6 and the delay time (113) to 0.3 through Ardour's controls (continuous
-- parameters: a choice's control keeps a value between its steps that the plug-in rounds), the
-- plug-in bypassed when BYPASS is 1, saved; prints "SAVED".
-- MODE=load: SESSION_DIR/round.ardour reopened, played a second; with TOGGLE=1, if it was
-- bypassed, enabled, played a second and bypassed again; saved over itself; prints "RELOADED". Give it a copy of a saved session
-- (roundtrip.sh does) so that the saved one stays to compare with.
-- It judges nothing itself: compare.py compares the sessions.
local vt = dofile ("common.lua")
local dir = vt.dir ()
if os.getenv ("MODE") == "load" then
  vt.engine ()
  local s = load_session (dir, "round")
  assert (s, "no session")
  ARDOUR.LuaAPI.usleep (1000000)
  local insert = s:route_by_name ("synth"):nth_plugin (0):to_insert ()
  if os.getenv ("TOGGLE") == "1" and not insert:enabled () then
    insert:enable (true)
    ARDOUR.LuaAPI.usleep (1000000)
    insert:enable (false)
  end
  ARDOUR.LuaAPI.usleep (1000000)
  s:save_state ("", false, false, false, false, false)
  print ("RELOADED")
else
  local s = vt.session (dir, "round")
  local _, proc, _, plug = vt.synthTrack (s)
  plug:load_preset (plug:preset_by_label ("303 acid"))
  ARDOUR.LuaAPI.usleep (300000)
  if os.getenv ("EDITS") ~= "0" then
    for _, p in ipairs ({ { 43, 0.6 }, { 53, 0.6 }, { 113, 0.3 } }) do ARDOUR.LuaAPI.set_processor_param (proc, p[1], p[2]) end
  end
  ARDOUR.LuaAPI.usleep (300000)
  if os.getenv ("BYPASS") == "1" then proc:to_insert ():enable (false) end
  ARDOUR.LuaAPI.usleep (500000)
  s:save_state ("", false, false, false, false, false)
  print ("SAVED")
end
close_session ()
