-- Tails under load, in Ardour 7 headless (ardour7-lua; tails-runs.sh runs it and judges). Ardour
-- given THREADS processing threads (its "processor usage"), cycles of CYCLE samples, and TRACKS
-- tracks: the synth's and TRACKS - 1 buses that each cost LOAD thousandths of a cycle's length in
-- every cycle (VT Load). The synth plays PROGRAM (long releases, delay and reverb), a note every
-- PERIOD_MS held NOTE_MS, for PLAY_S seconds; every output sample goes to SESSION_DIR/meter.txt
-- with a row for every cycle (meter.py reads it). CUT_EVERY_MS, when given, puts VT Cut after the
-- synth: 50 ms of silence that often, a cut nothing of Ardour's counts (the control run).
-- Prints Ardour's processing threads, its DSP load and its count of xruns.
local vt = dofile ("common.lua")
local dir = vt.dir ()
local function env (name, default) return tonumber (os.getenv (name) or default) end
local threads, tracks, load, seconds = env ("THREADS", 4), env ("TRACKS", 16), env ("LOAD", 100), env ("PLAY_S", 30)
local periodMs, noteMs, cutMs = env ("PERIOD_MS", 400), env ("NOTE_MS", 200), env ("CUT_EVERY_MS", 0)

ARDOUR.config ():set_processor_usage (threads)
local s = vt.session (dir, "tails")
local route, _, _, plug = vt.synthTrack (s)
local m = vt.notesAndMeter (s, route)
if cutMs > 0 then
  local cut = ARDOUR.LuaAPI.new_luaproc (s, "VT Cut")
  assert (not cut:isnil (), "no VT Cut (run install.sh)")
  route:add_processor_by_index (cut, 2, nil, true) -- after the synth, before the meter
  local mem = cut:to_insert ():plugin (0):to_luaproc ():shmem ()
  mem:atomic_set_int (2, 2400)
  mem:atomic_set_int (1, math.floor (cutMs * 48))
end
for i = 1, tracks - 1 do
  local buses = s:new_audio_route (2, 2, nil, 1, "load " .. i, ARDOUR.PresentationInfo.Flag.AudioBus, ARDOUR.PresentationInfo.max_order)
  local bus = s:route_by_name ("load " .. i)
  assert (not bus:isnil (), "no bus load " .. i)
  local busy = ARDOUR.LuaAPI.new_luaproc (s, "VT Load")
  assert (not busy:isnil (), "no VT Load (run install.sh)")
  bus:add_processor_by_index (busy, 0, nil, true)
  busy:to_insert ():plugin (0):to_luaproc ():shmem ():atomic_set_int (0, load)
end
local preset = plug:preset_by_label (os.getenv ("PROGRAM") or "motion")
assert (preset and preset.valid, "no preset " .. (os.getenv ("PROGRAM") or "motion"))
plug:load_preset (preset)
ARDOUR.LuaAPI.usleep (500000)

local start = m.now () + 4800
m.noteMem:atomic_set_int (3, 48)
m.noteMem:atomic_set_int (5, math.floor (noteMs * 48))
m.noteMem:atomic_set_int (4, math.floor (periodMs * 48))
m.noteMem:atomic_set_int (1, m.noteMem:atomic_get_int (0) + 4800)
local most, sum, looks = 0, 0, 0
local samples = math.min (vt.capacity - 48000, math.floor (seconds * 48000))
while m.now () < start + samples do
  ARDOUR.LuaAPI.usleep (100000)
  local now = s:engine ():get_dsp_load ()
  most, sum, looks = math.max (most, now), sum + now, looks + 1
end
print (string.format ("THREADS %d processing threads, %d tracks, %d of them each busy %d/1000 of a cycle; Ardour's DSP load %.0f%% on average, %.0f%% at most; %d xruns since the session was made",
  ARDOUR.config ():get_processor_usage (), tracks, tracks - 1, load, sum / math.max (1, looks), most, s:get_xrun_count ()))
m.write (dir .. "/meter.txt", { { "note", start } })
print ("WROTE " .. dir .. "/meter.txt")
close_session ()
