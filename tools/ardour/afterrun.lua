-- What stands after a run of programs in Ardour, headless (ardour7-lua; afterrun-runs.sh runs it
-- and judges). PRE_PROGRAM, when given, is loaded first and played for half a second (the sound
-- before the run); then the programs in PROGRAMS loaded one after another through Ardour's own
-- preset call (WAIT_MS between them), transport stopped or rolling (ROLL=1; Ardour 7.3's Lua
-- offers no way to make a loop range); then, timed from the start of the run (busy-waited on the
-- monotonic clock, so a few ms mean a few ms):
--   EDIT_MS after the run's end: parameter EDIT_PARAM set to EDIT_VALUE (normalised; "pre": the
--     value it had just before the run) through Ardour's control, as a user or a surface does;
--     300 ms later note 48 is struck for 400 ms, to hear what plays;
--   BYPASS_MS after the run's start: the plug-in bypassed (Ardour's button) for BYPASS_HOLD_S
--     seconds while a note (48) sounds; the level is measured over the bypass, from 100 ms after
--     the request or after the run's end, whichever comes later.
-- One second later every value is read through Ardour and the session saved (compare.py reads
-- it); the bypass prints the peak of the output during the bypass and the bypass control's value.
-- Every output sample goes to SESSION_DIR/meter.txt (meter.py reads it) with the samples at which
-- the run started and the edit, the note or the bypass came. Each program call prints "CALL <meter
-- samples before> <after> <label>", the edit or bypass "CHANGE <meter samples> edit|bypass"
-- (compare.py counts from them the changes Ardour held when the user's came).
local vt = dofile ("common.lua")
local dir = vt.dir ()
local list = os.getenv ("PROGRAMS") or "formant"
local waitMs = tonumber (os.getenv ("WAIT_MS") or "0")
local editMs = tonumber (os.getenv ("EDIT_MS") or "-1")
local editParam = tonumber (os.getenv ("EDIT_PARAM") or "0")
local bypassMs = tonumber (os.getenv ("BYPASS_MS") or "-1")
local bypassHold = tonumber (os.getenv ("BYPASS_HOLD_S") or "2.5")

local s = vt.session (dir, "afterrun")
local route, proc, insert, plug = vt.synthTrack (s)
local m = vt.notesAndMeter (s, route)
local function load (label)
  local ps = plug:preset_by_label (label)
  assert (ps and ps.valid, "no preset " .. label)
  local before = m.now ()
  plug:load_preset (ps)
  print (string.format ("CALL %d %d %s", before, m.now (), label))
end
ARDOUR.LuaAPI.usleep (500000)
if os.getenv ("PRE_PROGRAM") then
  load (os.getenv ("PRE_PROGRAM"))
  ARDOUR.LuaAPI.usleep (500000)
end

if os.getenv ("ROLL") == "1" then
  s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
end
ARDOUR.LuaAPI.usleep (200000)

if bypassMs >= 0 then
  m.note (2400)
  ARDOUR.LuaAPI.usleep (400000) -- the note sounds
end

local editValue = tonumber (os.getenv ("EDIT_VALUE") or "0")
if os.getenv ("EDIT_VALUE") == "pre" then
  editValue = ARDOUR.LuaAPI.get_processor_param (proc, editParam, true)
  print (string.format ("PRE %.6f", editValue))
end

local start = ARDOUR.LuaAPI.monotonic_time ()
local startSample = m.now ()
local bypassAt = bypassMs >= 0 and start + bypassMs * 1000 or nil
local bypassed, bypassSample = false, 0
local function maybeBypass ()
  if bypassAt and not bypassed and ARDOUR.LuaAPI.monotonic_time () >= bypassAt then
    print (string.format ("CHANGE %d bypass", m.now ()))
    insert:enable (false)
    bypassed = true
    bypassSample = m.now ()
  end
end

for label in string.gmatch (list, "[^,]+") do
  maybeBypass ()
  load (label)
  if waitMs > 0 then vt.waitUntil (ARDOUR.LuaAPI.monotonic_time () + waitMs * 1000) end
end
local runEnd = ARDOUR.LuaAPI.monotonic_time ()
local runEndSample = m.now ()
print (string.format ("RUN %.1f ms", (runEnd - start) / 1000))

local marks = { { "start", startSample } }
if editMs >= 0 then
  vt.waitUntil (runEnd + editMs * 1000)
  print (string.format ("CHANGE %d edit", m.now ()))
  ARDOUR.LuaAPI.set_processor_param (proc, editParam, editValue)
  print (string.format ("EDIT %.1f ms after the run", (ARDOUR.LuaAPI.monotonic_time () - runEnd) / 1000))
  marks[#marks + 1] = { "edit", m.now () }
end
if bypassAt then
  if not bypassed then vt.waitUntil (bypassAt) maybeBypass () end
  print (string.format ("BYPASS asked %.1f ms after the run started", (bypassAt - start) / 1000))
  ARDOUR.LuaAPI.usleep (math.floor (bypassHold * 1000000))
  local until_ = m.now ()
  local samples = m.meterMem:to_float (1):array ()
  local before = 0
  for i = math.max (1, bypassSample - 9600), bypassSample do
    local v = math.abs (samples[i])
    if v > before then before = v end
  end
  print (string.format ("BEFORE the bypass (200 ms): peak %.1f dBFS", before > 0 and 20 * math.log (before, 10) or -999))
  -- 100 ms after the request, or after the run's last program call when that came later: Ardour
  -- runs the plug-in in no cycle a program call holds, so a bypass asked during the run reaches
  -- it only after the run. From there the bypass has had every chance.
  local from = math.max (bypassSample, runEndSample) + 4800
  local peak = 0
  for i = from + 1, math.min (until_, vt.capacity) do
    local v = math.abs (samples[i])
    if v > peak then peak = v end
  end
  local db = peak > 0 and 20 * math.log (peak, 10) or -999
  local bypassPort = tonumber (os.getenv ("BYPASS_PORT") or "375")
  print (string.format ("BYPASSED peak %.1f dBFS over %.2f s; Ardour: enabled %s, bypass control %.3f",
    db, (until_ - from) / 48000, tostring (insert:enabled ()), ARDOUR.LuaAPI.get_processor_param (proc, bypassPort, true)))
  marks[#marks + 1] = { "bypass", bypassSample }
  marks[#marks + 1] = { "enable", m.now () }
  insert:enable (true)
else
  ARDOUR.LuaAPI.usleep (300000)
  marks[#marks + 1] = { "note", m.now () }
  m.note (2400, 2400 + 19200)
  ARDOUR.LuaAPI.usleep (700000)
end

ARDOUR.LuaAPI.usleep (1000000)
m.write (dir .. "/meter.txt", marks)
local n = plug:parameter_count ()
for i = 0, n - 1 do local _ = ARDOUR.LuaAPI.get_processor_param (proc, i, true) end
s:save_state ("", false, false, false, false, false)
print ("SAVED " .. dir)
close_session ()
