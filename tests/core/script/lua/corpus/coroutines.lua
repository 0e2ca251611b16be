-- Coroutines: generators, passing values both ways, wrap, status, errors and dead coroutines.

local function range(n, step)
  return coroutine.wrap(function()
    local k = 1
    while k <= n do
      coroutine.yield(k)
      k = k + step
    end
  end)
end

local s = ""
for v in range(10, 3) do s = s .. v .. " " end
print(s)

-- Values flow in through resume and out through yield.
local co = coroutine.create(function(a, b)
  print("start", a, b)
  local c = coroutine.yield(a + b)
  print("got", c)
  local d, e = coroutine.yield(c * 2)
  print("got", d, e)
  return d + e, "done"
end)

print(coroutine.status(co))
print(coroutine.resume(co, 1, 2))
print(coroutine.status(co))
print(coroutine.resume(co, 10))
print(coroutine.resume(co, 3, 4))
print(coroutine.status(co))
print(coroutine.resume(co))

-- Status seen from inside.
local inner
inner = coroutine.create(function()
  print("inside", coroutine.status(inner))
end)
coroutine.resume(inner)
print("after", coroutine.status(inner))

-- Errors inside a coroutine end it and come back from resume.
local bad = coroutine.create(function(x)
  coroutine.yield(x)
  error("broken after yield")
end)
print(coroutine.resume(bad, "first"))
print(coroutine.resume(bad))
print(coroutine.status(bad))

local errobj = coroutine.create(function() error({code = 42}) end)
local ok, e = coroutine.resume(errobj)
print(ok, type(e), e.code)

-- Producer / filter / consumer pipeline.
local function producer(items)
  return coroutine.create(function()
    for _, item in ipairs(items) do coroutine.yield(item) end
    return nil
  end)
end

local function filter(source, pred)
  return coroutine.create(function()
    while true do
      local ok2, v = coroutine.resume(source)
      if not ok2 or v == nil then return nil end
      if pred(v) then coroutine.yield(v) end
    end
  end)
end

local function consume(source)
  local out = {}
  while true do
    local ok3, v = coroutine.resume(source)
    if not ok3 or v == nil then break end
    out[table_len(out) + 1] = v
  end
  return out
end

function table_len(t)
  local n = 0
  while t[n + 1] ~= nil do n = n + 1 end
  return n
end

local function is_even(v)
  while v >= 2 do v = v - 2 end
  return v == 0
end

local evens = consume(filter(producer({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), is_even))
s = ""
for _, v in ipairs(evens) do s = s .. v .. " " end
print(table_len(evens), s)

-- A generator of permutations through recursive yields inside one coroutine.
local function permgen(a, n)
  if n <= 1 then
    coroutine.yield(a)
  else
    for k = 1, n do
      a[n], a[k] = a[k], a[n]
      permgen(a, n - 1)
      a[n], a[k] = a[k], a[n]
    end
  end
end

local function permutations(a)
  local n = table_len(a)
  return coroutine.wrap(function() permgen(a, n) end)
end

local count = 0
local first, last
for p in permutations({"x", "y", "z", "w"}) do
  count = count + 1
  local text = p[1] .. p[2] .. p[3] .. p[4]
  if count == 1 then first = text end
  last = text
end
print(count, first, last)

-- Interleaving two coroutines round-robin.
local function worker(name, steps)
  return coroutine.create(function()
    for k = 1, steps do coroutine.yield(name .. k) end
    return name .. " finished"
  end)
end

local tasks = {worker("a", 2), worker("b", 3), worker("c", 1)}
local trace = ""
local alive = 3
while alive > 0 do
  alive = 0
  for _, t in ipairs(tasks) do
    if coroutine.status(t) ~= "dead" then
      local _, v = coroutine.resume(t)
      trace = trace .. v .. "|"
      if coroutine.status(t) ~= "dead" then alive = alive + 1 end
    end
  end
end
print(trace)

-- wrap passes arguments and results like resume without the status.
local acc = coroutine.wrap(function(first)
  local total = first
  while true do
    local v = coroutine.yield(total)
    total = total + v
  end
end)
print(acc(1), acc(2), acc(3), acc(4))

-- A coroutine that resumes another one.
local innerco = coroutine.create(function(x)
  local y = coroutine.yield(x * 10)
  return y + 1
end)
local outerco = coroutine.create(function()
  local _, v = coroutine.resume(innerco, 5)
  coroutine.yield(v)
  local _, w = coroutine.resume(innerco, 7)
  return w, coroutine.status(innerco)
end)
print(coroutine.resume(outerco))
print(coroutine.resume(outerco))
print(coroutine.status(outerco), coroutine.resume(outerco))
