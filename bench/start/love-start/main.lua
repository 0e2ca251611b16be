-- Shows one 1024 x 768 PNG, the file named on the command line (love love-start PICTURE), read
-- as a game reads its own: the bytes, then the picture decoded and drawn every frame.
local picture
function love.load(args)
  local file = assert(io.open(args[1], "rb"))
  local bytes = file:read("*a")
  file:close()
  picture = love.graphics.newImage(love.filesystem.newFileData(bytes, "picture.png"))
end
function love.draw()
  love.graphics.draw(picture, 0, 0)
end
