-- Closures: counters, shared upvalues, upvalues of upvalues, closures made in while loops.

local function counter(start, step)
  local n = start
  return function()
    n = n + step
    return n
  end
end

local c1 = counter(0, 1)
local c2 = counter(100, -10)
print(c1(), c1(), c1())
print(c2(), c2())
print(c1(), c2())

-- Two closures sharing one upvalue.
local function account(balance)
  local function deposit(v) balance = balance + v; return balance end
  local function withdraw(v)
    if v > balance then return nil, "insufficient funds" end
    balance = balance - v
    return balance
  end
  local function get() return balance end
  return deposit, withdraw, get
end

local dep, wd, get = account(50)
print(dep(25), wd(30), get())
print(wd(1000))
print(get())

-- Upvalues of upvalues, three levels deep.
local function outer(a)
  return function(b)
    return function(c)
      a = a + 1
      return a + b + c
    end
  end
end
local mid = outer(1)
local inner1 = mid(10)
local inner2 = mid(20)
print(inner1(100), inner1(100), inner2(100))

-- A fresh local per iteration of a while loop.
local makers = {}
local i = 1
while i <= 4 do
  local j = i * i
  makers[i] = function() return j end
  i = i + 1
end
print(makers[1](), makers[2](), makers[3](), makers[4]())

-- Closures that close over a closed-over counter after the creating function returned.
local function memo(f)
  local cache = {}
  local hits = 0
  return function(x)
    local v = cache[x]
    if v == nil then
      v = f(x)
      cache[x] = v
    else
      hits = hits + 1
    end
    return v
  end, function() return hits end
end

local sq, sqhits = memo(function(x) return x * x end)
print(sq(3), sq(4), sq(3), sq(3), sqhits())

-- Function composition and partial application.
local function compose(f, g) return function(x) return f(g(x)) end end
local function partial(f, a) return function(b) return f(a, b) end end
local add = function(a, b) return a + b end
local mul = function(a, b) return a * b end
local inc = partial(add, 1)
local dbl = partial(mul, 2)
print(compose(inc, dbl)(5), compose(dbl, inc)(5))

-- A closure that rebinds its own upvalue to another function.
local step
step = function(n)
  if n > 3 then
    step = function(m) return "replaced " .. m end
  end
  return "step " .. n
end
print(step(1), step(5), step(6))
