-- The frame every level's puzzle shares: the puzzle background, the bottom bar with the level's
-- name, the hint button (its bar fills while it recharges) and the pause button, the puzzle
-- window itself and the completion effect over everything. "scripts/puzzle_N.lua" calls
-- PuzzleScreen(N).
--
-- A family builds its puzzle window in its own script, "scripts/puzzles/<family>.lua", named by
-- the level's row of scripts/puzzlelevels.lua. That script registers a builder:
--   PuzzleFamilies.memory = function(row, level)
--     return PuzzleWindow(row, { pairs = 8, MemPuzzleCard { ... }, ... })
--   end
-- row holds the row's class, style and family. Until a family's script exists, its levels get
-- the window class by name (a stand-in that is won at once) and go straight to the end pop-up.
ReadFile("scripts/screenkit.lua")

kPlayAreaHeight = 640
kBarHeight = kScreenHeight - kPlayAreaHeight

PuzzleFamilies = PuzzleFamilies or {}

-- The script function the puzzle base calls when it locks and unlocks the player's input.
function EnableDefaultButtons(on)
  EnableWindow("pausebutton", on)
end

-- The puzzle window of a row, over the play area above the bar: t gives the family's style keys
-- and child windows; its name is "puzzle" and its style the row's unless t says otherwise.
function PuzzleWindow(row, t)
  t.name = t.name or "puzzle"
  t.x = t.x or 0
  t.y = t.y or 0
  t.w = t.w or kScreenWidth
  t.h = t.h or kPlayAreaHeight
  t.style = t.style or row.style
  return _G[row.class](t)
end

-- The row of a level, or nil.
function PuzzleRow(level)
  ReadFile("scripts/puzzlelevels.lua")
  return PuzzleLevels[level]
end

-- The family's builder: its script read on first use; nil while the family has none.
function PuzzleBuilder(row)
  if not PuzzleFamilies[row.family] then
    local script = "scripts/puzzles/" .. row.family .. ".lua"
    if ScreenExists(script) then
      ReadFile(script)
    end
  end
  return PuzzleFamilies[row.family]
end

local function KitButton(maker, t)
  t.graphics = KitPushGraphics("buttons/" .. t.icon .. "_%s")
  t.icon = nil
  t.w = kIconButtonSize
  t.h = kIconButtonSize
  t.sound = kButtonClickSound
  t.rolloversound = kButtonOverSound
  return maker(t)
end

local function PuzzleHint()
  DoHint()
  DoFx("hint_stars")
end

function PuzzleScreen(level)
  local row = PuzzleRow(level)
  if not row then
    DebugOut("PuzzleScreen: no puzzle for level " .. tostring(level))
    return
  end
  gPuzzleLevel = level
  gPuzzleRow = row
  SetState("puzzle", "true")
  local build = PuzzleBuilder(row)
  local puzzle
  local note
  if build then
    puzzle = build(row, level)
  else
    puzzle = PuzzleWindow(row, {})
    note = Label { name = "comingsoon", label = "puzzle_coming", x = 112, y = 260, w = 800, h = 120, size = 40,
                   title = true }
  end
  local screen = { name = "puzzleScreen", ScreenBackground("puzzle") }
  if note then
    table.insert(screen, note)
  end
  for _, child in ipairs({
    Bitmap { name = "bar", image = "puzzles/common/bar", x = 0, y = kPlayAreaHeight },
    Label { name = "levelname", label = "#" .. GetString("puzzle_level", level), x = 200, y = kPlayAreaHeight + 20,
            w = 624, h = 48, size = 34, title = true, color = kCreamColor },
    Label { name = "puzzlename", label = "puzzle_family_" .. row.family, x = 200, y = kPlayAreaHeight + 64,
            w = 624, h = 36, size = 24, color = kCreamColor },
    -- The round button with its word: the word hides while the bar fills.
    KitButton(PuzzleHintButton, { name = "hintbutton", icon = "round", x = 67, y = kPlayAreaHeight + 12,
      command = PuzzleHint,
      Label { name = "label", label = "puzzle_hint", x = 4, y = 0, w = 72, h = 76, size = 24, title = true },
    }),
    KitButton(PuzzlePauseButton, { name = "pausebutton", icon = "pause", x = 877, y = kPlayAreaHeight + 12,
      command = function() SendPuzzleGameMessage("dopause") end }),
    puzzle,
    FinalFx_1 { x = 0, y = 0, w = kScreenWidth, h = kScreenHeight },
  }) do
    table.insert(screen, child)
  end
  MakeDialog(screen)
end
