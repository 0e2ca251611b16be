-- The game's start: the loading screen, then the player (chosen, or named when there is none),
-- then the main menu for as long as the game runs. Started again after a screen's script failed,
-- it goes straight back to the main menu.
ReadFile("scripts/screenkit.lua")

local kMenu = "scripts/mainmenu.lua"

return function()
  gScreensRunning = true
  if not gScreensStarted then
    DoModal("scripts/mainload.lua")
    if GetNumUsers() == 0 then
      DoModal("scripts/newplayer.lua")
    else
      DoModal("scripts/chooseplayer.lua")
    end
    gScreensStarted = true
  end
  while true do
    DoModal(kMenu)
    if not ScreenExists(kMenu) then
      -- Without a menu there is nothing to go back to: the screens wait, and a close request
      -- still asks before quitting.
      while true do
        WaitForMessage()
      end
    end
  end
end
