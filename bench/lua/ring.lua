-- Coroutine switches: a ring of coroutines passing a token around, and a producer/filter/consumer
-- pipeline.
local n = 50
local ring = {}
for i = 1, n do
  ring[i] = coroutine.create(function(token)
    while true do token = coroutine.yield(token + 1) end
  end)
end
local token = 0
for lap = 1, 30000 do
  for i = 1, n do
    local ok, t = coroutine.resume(ring[i], token)
    token = t
  end
end
local function producer()
  return coroutine.wrap(function()
    for i = 1, 900000 do coroutine.yield(i) end
  end)
end
local function filter(src)
  return coroutine.wrap(function()
    for v in src do
      if math.mod(v, 3) ~= 0 then coroutine.yield(v * 2) end
    end
  end)
end
local sum = 0
for v in filter(producer()) do sum = sum + v end
print(token, sum)
