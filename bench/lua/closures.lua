-- Closures: making them in loops, calling them through tables, shared and private upvalues,
-- and higher-order helpers.
local function counter(start)
  local c = start
  return function(step) c = c + step; return c end
end
local function map(t, f)
  local r = {}
  for i = 1, table.getn(t) do r[i] = f(t[i]) end
  return r
end
local function fold(t, f, acc)
  for i = 1, table.getn(t) do acc = f(acc, t[i]) end
  return acc
end
local nums = {}
for i = 1, 1000 do nums[i] = i end
local total = 0
for round = 1, 1200 do
  local add = round
  local doubled = map(nums, function(x) return x * 2 + add end)
  total = total + fold(doubled, function(a, b) return a + b end, 0)
end
local counters = {}
for i = 1, 1000 do counters[i] = counter(i) end
local s = 0
for round = 1, 2000 do
  for i = 1, 1000 do s = s + counters[i](1) end
end
print(total, s)
