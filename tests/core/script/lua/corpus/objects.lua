-- Tables as objects: constructors, methods, inheritance through __index, class-level state.

local Account = {}
Account.__index = Account
Account.count = 0

function Account.new(owner, balance)
  local self = setmetatable({}, Account)
  self.owner = owner
  self.balance = balance or 0
  Account.count = Account.count + 1
  return self
end

function Account:deposit(v)
  self.balance = self.balance + v
  return self
end

function Account:withdraw(v)
  if v > self.balance then
    error("not enough money in " .. self.owner .. "'s account")
  end
  self.balance = self.balance - v
  return self
end

function Account:describe()
  return self.owner .. ": " .. self.balance
end

local a = Account.new("ann", 100)
local b = Account.new("bob")
a:deposit(50):withdraw(30)
b:deposit(10)
print(a:describe(), b:describe(), Account.count)
print(pcall(b.withdraw, b, 500))
print(getmetatable(a) == Account, rawget(a, "deposit"), a.deposit == Account.deposit)

-- Inheritance: a savings account with interest and an overridden method.
local Savings = setmetatable({}, {__index = Account})
Savings.__index = Savings

function Savings.new(owner, balance, rate)
  local self = Account.new(owner, balance)
  setmetatable(self, Savings)
  self.rate = rate
  return self
end

function Savings:addInterest()
  self.balance = self.balance + self.balance * self.rate
  return self
end

function Savings:describe()
  return "savings " .. Account.describe(self) .. " at " .. self.rate
end

local s = Savings.new("cy", 200, 0.05)
s:addInterest():deposit(5)
print(s:describe(), Account.count)
print(s.withdraw == Account.withdraw, Savings.describe ~= Account.describe)

-- Objects with private state held in closures.
local function Stack()
  local items, n = {}, 0
  local obj = {}
  function obj.push(v) n = n + 1; items[n] = v end
  function obj.pop()
    if n == 0 then return nil end
    local v = items[n]
    items[n] = nil
    n = n - 1
    return v
  end
  function obj.size() return n end
  return obj
end

local st = Stack()
st.push("x"); st.push("y"); st.push("z")
print(st.size(), st.pop(), st.pop(), st.size(), st.pop(), st.pop())

-- A queue with two indices.
local Queue = {}
Queue.__index = Queue
function Queue.new() return setmetatable({first = 1, last = 0, items = {}}, Queue) end
function Queue:push(v) self.last = self.last + 1; self.items[self.last] = v end
function Queue:pop()
  if self.first > self.last then return nil end
  local v = self.items[self.first]
  self.items[self.first] = nil
  self.first = self.first + 1
  return v
end
function Queue:empty() return self.first > self.last end

local q = Queue.new()
for k = 1, 5 do q:push(k * 10) end
local out = ""
while not q:empty() do out = out .. q:pop() .. " " end
print(out, q:pop())

-- Shapes: dispatch through a method stored per class.
local Shape = {}
Shape.__index = Shape
function Shape:area() return 0 end
function Shape:name() return "shape" end
function Shape:report() return self:name() .. " area " .. self:area() end

local Rect = setmetatable({}, {__index = Shape})
Rect.__index = Rect
function Rect.new(w, h) return setmetatable({w = w, h = h}, Rect) end
function Rect:area() return self.w * self.h end
function Rect:name() return "rect" end

local Square = setmetatable({}, {__index = Rect})
Square.__index = Square
function Square.new(side) return setmetatable({w = side, h = side}, Square) end
function Square:name() return "square" end

local shapes = {Rect.new(2, 3), Square.new(4), setmetatable({}, Shape)}
for _, sh in ipairs(shapes) do print(sh:report()) end
