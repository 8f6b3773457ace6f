-- A controller learned in Vantrel moved while its editor is closed (learn-runs.sh runs it and judges).
-- MODE=create: a new session SESSION_DIR/learn.ardour, a MIDI track "synth" with the VT CC Source
--   before Vantrel (VST3), saved; prints "CREATED".
-- MODE=cc: the session (with a binding written into the plug-in's state by learn.py bind) reopened,
--   played a second, controller CC (default 74) sent with VALUE (default 0), played 1.5 s, saved.
-- MODE=reopen: reopened, played 1.5 s, saved. With POKE=1, what a user does next before the save:
--   another control (drive, 43) moved through Ardour, the plug-in deactivated and activated again,
--   the transport rolled 0.7 s and stopped.
-- Every mode but create prints "READ <value>" for the filter cutoff (Ardour's parameter 53) as
-- Ardour reads it from the plug-in after the play, and "SAVED". It judges nothing itself.
local vt = dofile ("common.lua")
local dir = vt.dir ()
local mode = os.getenv ("MODE")
local cutoff = 53
if mode == "create" then
  local s = vt.session (dir, "learn")
  local route = vt.synthTrack (s)
  local cc = ARDOUR.LuaAPI.new_luaproc (s, "VT CC Source")
  assert (not cc:isnil (), "no VT CC Source (run install.sh)")
  route:add_processor_by_index (cc, 0, nil, true)
  ARDOUR.LuaAPI.usleep (500000)
  s:save_state ("", false, false, false, false, false)
  print ("CREATED")
else
  vt.engine ()
  local s = load_session (dir, "learn")
  assert (s, "no session")
  local route = s:route_by_name ("synth")
  local source, proc = route:nth_plugin (0), route:nth_plugin (1)
  ARDOUR.LuaAPI.usleep (1000000)
  if mode == "cc" then
    local mem = source:to_insert ():plugin (0):to_luaproc ():shmem ()
    mem:atomic_set_int (3, tonumber (os.getenv ("CC") or "74"))
    mem:atomic_set_int (4, tonumber (os.getenv ("VALUE") or "0"))
    mem:atomic_set_int (1, mem:atomic_get_int (0) + 4800)
    ARDOUR.LuaAPI.usleep (1500000)
    print (string.format ("SENT %d", mem:atomic_get_int (5)))
  else
    ARDOUR.LuaAPI.usleep (1500000)
    if os.getenv ("POKE") == "1" then
      ARDOUR.LuaAPI.set_processor_param (proc, 43, 0.6)
      ARDOUR.LuaAPI.usleep (300000)
      proc:deactivate ()
      ARDOUR.LuaAPI.usleep (300000)
      proc:activate ()
      ARDOUR.LuaAPI.usleep (300000)
      s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
      ARDOUR.LuaAPI.usleep (700000)
      s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
      ARDOUR.LuaAPI.usleep (500000)
    end
  end
  print (string.format ("READ %.6f", ARDOUR.LuaAPI.get_processor_param (proc, cutoff, true)))
  s:save_state ("", false, false, false, false, false)
  print ("SAVED")
end
close_session ()
