-- Runs on a close request (the window's close box, Alt+F4): asks before the game quits. While
-- the screens wait for a message (the game sets gScreensRunning to tell), they run this file
-- themselves; otherwise the answered function becomes the screens' script.
ReadFile("scripts/screenkit.lua")

if gScreensRunning then
  AskToQuit()
  return
end
return function()
  AskToQuit()
end
