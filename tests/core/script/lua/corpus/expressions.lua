-- Expressions and statements: operator precedence, and/or values, multiple assignment and
-- results, string escapes and long strings, scoping, nested functions and while/repeat loops.

print(1 + 2 * 3, (1 + 2) * 3, 2 * 3 - 4 / 2, -2 * -3, 10 - 2 - 3, 100 / 10 / 5)
print(1 < 2 == true, not nil == true, not 1, not not nil, "a" .. "b" .. "c" == "abc")
print(1 .. 2 == "12", 2 + 3 .. "", -3 .. "x")

-- and/or give operand values, not booleans.
print(nil or "default", false or nil, 0 or "zero is true", "" and "empty is true")
print(1 and 2, nil and 2, false and error("never"), 1 or error("never"))
local function choose(c, a, b) return c and a or b end
print(choose(true, "yes", "no"), choose(false, "yes", "no"), choose(nil, 1, 2))
local x
print(x == nil and "unset" or "set", (x or 5) + 1)

-- Comparison chains through and.
local function between(v, lo, hi) return lo <= v and v <= hi end
print(between(5, 1, 10), between(0, 1, 10), between(10, 1, 10))

-- Multiple assignment evaluates the right side first.
local a, b, c = 1, 2
print(a, b, c)
a, b = b, a
print(a, b)
local t = {1, 2, 3}
local i = 1
i, t[i] = i + 1, "changed"
print(i, t[1], t[2])

-- Multiple results: adjusted to one in the middle of a list, all at the end.
local function three() return 1, 2, 3 end
local function none() end
print(three())
print(three(), 10)
print((three()))
print({three()}, none())
local packed = {three(), three()}
print(packed[1], packed[2], packed[3], packed[4], packed[5])
local p, q, r, s = none(), three()
print(p, q, r, s)
print(none() == nil, three() + three())

-- Strings: escapes, decimal escapes, long strings.
print("tab\tnew\\line", 'single "double" inside', "double 'single' inside")
print("\65\066\0677", "\\n is not a newline here")
local long = [[
first line
  second line with "quotes" and 'apostrophes'
third]]
print(long)
print([[no leading newline]], [[]] == "")
--[[ a long comment
spanning lines ]] print("after long comment")

-- Scoping: blocks, shadowing, locals in nested functions.
local v = "outer"
do
  local v = "inner"
  print(v)
  do
    local v = v .. "most"
    print(v)
  end
  print(v)
end
print(v)

local function scopes()
  local out = ""
  local k = 0
  while k < 3 do
    k = k + 1
    local v = k * 10
    if v > 10 then
      local v = v + 1
      out = out .. v .. " "
    else
      out = out .. v .. " "
    end
  end
  return out
end
print(scopes())

-- repeat ... until with a condition on an outer variable.
local count = 0
repeat
  count = count + 1
until count * count > 50
print(count)

-- Nested loops with break.
local found
for row = 1, 5 do
  for col = 1, 5 do
    if row * col == 12 then
      found = row .. "x" .. col
      break
    end
  end
  if found then break end
end
print(found)

-- Numeric for: the limit and step are evaluated once.
local limit = 3
local seen = ""
for k = 1, limit do
  limit = 10
  seen = seen .. k
end
print(seen, limit)
seen = ""
for k = 5, 1, -2 do seen = seen .. k end
for k = 1, 1 do seen = seen .. "once" end
for k = 1.5, 3 do seen = seen .. " " .. k end
print(seen)

-- Functions as values: stored in tables, passed, returned; method syntax on plain tables.
local ops = {
  add = function(m, n) return m + n end,
  sub = function(m, n) return m - n end,
}
function ops.mul(m, n) return m * n end
local names = {"add", "sub", "mul"}
local res = ""
for _, name in ipairs(names) do res = res .. name .. "=" .. ops[name](6, 3) .. " " end
print(res)

local obj = {value = 5}
function obj:get() return self.value end
function obj.set(self, nv) self.value = nv end
obj:set(9)
print(obj:get(), obj.get(obj), obj["get"](obj))

-- Calls with string and table literal arguments.
local function id(z) return z end
print(id "string arg", id {1, 2}[2], type(id {}))

-- Semicolons and empty statements.
local e1 = 1; local e2 = 2;
print(e1 + e2);

-- Deep nesting of calls and tables.
local deep = {l1 = {l2 = {l3 = {l4 = {fn = function(z) return z * 2 end}}}}}
print(deep.l1.l2.l3.l4.fn(deep.l1.l2.l3.l4.fn(5)))

-- Large and small loops of arithmetic.
local acc = 0
for k = 1, 10000 do acc = acc + k * 2 - 1 end
print(acc)
