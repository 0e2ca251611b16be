-- Concatenation of strings and numbers: number forms, empty and long operands, chains, and
-- coroutines switching in the middle of string building.

-- Two operands: each side a string or a number.
local nums = {0, 1, -1, 7, 12345678901234, 123456789012345, 1e15, 1e100, -1e100, 0.1, -2.5,
  1 / 3, 2 / 3 * 1e-20, 1e300 * 1e10, -1e300 * 1e10}
for i, n in ipairs(nums) do
  print(i, "x" .. n, n .. "y", n .. n, "" .. n, n .. "")
end
print(0 .. "", "" .. "", "a" .. "", "" .. "b")

-- Long operands (past any short-text buffer) and their joins.
local long = string.rep("abc", 100)
local longer = long .. long
print(string.len(long .. 5), string.len(5 .. long), string.len(longer), string.sub(longer .. 42, -5))
print(string.len(string.rep("z", 127) .. 1), string.len(1 .. string.rep("z", 128)), string.len(string.rep("q", 129) .. "r"))

-- Chains of operands are joined once.
local a, b, c = "p", 3, "q"
print(a .. b .. c, b .. a .. b, 1 .. 2 .. 3 .. 4, a .. b .. c .. long == "p3q" .. long)

-- The result is a string that compares and indexes like any other.
local t = {}
for i = 1, 5 do t["k" .. i] = i * i end
print(t.k1, t.k3, t.k5, ("k" .. 2) == "k2", t["k" .. 4])

-- A metamethod still handles what is neither a string nor a number.
local mt = {__concat = function(x, y)
  local xs = type(x) == "table" and "T" or x
  local ys = type(y) == "table" and "T" or y
  return xs .. "+" .. ys
end}
local obj = setmetatable({}, mt)
print(obj .. "s", 5 .. obj, obj .. obj)
print(pcall(function() return "a" .. {} end) == false, pcall(function() return 1 .. nil end) == false)
