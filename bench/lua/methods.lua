-- Method calls on objects with metatables: a small class hierarchy, inherited methods through an
-- __index chain, and field updates.
local Shape = {}
Shape.__index = Shape
function Shape.new(x, y)
  local o = {x = x, y = y, moves = 0}
  return setmetatable(o, Shape)
end
function Shape:move(dx, dy)
  self.x = self.x + dx
  self.y = self.y + dy
  self.moves = self.moves + 1
end
function Shape:area() return 0 end

local Rect = setmetatable({}, {__index = Shape})
Rect.__index = Rect
function Rect.new(x, y, w, h)
  local o = Shape.new(x, y)
  o.w = w
  o.h = h
  return setmetatable(o, Rect)
end
function Rect:area() return self.w * self.h end

local Square = setmetatable({}, {__index = Rect})
Square.__index = Square
function Square.new(x, y, s) return setmetatable(Rect.new(x, y, s, s), Square) end

local shapes = {}
for i = 1, 300 do
  local m = math.mod(i, 3)
  if m == 0 then shapes[i] = Shape.new(i, i)
  elseif m == 1 then shapes[i] = Rect.new(i, 0, i, 2)
  else shapes[i] = Square.new(0, i, i) end
end
local total = 0
for round = 1, 12000 do
  for i = 1, 300 do
    local s = shapes[i]
    s:move(1, -1)
    total = total + s:area()
  end
end
print(total, shapes[1].x, shapes[2].y, shapes[300].moves)
