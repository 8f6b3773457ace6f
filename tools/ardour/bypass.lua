-- A key let go while Ardour bypasses the plug-in (its designated bypass, as Ardour's button):
-- note on at ON_S, bypassed at BYPASS_S, note off at OFF_S, enabled at ENABLE_S (seconds of the
-- plug-in's own sample clock); every output sample is written to OUT as text, with the sample at
-- which the enable was asked for.
local out = os.getenv ("OUT") or "/tmp/vt-bypass.txt"
local program = os.getenv ("PROGRAM") or "init clean"
local function secs (name, default) return math.floor (tonumber (os.getenv (name) or default) * 48000) end
local onAt, bypassAt, offAt, enableAt, endAt = secs ("ON_S", 0.3), secs ("BYPASS_S", 1.0), secs ("OFF_S", 1.5), secs ("ENABLE_S", 2.0), secs ("END_S", 5.0)

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
local s = create_session (os.getenv ("SESSION_DIR") or "/tmp/vt-bypass", "bypass", 48000)
local route = s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
  true, ARDOUR.LuaAPI.new_plugin_info ("Vantrel", ARDOUR.PluginType.VST3), nil, nil, 1, "synth", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, true):front ()
local notes = ARDOUR.LuaAPI.new_luaproc (s, "VT Note Source")
local synth = route:nth_plugin (0)
local meter = ARDOUR.LuaAPI.new_luaproc (s, "VT Meter")
assert (not notes:isnil () and not synth:isnil () and not meter:isnil ())
route:add_processor_by_index (notes, 0, nil, true)
route:add_processor_by_index (meter, 2, nil, true)
local insert = synth:to_insert ()
insert:plugin (0):load_preset (insert:plugin (0):preset_by_label (program))
ARDOUR.LuaAPI.usleep (300000)

local noteMem = notes:to_insert ():plugin (0):to_luaproc ():shmem ()
local meterMem = meter:to_insert ():plugin (0):to_luaproc ():shmem ()
local function now () return meterMem:atomic_get_int (0) end
local function waitFor (sample) while now () < sample do ARDOUR.LuaAPI.usleep (1000) end end
local base = noteMem:atomic_get_int (0) + 4800
local meterBase = now () + 4800
noteMem:atomic_set_int (3, 48)
noteMem:atomic_set_int (1, base + onAt)
noteMem:atomic_set_int (2, base + offAt)
waitFor (meterBase + bypassAt); insert:enable (false)
local bypassedAt = now ()
waitFor (meterBase + enableAt); insert:enable (true)
local enabledAt = now ()
waitFor (meterBase + endAt)

local f = io.open (out, "w")
f:write (string.format ("meterBase %d bypassed %d enabled %d\n", meterBase, bypassedAt, enabledAt))
local samples = meterMem:to_float (1):array ()
for i = 1, math.min (now (), 48000 * 12) do f:write (string.format ("%.7g\n", samples[i])) end
f:close ()
print ("WROTE " .. out)
close_session ()
