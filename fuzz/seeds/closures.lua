local function counter()
  local n = 0
  return function() n = n + 1; return n end
end
local c = counter()
local t = {}
for i = 1, 10 do t[i] = c() * 2 end
local s = table.concat(t, ",")
return string.len(s), math.floor(3.7), s
