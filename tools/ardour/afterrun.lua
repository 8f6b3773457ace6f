-- What stands after a run of programs in Ardour, headless: the programs in PROGRAMS loaded one
-- after another through Ardour's own preset call (WAIT_MS between them), transport stopped or
-- rolling (ROLL=1; Ardour 7.3's Lua offers no way to make a loop range); then, timed from the start of the run (busy-waited on
-- the monotonic clock, so a few ms mean a few ms):
--   EDIT_MS after the run's end: parameter EDIT_PARAM set to EDIT_VALUE (normalised) through
--     Ardour's control, as a user or a surface does;
--   BYPASS_MS after the run's start: the plug-in bypassed (Ardour's button) for BYPASS_HOLD_S
--     seconds while a note (48) sounds; the level is measured over the bypass.
-- One second later every value is read through Ardour and the session saved (compare.py reads
-- it); the bypass prints the peak of the output during the bypass and the bypass control's value.
local dir = os.getenv ("SESSION_DIR") or "/tmp/vt-afterrun"
local list = os.getenv ("PROGRAMS") or "formant"
local waitMs = tonumber (os.getenv ("WAIT_MS") or "0")
local editMs = tonumber (os.getenv ("EDIT_MS") or "-1")
local bypassMs = tonumber (os.getenv ("BYPASS_MS") or "-1")
local bypassHold = tonumber (os.getenv ("BYPASS_HOLD_S") or "2.5")

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
local s = create_session (dir, "afterrun", 48000)
assert (s, "no session")
local route = s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
  true, ARDOUR.LuaAPI.new_plugin_info ("Vantrel", ARDOUR.PluginType.VST3), nil, nil, 1, "synth", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, true):front ()
local proc = route:nth_plugin (0)
assert (not proc:isnil (), "no plug-in")
local insert = proc:to_insert ()
local plug = insert:plugin (0)

local notes, meter
if bypassMs >= 0 then
  notes = ARDOUR.LuaAPI.new_luaproc (s, "VT Note Source")
  meter = ARDOUR.LuaAPI.new_luaproc (s, "VT Meter")
  assert (not notes:isnil () and not meter:isnil ())
  route:add_processor_by_index (notes, 0, nil, true)
  route:add_processor_by_index (meter, 2, nil, true)
end
ARDOUR.LuaAPI.usleep (500000)

if os.getenv ("ROLL") == "1" then
  s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
end
ARDOUR.LuaAPI.usleep (200000)

local meterMem, noteMem
local function now () return meterMem:atomic_get_int (0) end
if bypassMs >= 0 then
  noteMem = notes:to_insert ():plugin (0):to_luaproc ():shmem ()
  meterMem = meter:to_insert ():plugin (0):to_luaproc ():shmem ()
  noteMem:atomic_set_int (3, 48)
  noteMem:atomic_set_int (1, noteMem:atomic_get_int (0) + 2400)
  ARDOUR.LuaAPI.usleep (400000) -- the note sounds
end

local function waitUntil (t) while ARDOUR.LuaAPI.monotonic_time () < t do end end
local start = ARDOUR.LuaAPI.monotonic_time ()
local bypassAt = bypassMs >= 0 and start + bypassMs * 1000 or nil
local bypassed, bypassSample = false, 0
local function maybeBypass ()
  if bypassAt and not bypassed and ARDOUR.LuaAPI.monotonic_time () >= bypassAt then
    insert:enable (false)
    bypassed = true
    bypassSample = now ()
  end
end

for label in string.gmatch (list, "[^,]+") do
  local ps = plug:preset_by_label (label)
  assert (ps and ps.valid, "no preset " .. label)
  maybeBypass ()
  plug:load_preset (ps)
  if waitMs > 0 then waitUntil (ARDOUR.LuaAPI.monotonic_time () + waitMs * 1000) end
end
local runEnd = ARDOUR.LuaAPI.monotonic_time ()
print (string.format ("RUN %.1f ms", (runEnd - start) / 1000))

if editMs >= 0 then
  waitUntil (runEnd + editMs * 1000)
  ARDOUR.LuaAPI.set_processor_param (proc, tonumber (os.getenv ("EDIT_PARAM") or "0"), tonumber (os.getenv ("EDIT_VALUE") or "0"))
  print (string.format ("EDIT %.1f ms after the run", (ARDOUR.LuaAPI.monotonic_time () - runEnd) / 1000))
end
if bypassAt then
  if not bypassed then waitUntil (bypassAt) maybeBypass () end
  print (string.format ("BYPASS asked %.1f ms after the run started", (bypassAt - start) / 1000))
  ARDOUR.LuaAPI.usleep (math.floor (bypassHold * 1000000))
  local until_ = now ()
  local samples = meterMem:to_float (1):array ()
  local before = 0
  for i = math.max (1, bypassSample - 9600), bypassSample do
    local v = math.abs (samples[i])
    if v > before then before = v end
  end
  print (string.format ("BEFORE the bypass (200 ms): peak %.1f dBFS", before > 0 and 20 * math.log (before, 10) or -999))
  local from = bypassSample + 4800 -- 100 ms after the request: the bypass has had every chance
  local peak = 0
  for i = from + 1, math.min (until_, 48000 * 12) do
    local v = math.abs (samples[i])
    if v > peak then peak = v end
  end
  local db = peak > 0 and 20 * math.log (peak, 10) or -999
  local bypassPort = tonumber (os.getenv ("BYPASS_PORT") or "375")
  print (string.format ("BYPASSED peak %.1f dBFS over %.2f s; Ardour: enabled %s, bypass control %.3f",
    db, (until_ - from) / 48000, tostring (insert:enabled ()), ARDOUR.LuaAPI.get_processor_param (proc, bypassPort, true)))
  insert:enable (true)
end

ARDOUR.LuaAPI.usleep (1000000)
local n = plug:parameter_count ()
for i = 0, n - 1 do local _ = ARDOUR.LuaAPI.get_processor_param (proc, i, true) end
s:save_state ("", false, false, false, false, false)
print ("SAVED " .. dir)
close_session ()
