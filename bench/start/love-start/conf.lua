-- The reference start: a 1024 x 768 window, every module as a game that plays sound would have.
function love.conf(t)
  t.window.width = 1024
  t.window.height = 768
  t.window.title = "start reference"
end
