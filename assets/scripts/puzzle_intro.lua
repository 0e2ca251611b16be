-- Before a puzzle starts: the level, the puzzle's title and what it asks of the player (its
-- class's words, set by scripts/puzzlekit.lua), and Start, which hands the puzzle its input (the
-- puzzle keeps the player's input locked until then).
ReadFile("scripts/screenkit.lua")

local kPanelW, kPanelH = 560, 380
local kPanelX, kPanelY = (kScreenWidth - kPanelW) / 2, 120
local words = gPuzzleWords or "memory"

local function Start()
  CloseWindow()
  SetPuzzleUIlock(false)
end

MakeDialog {
  name = "puzzleIntro",
  Bitmap { name = "dim", image = "backgrounds/dim", x = 0, y = 0, alpha = true },
  Panel {
    name = "panel", kind = "popup", x = kPanelX, y = kPanelY,
    Label { name = "title", label = "#" .. GetString("puzzle_level", gPuzzleLevel or GetState("level")), x = 0,
            y = 24, w = kPanelW, h = 56, size = 42, title = true },
    Label { name = "family", label = "puzzle_title_" .. words, x = 40, y = 84, w = kPanelW - 80,
            h = 40, size = 28, title = true },
    Label { name = "text", label = "puzzle_intro_" .. words, x = 50, y = 132, w = kPanelW - 100,
            h = 130, size = 22 },
    TextButton { name = "start", label = "puzzle_start", kind = "green", x = (kPanelW - 236) / 2, y = 282,
                 default = true, cancel = true, command = Start },
  },
}
