-- A key let go while Ardour bypasses the plug-in (its designated bypass, as Ardour's button), in
-- Ardour 7 headless (ardour7-lua; bypass-runs.sh runs it and judges). Program PROGRAM; note 48
-- on at ON_S, bypassed at BYPASS_S, note off at OFF_S, enabled again at ENABLE_S (by default 50 ms
-- later: "init clean" still sounds its release there), the end at END_S (seconds of the meter's
-- own sample clock). BYPASS=0 makes the control run: the same without the bypass (the enable's
-- time is still marked), to show the note still sounds there.
-- Every output sample goes to SESSION_DIR/meter.txt (meter.py reads it), with the samples at
-- which the key was let go and the bypass and the enable were asked for.
local vt = dofile ("common.lua")
local dir = vt.dir ()
local program = os.getenv ("PROGRAM") or "init clean"
local bypassing = os.getenv ("BYPASS") ~= "0"
local function secs (name, default) return math.floor (tonumber (os.getenv (name) or default) * 48000) end
local onAt, bypassAt, offAt, enableAt, endAt = secs ("ON_S", 0.3), secs ("BYPASS_S", 1.0), secs ("OFF_S", 1.5), secs ("ENABLE_S", 1.55), secs ("END_S", 5.0)

local s = vt.session (dir, "bypass")
local route, _, insert, plug = vt.synthTrack (s)
local m = vt.notesAndMeter (s, route)
local preset = plug:preset_by_label (program)
assert (preset and preset.valid, "no preset " .. program)
plug:load_preset (preset)
ARDOUR.LuaAPI.usleep (300000)

local base = m.now () + 4800
m.note (4800 + onAt, 4800 + offAt)
m.waitFor (base + bypassAt)
if bypassing then insert:enable (false) end
local bypassedAt = m.now ()
m.waitFor (base + enableAt)
if bypassing then insert:enable (true) end
local enabledAt = m.now ()
m.waitFor (base + endAt)
m.write (dir .. "/meter.txt", { { "base", base }, { "off", base + offAt }, { "bypass", bypassedAt }, { "enable", enabledAt } })
print ("WROTE " .. dir .. "/meter.txt")
close_session ()
