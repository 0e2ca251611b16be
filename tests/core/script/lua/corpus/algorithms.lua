-- Assorted algorithms: sieve, quicksort, binary search, n-queens, breadth-first search,
-- memoisation, a serialiser with sorted keys, run-length coding of digit lists.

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

-- Floor of a non-negative number by greedy subtraction of powers of two.
local function floor(x)
  local powers, p = {}, 1
  while p <= x do powers[len(powers) + 1] = p; p = p * 2 end
  local r = 0
  for k = len(powers), 1, -1 do
    if r + powers[k] <= x then r = r + powers[k] end
  end
  return r
end

-- Quotient and remainder of non-negative numbers.
local function idiv(a, b)
  local q = floor(a / b)
  return q, a - q * b
end

-- Sieve of Eratosthenes.
local function primes(n)
  local composite, out = {}, {}
  for p = 2, n do
    if not composite[p] then
      out[len(out) + 1] = p
      for m = p * p, n, p do composite[m] = true end
    end
  end
  return out
end
local ps = primes(100)
print(len(ps), join(ps, " "))

-- Quicksort (Lomuto partition) on a pseudo-random list from a multiplicative congruential generator.
local seed = 12345
local function rand(n)
  local _, r = idiv(seed * 16807, 2147483647)
  seed = r
  local _, v = idiv(r, n)
  return v + 1
end
local data = {}
for k = 1, 30 do data[k] = rand(1000) end
local function quicksort(t, lo, hi)
  if lo >= hi then return end
  local pivot, i = t[hi], lo - 1
  for j = lo, hi - 1 do
    if t[j] <= pivot then
      i = i + 1
      t[i], t[j] = t[j], t[i]
    end
  end
  t[i + 1], t[hi] = t[hi], t[i + 1]
  quicksort(t, lo, i)
  quicksort(t, i + 2, hi)
end
quicksort(data, 1, len(data))
print(join(data, " "))

-- Binary search.
local function bsearch(t, v)
  local lo, hi = 1, len(t)
  while lo <= hi do
    local mid = floor((lo + hi) / 2)
    if t[mid] == v then return mid end
    if t[mid] < v then lo = mid + 1 else hi = mid - 1 end
  end
  return nil
end
print(bsearch(ps, 2), bsearch(ps, 53), bsearch(ps, 97), bsearch(ps, 50))

-- Eight queens: count every solution and show the first.
local function queens(n)
  local cols, solutions, first = {}, 0, nil
  local function safe(row, col)
    for r = 1, row - 1 do
      local c = cols[r]
      if c == col or c - col == r - row or c - col == row - r then return false end
    end
    return true
  end
  local function place(row)
    if row > n then
      solutions = solutions + 1
      if not first then first = join(cols, "") end
      return
    end
    for col = 1, n do
      if safe(row, col) then
        cols[row] = col
        place(row + 1)
        cols[row] = nil
      end
    end
  end
  place(1)
  return solutions, first
end
print(queens(6))
print(queens(8))

-- Breadth-first search on a small graph, neighbours in list order.
local graph = {
  a = {"b", "c"}, b = {"d"}, c = {"d", "e"}, d = {"f"}, e = {"f"}, f = {},
}
local function bfs(start, goal)
  local queue, head = {start}, 1
  local prev = {[start] = start}
  while queue[head] do
    local node = queue[head]
    head = head + 1
    if node == goal then break end
    for _, nb in ipairs(graph[node]) do
      if not prev[nb] then
        prev[nb] = node
        queue[len(queue) + 1] = nb
      end
    end
  end
  local path, node = {}, goal
  while node ~= start do
    path[len(path) + 1] = node
    node = prev[node]
  end
  path[len(path) + 1] = start
  local rev = {}
  for k = len(path), 1, -1 do rev[len(rev) + 1] = path[k] end
  return join(rev, "->")
end
print(bfs("a", "f"), bfs("c", "f"), bfs("b", "b"))

-- Memoised path counting on a grid.
local memo = {}
local function paths(r, c)
  if r == 0 or c == 0 then return 1 end
  local key = r .. "," .. c
  if memo[key] then return memo[key] end
  local v = paths(r - 1, c) + paths(r, c - 1)
  memo[key] = v
  return v
end
print(paths(2, 2), paths(10, 10), paths(16, 16))

-- A serialiser that writes keys in a fixed order.
local function serialise(v, indent)
  indent = indent or ""
  if type(v) == "table" then
    local keys = {}
    for k in pairs(v) do keys[len(keys) + 1] = k end -- lint: order-free
    local n = len(keys)
    for a = 2, n do
      local k, b = keys[a], a - 1
      while b >= 1 and tostring(keys[b]) > tostring(k) do keys[b + 1] = keys[b]; b = b - 1 end
      keys[b + 1] = k
    end
    local s = "{\n"
    for _, k in ipairs(keys) do
      s = s .. indent .. "  " .. tostring(k) .. " = " .. serialise(v[k], indent .. "  ") .. "\n"
    end
    return s .. indent .. "}"
  elseif type(v) == "string" then
    return "\"" .. v .. "\""
  end
  return tostring(v)
end
print(serialise({name = "widget", size = {w = 3, h = 4}, tags = {"x", "y"}, on = true, ratio = 0.75}))

-- Run-length coding of a digit list.
local function rle(t)
  local out, k = {}, 1
  while t[k] ~= nil do
    local v, n = t[k], 0
    while t[k] == v do n = n + 1; k = k + 1 end
    out[len(out) + 1] = n .. "x" .. v
  end
  return join(out, " ")
end
print(rle({1, 1, 1, 2, 2, 3, 1, 1, 4, 4, 4, 4}))
print(floor(7.9), floor(0.5), floor(1e12 + 0.5), idiv(100, 7))
