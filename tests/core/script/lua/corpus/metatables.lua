-- Metatables: arithmetic and comparison events, __index and __newindex, __call, __tostring,
-- __concat, raw access.

local Vec = {}
Vec.__index = Vec
local function vec(x, y) return setmetatable({x = x, y = y}, Vec) end
Vec.__add = function(a, b) return vec(a.x + b.x, a.y + b.y) end
Vec.__sub = function(a, b) return vec(a.x - b.x, a.y - b.y) end
Vec.__mul = function(a, b)
  if type(a) == "number" then return vec(a * b.x, a * b.y) end
  if type(b) == "number" then return vec(a.x * b, a.y * b) end
  return a.x * b.x + a.y * b.y
end
Vec.__div = function(a, s) return vec(a.x / s, a.y / s) end
Vec.__unm = function(a) return vec(-a.x, -a.y) end
Vec.__eq = function(a, b) return a.x == b.x and a.y == b.y end
Vec.__lt = function(a, b) return a.x * a.x + a.y * a.y < b.x * b.x + b.y * b.y end
Vec.__le = function(a, b) return not (b < a) end
Vec.__tostring = function(a) return "(" .. a.x .. ", " .. a.y .. ")" end
Vec.__concat = function(a, b) return tostring(a) .. tostring(b) end

local p, q = vec(1, 2), vec(3, 4)
print(tostring(p + q), tostring(q - p), tostring(p * 2), tostring(3 * q), p * q)
print(tostring(q / 2), tostring(-p))
print(p == vec(1, 2), p ~= q, p == q, rawequal(p, vec(1, 2)))
print(p < q, q < p, p <= q, q <= p, p <= vec(2, 1))
print(p .. q, p .. "!", "v=" .. q)

-- __index as a function with a fallback computation, counting misses.
local misses = 0
local squares = setmetatable({}, {__index = function(t, k)
  misses = misses + 1
  local v = k * k
  rawset(t, k, v)
  return v
end})
print(squares[4], squares[5], squares[4], misses, rawget(squares, 6))

-- __index chain through tables.
local base = {greet = "hello", lang = "base"}
local mid = setmetatable({lang = "mid"}, {__index = base})
local top = setmetatable({}, {__index = mid})
print(top.greet, top.lang, top.none, rawget(top, "lang"))

-- __newindex: a read-only proxy and a logging table.
local function readonly(t)
  return setmetatable({}, {
    __index = t,
    __newindex = function(_, k) error("attempt to set " .. tostring(k), 2) end,
  })
end
local ro = readonly({a = 1})
print(ro.a, pcall(function() ro.b = 2 end))

local log = ""
local store = {}
local logged = setmetatable({}, {
  __newindex = function(t, k, v)
    log = log .. k .. "=" .. tostring(v) .. ";"
    rawset(store, k, v)
  end,
  __index = store,
})
logged.x = 1
logged.y = "two"
logged.x = 3
print(log, logged.x, logged.y, rawget(logged, "x"))

-- __newindex as a table redirects the store.
local sink = {}
local redirect = setmetatable({}, {__newindex = sink})
redirect.k = "v"
print(rawget(redirect, "k"), sink.k)

-- __call makes a table callable.
local Multiplier = setmetatable({factor = 3}, {__call = function(self, a, b)
  return self.factor * a, self.factor * (b or 0)
end})
print(Multiplier(2), Multiplier(2, 5))

-- A default-value table and a counting proxy.
local function withDefault(d)
  return setmetatable({}, {__index = function() return d end})
end
local t = withDefault(0)
t.a = 5
print(t.a, t.b, t.c + 1)

-- Metamethods chosen by the left operand, then the right one.
local A = setmetatable({}, {__add = function(a, b) return "A+" .. type(b) end})
local B = setmetatable({}, {__add = function(a, b) return "B+" .. type(a) end})
print(A + 1, 1 + A, A + B, B + A, 2 + B)

-- Comparing tables with different __eq metamethods is raw comparison.
local e1 = setmetatable({}, {__eq = function() return true end})
local e2 = setmetatable({}, {__eq = function() return true end})
local mtShared = {__eq = function() return true end}
local e3, e4 = setmetatable({}, mtShared), setmetatable({}, mtShared)
print(e1 == e2, e3 == e4, e1 == e1)
