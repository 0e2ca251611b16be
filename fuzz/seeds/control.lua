local x, y = 0, {a = 1, b = {2, 3}}
while x < 5 do x = x + 1 end
repeat x = x - 1 until x == 0
for k, v in pairs(y) do x = x + (type(v) == "number" and v or table.getn(v)) end
local co = coroutine.create(function(a) local b = coroutine.yield(a + 1) return b * 2 end)
local ok, r = coroutine.resume(co, 1)
setmetatable(y, {__index = function(t, k) return k .. "!" end, __add = function() return 7 end})
local z = y + y
return pcall(error, {code = 1}), ok, r, y.missing, z, L"wide", math.mod(x, 3), 2 ^ 10
