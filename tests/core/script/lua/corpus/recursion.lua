-- Recursion: classic functions, mutual recursion, tail calls and recursive data.

local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local line = ""
for n = 0, 15 do line = line .. fib(n) .. " " end
print(line)

local function fact(n)
  if n <= 1 then return 1 end
  return n * fact(n - 1)
end
print(fact(5), fact(10), fact(20))

local function ack(m, n)
  if m == 0 then return n + 1 end
  if n == 0 then return ack(m - 1, 1) end
  return ack(m - 1, ack(m, n - 1))
end
print(ack(1, 2), ack(2, 3), ack(3, 3))

local function gcd(a, b)
  if b == 0 then return a end
  local r = a
  while r >= b do r = r - b end
  return gcd(b, r)
end
print(gcd(48, 18), gcd(17, 5), gcd(100, 75))

-- Mutual recursion through globals.
function is_even(n)
  if n == 0 then return true end
  return is_odd(n - 1)
end
function is_odd(n)
  if n == 0 then return false end
  return is_even(n - 1)
end
print(is_even(10), is_odd(7), is_even(7))

-- Proper tail calls do not grow the stack.
local function loop(n, acc)
  if n == 0 then return acc end
  return loop(n - 1, acc + 1)
end
print(loop(100000, 0))

-- Towers of Hanoi, counting and recording moves.
local moves = {}
local count = 0
local function hanoi(n, from, to, via)
  if n == 0 then return end
  hanoi(n - 1, from, via, to)
  count = count + 1
  if count <= 7 then moves[count] = from .. "->" .. to end
  hanoi(n - 1, via, to, from)
end
hanoi(3, "A", "C", "B")
print(count, moves[1], moves[2], moves[3], moves[4], moves[7])
count = 0
hanoi(10, "A", "C", "B")
print(count)

-- Permutations of a small array, in generation order.
local function permute(a, n, out)
  if n == 1 then
    out[table_size(out) + 1] = a[1] .. a[2] .. a[3]
    return
  end
  for k = 1, n do
    a[k], a[n] = a[n], a[k]
    permute(a, n - 1, out)
    a[k], a[n] = a[n], a[k]
  end
end
function table_size(t)
  local n = 0
  while t[n + 1] ~= nil do n = n + 1 end
  return n
end
local perms = {}
permute({"a", "b", "c"}, 3, perms)
local s = ""
for _, p in ipairs(perms) do s = s .. p .. " " end
print(table_size(perms), s)

-- Recursive data: a binary tree built and walked in order.
local function insert(node, v)
  if node == nil then return {value = v} end
  if v < node.value then node.left = insert(node.left, v) else node.right = insert(node.right, v) end
  return node
end
local function walk(node, out)
  if node == nil then return out end
  walk(node.left, out)
  out[table_size(out) + 1] = node.value
  walk(node.right, out)
  return out
end
local function depth(node)
  if node == nil then return 0 end
  local l, r = depth(node.left), depth(node.right)
  if l > r then return l + 1 end
  return r + 1
end
local root
local values = {50, 30, 70, 20, 40, 60, 80, 35, 45, 65}
for _, v in ipairs(values) do root = insert(root, v) end
local sorted = walk(root, {})
s = ""
for _, v in ipairs(sorted) do s = s .. v .. "," end
print(s, depth(root))
