-- The frame every level's puzzle shares: the puzzle background, the bottom bar with the level's
-- name and the puzzle's title (its class's words, PuzzleWords of scripts/puzzlelevels.lua), the
-- hint button (its bar fills while it recharges) and the pause button, the puzzle window itself
-- and the completion effect over everything. "scripts/puzzle_N.lua" calls PuzzleScreen(N).
--
-- A family builds its puzzle window in its own script, "scripts/puzzles/<family>.lua", named by
-- the level's row of scripts/puzzlelevels.lua. That script registers a builder:
--   PuzzleFamilies.memory = function(row, level)
--     return PuzzleWindow(row, { pairs = 8, MemPuzzleCard { ... }, ... })
--   end
-- row holds the row's class, style and family. A builder may answer nil and a reason instead. A
-- level whose puzzle can't be built (its family's script missing, unreadable or stopping, or its
-- builder answering nil) gets "PuzzleNotBuilt": the log names the file and why, and the level
-- counts as solved, straight to the end pop-up.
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

-- The family's builder and its script, or nil and why there is none: the script is read on first
-- use, and one that can't be read or stops half way gives no builder.
function PuzzleBuilder(row)
  local script = "scripts/puzzles/" .. tostring(row.family) .. ".lua"
  if not PuzzleFamilies[row.family] then
    local chunk, why = loadfile("assets/" .. script)
    if not chunk then
      return nil, script .. " is unreadable (" .. tostring(why) .. ")"
    end
    local ran, stop = pcall(chunk)
    if not ran then
      return nil, script .. " stopped (" .. tostring(stop) .. ")"
    end
    if not PuzzleFamilies[row.family] then
      return nil, script .. " builds no puzzle"
    end
  end
  return PuzzleFamilies[row.family], script
end

-- The level's puzzle window, or nil and why it can't be built: the builder may answer nil and
-- its reason, or stop half way.
function BuildPuzzle(row, level)
  local build, script = PuzzleBuilder(row)
  if not build then
    return nil, script
  end
  local ran, puzzle, why = pcall(build, row, level)
  if not ran then
    return nil, script .. " stopped (" .. tostring(puzzle) .. ")"
  end
  if not puzzle then
    return nil, script .. ": " .. tostring(why)
  end
  return puzzle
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
  gPuzzleWords = PuzzleWords[row.class] or row.family
  SetState("puzzle", "true")
  local puzzle, why = BuildPuzzle(row, level)
  local note
  if not puzzle then
    -- A puzzle that can't be built is never left on the screen unwinnable: the level counts as
    -- solved, and the log says which file failed.
    puzzle = PuzzleNotBuilt { name = "puzzle", x = 0, y = 0, w = kScreenWidth, h = kPlayAreaHeight, reason = why }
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
    Label { name = "puzzlename", label = "puzzle_title_" .. gPuzzleWords, x = 200, y = kPlayAreaHeight + 64,
            w = 624, h = 36, size = 24, color = kCreamColor },
    -- The round button with its word: the word hides while the bar fills.
    KitButton(PuzzleHintButton, { name = "hintbutton", icon = "round", x = 67, y = kPlayAreaHeight + 12,
      command = PuzzleHint,
      Label { name = "label", label = "puzzle_hint", x = 4, y = 0, w = 72, h = 76, size = 24, title = true },
    }),
    KitButton(PuzzlePauseButton, { name = "pausebutton", icon = "pause", x = 877, y = kPlayAreaHeight + 12,
      command = function() OpenScreen("scripts/pause.lua") end }),
    puzzle,
    FinalFx_1 { x = 0, y = 0, w = kScreenWidth, h = kScreenHeight },
  }) do
    table.insert(screen, child)
  end
  MakeDialog(screen)
end
