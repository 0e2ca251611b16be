-- The table library on what 5.0 and 5.1 share: insert, remove, concat and sort (with and
-- without an order function). Sizes change only through the library.

local t = {}
table.insert(t, "a")
table.insert(t, "b")
table.insert(t, 1, "first")
table.insert(t, 2, "second")
print(table.concat(t, ","))
print(table.remove(t), table.concat(t, ","))
print(table.remove(t, 1), table.concat(t, ","))
print(table.remove(t, 2), table.concat(t, ","))
print(table.remove(t), table.concat(t, ","), table.remove(t))
print(table.concat({}), table.concat({}, "x") == "")

-- concat with numbers, separators and ranges.
local nums = {1, 2.5, "three", 4}
print(table.concat(nums), table.concat(nums, " "), table.concat(nums, ", ", 2), table.concat(nums, "-", 2, 3))
print(table.concat(nums, "-", 3, 2) == "", table.concat({"solo"}, "+"))

-- A queue and a stack built on insert and remove.
local queue = {}
for i = 1, 5 do table.insert(queue, i * i) end
local drained = {}
while queue[1] ~= nil do table.insert(drained, table.remove(queue, 1)) end
print(table.concat(drained, " "), queue[1])
local stack = {}
for _, w in ipairs({"x", "y", "z"}) do table.insert(stack, w) end
local popped = ""
while stack[1] ~= nil do popped = popped .. table.remove(stack) end
print(popped)

-- sort: numbers, strings, an order function, records by key.
local a = {31, 4, 15, 9, 26, 5, 35, 8, 97, 93, 23, 84, 62, 64, 33, 83, 27, 95, 2, 88}
table.sort(a)
print(table.concat(a, " "))
table.sort(a, function(x, y) return x > y end)
print(table.concat(a, " "))
local words = {"pear", "apple", "fig", "banana", "cherry", "date", "elderberry", "grape"}
table.sort(words)
print(table.concat(words, " "))
table.sort(words, function(x, y)
  if string.len(x) ~= string.len(y) then return string.len(x) < string.len(y) end
  return x < y
end)
print(table.concat(words, " "))
local people = {
  {name = "Ann", age = 31}, {name = "Bob", age = 25}, {name = "Cid", age = 47},
  {name = "Dee", age = 19}, {name = "Eve", age = 38},
}
table.sort(people, function(p, q) return p.age < q.age end)
local order = {}
for _, p in ipairs(people) do table.insert(order, p.name .. "=" .. p.age) end
print(table.concat(order, " "))

-- Larger sorts: already sorted, reversed, and a scrambled permutation.
local function check(list, n)
  for i = 2, n do
    if list[i - 1] > list[i] then return false end
  end
  return true
end
local up, down, mixed = {}, {}, {}
for i = 1, 200 do
  table.insert(up, i)
  table.insert(down, 201 - i)
  table.insert(mixed, 0)
end
local seed = 7
for i = 1, 200 do
  seed = seed * 31 + 17
  seed = seed - math.floor(seed / 1009) * 1009
  mixed[i] = seed + i * 1009
end
table.sort(up)
table.sort(down)
table.sort(mixed)
print(check(up, 200), check(down, 200), check(mixed, 200), down[1], down[200], mixed[1] < mixed[200])
local single, empty = {42}, {}
table.sort(single)
table.sort(empty)
print(single[1], empty[1])

-- A comparison error from inside sort.
print(pcall(table.sort, {3, "x", 1}))
