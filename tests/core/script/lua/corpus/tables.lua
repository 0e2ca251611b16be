-- Tables: arrays, records, nesting, sorting by hand, keys collected in a fixed order, unpack.

local function len(t)
  local n = 0
  while t[n + 1] ~= nil do n = n + 1 end
  return n
end

local function join(t, sep)
  local s = ""
  for k, v in ipairs(t) do
    if k > 1 then s = s .. sep end
    s = s .. tostring(v)
  end
  return s
end

-- Insertion sort with an optional comparison.
local function sort(t, less)
  less = less or function(a, b) return a < b end
  local n = len(t)
  for k = 2, n do
    local v = t[k]
    local j = k - 1
    while j >= 1 and less(v, t[j]) do
      t[j + 1] = t[j]
      j = j - 1
    end
    t[j + 1] = v
  end
  return t
end

-- Keys of a table in sorted order: the traversal order itself is never printed.
local function sortedKeys(t)
  local keys = {}
  for k in pairs(t) do keys[len(keys) + 1] = k end -- lint: order-free
  return sort(keys)
end

local nums = {5, 3, 9, 1, 7, 2, 8}
print(join(sort(nums), ","))
print(join(sort({5, 3, 9, 1}, function(a, b) return a > b end), ","))
print(join(sort({"pear", "apple", "fig", "banana"}), " "))

local ages = {ann = 31, bob = 25, cy = 47, dee = 19}
local line = ""
for _, k in ipairs(sortedKeys(ages)) do line = line .. k .. "=" .. ages[k] .. " " end
print(line)

-- Sorting records by two fields.
local people = {
  {name = "ann", age = 31}, {name = "bob", age = 25}, {name = "cy", age = 31}, {name = "al", age = 25},
}
sort(people, function(a, b)
  if a.age ~= b.age then return a.age < b.age end
  return a.name < b.name
end)
line = ""
for _, p in ipairs(people) do line = line .. p.name .. ":" .. p.age .. " " end
print(line)

-- Constructors: positional, keyed, mixed, nested, trailing separators.
local mixed = {10, 20, x = "ex", 30, [5] = 50, ["key with space"] = true; 40,}
print(mixed[1], mixed[2], mixed[3], mixed[4], mixed[5], mixed.x, mixed["key with space"])
local nested = {a = {b = {c = {d = "deep"}}}, list = {{1, 2}, {3, 4}}}
print(nested.a.b.c.d, nested.list[2][1], nested["a"]["b"].c["d"])

-- Numeric keys: integers and floats that are equal are one key.
local keys = {}
keys[1] = "one"; keys[1.0] = "uno"; keys[2.5] = "two and a half"; keys["1"] = "string one"
print(keys[1], keys[2.5], keys["1"], keys[3])

-- ipairs stops at the first nil.
local holes = {1, 2, nil, 4}
local count = 0
for _ in ipairs(holes) do count = count + 1 end
print(count)

-- unpack of a proper sequence.
print(unpack({"a", "b", "c"}))
local function sum3(a, b, c) return a + b + c end
print(sum3(unpack({4, 5, 6})))
print(unpack({}))

-- Matrices as tables of rows.
local function matrix(rows, cols, f)
  local m = {}
  for r = 1, rows do
    m[r] = {}
    for c = 1, cols do m[r][c] = f(r, c) end
  end
  return m
end
local function mmul(a, b)
  local n, m, p = len(a), len(b), len(b[1])
  return matrix(n, p, function(r, c)
    local s = 0
    for k = 1, m do s = s + a[r][k] * b[k][c] end
    return s
  end)
end
local A = matrix(2, 3, function(r, c) return r + c end)
local B = matrix(3, 2, function(r, c) return r * c end)
local C = mmul(A, B)
print(join(C[1], " "), "/", join(C[2], " "))

-- Removing elements while shifting, and a counted table walk.
local list = {"a", "b", "c", "d", "e"}
local function remove(t, pos)
  local n = len(t)
  local v = t[pos]
  for k = pos, n - 1 do t[k] = t[k + 1] end
  t[n] = nil
  return v
end
print(remove(list, 2), remove(list, 1), join(list, ""), len(list))

local total, n = 0, 0
for _, v in pairs({3, 4, 5, x = 6}) do total = total + v; n = n + 1 end -- lint: order-free
print(total, n)

-- next on an empty table, and rawset/rawget on plain tables.
print(next({}) == nil) -- lint: order-free
local raw = {}
rawset(raw, "k", "v")
print(rawget(raw, "k"), raw.k, rawequal(raw, raw), rawequal(raw, {}))

-- Table identity: references are shared.
local t1 = {v = 1}
local t2 = t1
t2.v = 2
print(t1.v, t1 == t2, {} == {})
