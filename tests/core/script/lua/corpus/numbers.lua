-- Numbers and conversions: printing with 14 significant digits, string coercion, tonumber with
-- and without a base, tostring and type.

print(1, -1, 0.5, 1 / 3, 2 / 3, 10 / 4, 1e15, 1e16, 123456789012345, 0.1 + 0.2)
print(100000000000000, 1e100, -1.5e-10, 3.14159265358979, 1 / 7 * 7)
print(7 / 2, -7 / 2, 2 * 0.5, 1e3, 12.0, 5e-324 > 0)

-- Arithmetic coercion of numeric strings.
print("10" + 5, "3" * "4", "2.5" - 1, 10 / "4", -"3", " 8 " + 0)
print(10 .. 20, 1.5 .. "", 1e20 .. "!", -0.25 .. "")

-- tonumber on strings.
local inputs = {"42", "  42  ", "-17", "+5", "3.25", ".5", "5.", "1e3", "2E-2", "12abc", "", " ", "abc", "1e", "--1", "1 2"}
local out = ""
for _, s in ipairs(inputs) do out = out .. "[" .. s .. "]=" .. tostring(tonumber(s)) .. " " end
print(out)

-- tonumber with a base.
local based = {
  {"ff", 16}, {"FF", 16}, {"777", 8}, {"101", 2}, {"z", 36}, {"Zz", 36}, {"9", 8}, {"12", 3},
  {"  11  ", 2}, {"7fffffff", 16}, {"ffffffff", 16}, {"10", 10}, {"", 10}, {"1.5", 10}, {"g", 16},
}
out = ""
for _, b in ipairs(based) do out = out .. b[1] .. "/" .. b[2] .. "=" .. tostring(tonumber(b[1], b[2])) .. " " end
print(out)

-- tonumber of other values.
print(tonumber(12), tonumber(-0.5), tonumber(nil), tonumber(true), tonumber({}) == nil)

-- tostring of every simple value.
print(tostring(nil), tostring(true), tostring(false), tostring(12), tostring(-12.5), tostring("s"))
print(type(nil), type(true), type(1), type("s"), type({}), type(print), type(type),
      type(coroutine.create(function() end)))

-- Comparisons of numbers and strings.
print(1 < 2, 2 <= 2, 3 > 4, "a" < "b", "abc" < "abd", "ab" < "abc", "" < "a", "10" < "9")
print(1 == 1.0, "1" == 1, 0.1 + 0.2 == 0.3, -0 == 0)

-- Integer-valued arithmetic stays exact well past 2^31.
local big = 2147483647
print(big + 1, big * 2, big * big, 4294967296 * 4294967296)

-- Number formatting through concatenation in a loop.
local parts = ""
local x = 1
for _ = 1, 8 do
  parts = parts .. x .. " "
  x = x * 7.5
end
print(parts)

-- Floating loops with exact steps.
local steps = ""
for v = 0, 1, 0.25 do steps = steps .. v .. " " end
for v = 10, 1, -3 do steps = steps .. v .. " " end
for v = 1, 0 do steps = steps .. "never" end
print(steps)

-- Sum of a series and a square root by Newton's method.
local sum = 0
for k = 1, 1000 do sum = sum + 1 / (k * k) end
print(sum)
local function sqrt(v)
  local g = v / 2
  for _ = 1, 30 do g = (g + v / g) / 2 end
  return g
end
print(sqrt(2), sqrt(144), sqrt(1e10))
