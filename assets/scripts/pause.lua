-- The pause screen of a level, over its scene or its puzzle: play on, start the level again, or
-- leave for the level map or the main menu. It holds the game's "pause" state while it shows.
ReadFile("scripts/screenkit.lua")

SetState("pause", "1")

-- To the scene viewer or the puzzle, whichever is playing.
local function SendLevelMessage(message)
  if SendPuzzleGameMessage then
    SendPuzzleGameMessage(message)
  elseif SendGameMessage then
    SendGameMessage(message)
  end
end

local function Resume()
  SetState("pause", "0")
  CloseWindow()
end

local function Leave(message)
  return function()
    SetState("pause", "0")
    PopModal("pause")
    SendLevelMessage(message)
  end
end

MakeDialog {
  name = "pause",
  Bitmap { name = "dim", image = "backgrounds/dim", x = 0, y = 0, alpha = true },
  Panel {
    name = "panel", kind = "popup", x = 232, y = 150,
    Label { name = "title", label = "pause_title", x = 0, y = 26, w = 560, h = 60, size = 46, title = true },
    TextButton { name = "continue", label = "pause_continue", kind = "green", x = 162, y = 100, default = true,
                 cancel = true, command = Resume },
    TextButton { name = "restart", label = "pause_restart", kind = "medium", x = 38, y = 186,
                 command = Leave("restart level") },
    TextButton { name = "map", label = "pause_map", kind = "medium", x = 286, y = 186,
                 command = Leave("quitToCareerLevelScreen") },
    TextButton { name = "menu", label = "pause_menu", kind = "medium", x = 162, y = 272, command = Leave("quit") },
  },
}
