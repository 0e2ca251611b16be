-- Varargs as 5.0 has them: the extra arguments in the local table arg, their count in arg.n.
local function count(...)
  return arg.n, arg[1], arg[2], arg[3]
end
print(count())
print(count(1, nil, 3))
print(count("only"))

local function pass(a, ...)
  return a, unpack(arg)
end
print(pass("first", "x", "y"))
print(pass("alone"))

-- unpack and the table size honour the field n.
print(unpack({1, 2, 3, n = 2}))
print(unpack({n = 3}))

-- A global arg is not the vararg table.
arg = "global"
local function shadow(...) return type(arg), arg.n end
print(shadow(1, 2), arg)
