-- The math library on what 5.0 and 5.1 share.

print(math.floor(3.7), math.floor(-3.7), math.ceil(3.2), math.ceil(-3.2), math.floor(5), math.ceil(5))
print(math.abs(-4), math.abs(4), math.abs(-0.5), math.sqrt(16), math.sqrt(2))
print(math.min(3, 1, 2), math.max(3, 1, 2), math.min(5), math.max(-1, -7), math.min(1.5, 1.25))
print(math.pow(2, 10), math.pow(2, 0.5), math.pow(10, -2), math.exp(0), math.exp(1))
print(math.log(1), math.log(math.exp(2)), math.log10(1000), math.log10(0.01))
print(math.pi, math.floor(math.pi * 1000))
print(math.sin(0), math.cos(0), math.tan(0), math.sin(math.pi / 2), math.cos(math.pi))
print(math.asin(1), math.acos(1), math.atan(1), math.atan2(1, 1), math.atan2(-1, -1))
print(math.deg(math.pi), math.rad(180), math.deg(math.rad(45)), math.rad(90))
print(math.frexp(8), math.frexp(0.75), math.frexp(-3))
print(math.ldexp(0.5, 4), math.ldexp(1, -1), math.ldexp(3, 0))

-- Rounding helpers and a little geometry.
local function round(x, places)
  local f = math.pow(10, places or 0)
  return math.floor(x * f + 0.5) / f
end
print(round(2.5), round(-2.5), round(3.14159, 2), round(1234.5678, -2))
local function dist(x1, y1, x2, y2) return math.sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)) end
print(dist(0, 0, 3, 4), round(dist(1, 1, 2, 2), 6))
local angles = {}
for d = 0, 360, 45 do
  local r = math.rad(d)
  table.insert(angles, string.format("%d:%.3f,%.3f", d, math.cos(r), math.sin(r)))
end
print(table.concat(angles, " "))

-- Integer helpers built on floor.
local function divmod(a, b)
  local q = math.floor(a / b)
  return q, a - q * b
end
print(divmod(17, 5))
print(divmod(-17, 5))
local function gcd(a, b)
  while b ~= 0 do
    local _, r = divmod(a, b)
    a, b = b, r
  end
  return a
end
print(gcd(48, 18), gcd(17, 5), gcd(100, 75))

-- Numeric strings are accepted as numbers.
print(math.floor("3.5"), math.max("10", 9), math.abs("-2"))
