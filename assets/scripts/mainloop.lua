-- The game's start: the loading screen, then the player (chosen, or named when there is none),
-- then the main menu for as long as the game runs.
ReadFile("scripts/screenkit.lua")

return function()
  gScreensRunning = true
  DoModal("scripts/mainload.lua")
  if GetNumUsers() == 0 then
    DoModal("scripts/newplayer.lua")
  else
    DoModal("scripts/chooseplayer.lua")
  end
  while true do
    DoModal("scripts/mainmenu.lua")
  end
end
