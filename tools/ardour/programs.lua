-- The values each program sets, as Ardour reads them, in Ardour 7 headless (ardour7-lua; the
-- runners use it to count the changes a run of programs hands Ardour, compare.py reads it). A new
-- session with Vantrel; the instance's values as made, then after each program of PROGRAMS
-- (comma-separated labels) set through Ardour's own preset call and 100 ms of cycles: one line
-- "VALUES <label>|<value of parameter 0> <value of parameter 1> ..." each ("(initial)" first).
local vt = dofile ("common.lua")
local dir = vt.dir ()
local s = vt.session (dir, "programs")
local _, proc, _, plug = vt.synthTrack (s)
ARDOUR.LuaAPI.usleep (300000)
local n = plug:parameter_count ()
local function values (label)
  local v = {}
  for i = 0, n - 1 do v[#v + 1] = string.format ("%.6f", (ARDOUR.LuaAPI.get_processor_param (proc, i, true))) end
  print ("VALUES " .. label .. "|" .. table.concat (v, " "))
end
values ("(initial)")
for label in string.gmatch (os.getenv ("PROGRAMS") or "formant", "[^,]+") do
  local ps = plug:preset_by_label (label)
  assert (ps and ps.valid, "no preset " .. label)
  plug:load_preset (ps)
  ARDOUR.LuaAPI.usleep (100000)
  values (label)
end
close_session ()
