-- The guess-who and face-building puzzles (family "guesswho"), built by scripts/puzzlekit.lua for
-- the levels whose row names this family:
--   TGuessWho_1   twelve portraits and five questions; the class lays everything out itself
--   TGuessWho_2   the guests of GuessWhoPeople[style], added with AddPerson; the clues and the
--                 "oopstext" window are this script's
--   TSwapFaces_1  the face is the class's; this script gives the anchors, the wanted face and the
--                 grid of element buttons, and tests the face with TestFace
--   TSwapFaces_2  the face is this script's: sixteen part pictures shown and hidden, the grid, the
--                 test, the hint it shows for the class ("EnableHint") and "swapvictory"
-- The content recipe (tools/content/recipes/puzzle_guesswho.py) draws the guests from their looks
-- and the posters from FaceLevels; the end-to-end solver (tests/game/e2e/solvers/guesswho.sh) reads
-- the P(...) lines, FaceLevels and FaceGrid.

local kCreamText = kCreamColor

-- A guest: picture "puzzles/guesswho_2/images/<name>", its top-left corner at (x, y), its looks
-- (words the recipe draws: hat=cap|top|beret, hair=black|brown|blonde|red|grey, scarf=<colour>,
-- glasses, moustache), and whether it is the one the clues describe.
local function P(name, x, y, looks, wanted)
  return { name = name, x = x, y = y, looks = looks, wanted = wanted == true }
end

GuessWhoPeople = {
  guess_scripted = {
    word = "pickpocket",
    P("s01", 24, 40, "hat=top hair=black scarf=green glasses"),
    P("s02", 164, 40, "hat=cap hair=brown scarf=green"),
    P("s03", 304, 40, "hair=black scarf=green"),
    P("s04", 444, 40, "hat=top hair=black scarf=red"),
    P("s05", 584, 40, "hat=beret hair=blonde scarf=green moustache"),
    P("s06", 94, 300, "hat=top hair=grey scarf=blue glasses"),
    P("s07", 234, 300, "hat=top hair=black scarf=green", true),
    P("s08", 374, 300, "hair=black scarf=green glasses moustache"),
    P("s09", 514, 300, "hat=cap hair=black scarf=yellow"),
    P("s10", 654, 300, "hat=beret hair=red scarf=green"),
  },
  guess_gala = {
    word = "impostor",
    P("g01", 14, 40, "hat=cap hair=grey scarf=blue glasses moustache"),
    P("g02", 134, 40, "hair=grey scarf=red glasses"),
    P("g03", 254, 40, "hair=grey scarf=yellow moustache"),
    P("g04", 374, 40, "hair=brown scarf=blue glasses moustache"),
    P("g05", 494, 40, "hat=top hair=black scarf=green glasses moustache"),
    P("g06", 614, 40, "hat=beret hair=blonde scarf=red"),
    P("g07", 34, 300, "hair=black scarf=blue glasses moustache"),
    P("g08", 154, 300, "hat=beret hair=grey scarf=green glasses"),
    P("g09", 274, 300, "hair=grey scarf=blue glasses moustache", true),
    P("g10", 394, 300, "hair=grey scarf=red moustache"),
    P("g11", 514, 300, "hat=cap hair=grey scarf=yellow glasses moustache"),
    P("g12", 634, 300, "hair=red scarf=green"),
  },
}

-- The faces: the wanted element of each part (from 0) and how the player learns it (a poster, or
-- the witness's words).
FaceLevels = {
  faces_suspect = { hair = 2, eye = 0, nose = 2, mouth = 1, poster = true },
  faces_wanted = { hair = 3, eye = 2, nose = 0, mouth = 2, poster = true },
  faces_lineup = { hair = 1, eye = 3, nose = 3, mouth = 3, poster = false },
}

-- Where the face is built (centres of the four parts), the part pictures' sizes, and the grid of
-- element buttons: column i (0 to 3) at x + i * dx, row of part p (0 hair, 1 eyes, 2 nose, 3 mouth)
-- at y + p * dy, each button size x size.
FaceParts = { "hair", "eye", "nose", "mouth" }
FaceAnchors = { hair = { 450, 236 }, eye = { 450, 318 }, nose = { 450, 372 }, mouth = { 450, 430 } }
FacePartSizes = { hair = { 300, 220 }, eye = { 180, 64 }, nose = { 64, 76 }, mouth = { 140, 64 } }
FaceGrid = { x = 636, y = 72, dx = 96, dy = 112, size = 88, submitX = 700, submitY = 530 }
local kFaceFolder = "puzzles/swapfaces_1/images/"

-- ---------------------------------------------------------------------------------------------
-- Guess who with questions: the board under the portraits; the class draws the rest.

local function GuessWhoQuestions(row, level)
  local puzzle = PuzzleWindow(row, {})
  return Group {
    Bitmap { name = "board", image = "puzzles/guesswho_1/images/board", x = 0, y = 0 },
    puzzle,
  }
end

-- ---------------------------------------------------------------------------------------------
-- Guess who with the script's guests.

local function GuessWhoGuests(row, level)
  local people = GuessWhoPeople[row.style]
  if not people then
    return nil, "no guests for " .. tostring(row.style)
  end
  local style = row.style
  local clues = {
    Label { name = "cluestitle", label = "guess_clues_title", x = 790, y = 40, w = 210, h = 44, size = 28,
            title = true, color = kButterColor },
  }
  for i = 1, 4 do
    table.insert(clues, Label { name = "clue" .. i, label = style .. "_clue" .. i, x = 796, y = 40 + i * 78,
                                w = 200, h = 70, size = 21, color = kCreamText })
  end
  local puzzle = PuzzleWindow(row, {
    Label { name = "task", label = style .. "_task", x = 40, y = 574, w = 700, h = 56, size = 22,
            color = kCreamText },
    Bitmap { name = "oopstext", image = "puzzles/guesswho_2/images/oops", x = 782, y = 440,
      Label { name = "oopslabel", label = "guess_oops", x = 14, y = 12, w = 194, h = 130, size = 22,
              color = kCreamText },
    },
    function() EnableWindow("oopstext", false) end,
  })
  return function()
    Bitmap { name = "board", image = "puzzles/guesswho_2/images/board", x = 0, y = 0 }()
    for _, clue in ipairs(clues) do
      clue()
    end
    puzzle()
    for _, person in ipairs(people) do
      AddPerson("puzzles/guesswho_2/images/" .. person.name, person.x, person.y, person.wanted)
    end
  end
end

-- ---------------------------------------------------------------------------------------------
-- The faces: what both face puzzles share.

local function GridCorner(part, element)
  return FaceGrid.x + element * FaceGrid.dx, FaceGrid.y + (part - 1) * FaceGrid.dy
end

-- The sixteen element buttons ("button_<part>_<n>", n from 1), each a SwapImageButton showing
-- the element's thumbnail; a press calls choose(part name, n).
local function FaceButtons(t, choose)
  for row, name in ipairs(FaceParts) do
    local p, part = row, name  -- the buttons' own copies: loop variables are shared
    local x, y = GridCorner(p, 0)
    table.insert(t, Label { name = "rowlabel_" .. part, label = "faces_" .. (part == "eye" and "eyes" or part),
                            x = x, y = y - 24, w = 380, h = 24, size = 18, title = true, color = kCreamText,
                            flags = kHAlignLeft + kVAlignCenter })
    for i = 1, 4 do
      local n = i
      local bx, by = GridCorner(p, n - 1)
      table.insert(t, SwapImageButton {
        name = "button_" .. part .. "_" .. n, x = bx, y = by, w = FaceGrid.size, h = FaceGrid.size,
        graphics = KitPushGraphics(kFaceFolder .. "slot_%s"), sound = kButtonClickSound,
        rolloversound = kButtonOverSound, mouseOverAlpha = 0, mouseOverBackColor = Color(255, 255, 255),
        command = function() choose(part, n) end,
        Bitmap { name = "image2", image = kFaceFolder .. "thumb_" .. part .. n, x = 0, y = 0 },
      })
    end
  end
end

-- The poster or the witness's words at the left, the task line at the bottom.
local function FaceBrief(style, face)
  local t = {}
  if face.poster then
    table.insert(t, Bitmap { name = "poster", image = kFaceFolder .. "wanted_" .. style, x = 34, y = 96 })
  else
    table.insert(t, Bitmap { name = "poster", image = kFaceFolder .. "note", x = 34, y = 96,
      Label { name = "statement", label = "faces_lineup_statement", x = 22, y = 40, w = 196, h = 250, size = 24 },
    })
  end
  table.insert(t, Label { name = "task", label = style .. "_task", x = 30, y = 584, w = 600, h = 48, size = 21,
                          color = kCreamText })
  return t
end

local function CompareButton(command)
  return TextButton { name = "submit", label = "faces_test", kind = "green", x = FaceGrid.submitX,
                      y = FaceGrid.submitY, command = command }
end

-- ---------------------------------------------------------------------------------------------
-- TSwapFaces_1: the class keeps the face.

local function FacesByClass(row, level)
  local face = FaceLevels[row.style]
  local t = {
    CondictionsOfvictory = { hair = face.hair, eye = face.eye, nose = face.nose, mouth = face.mouth },
  }
  for _, part in ipairs(FaceParts) do
    t[part .. "X"] = FaceAnchors[part][1]
    t[part .. "Y"] = FaceAnchors[part][2]
  end
  FaceButtons(t, function(part, n) SetPart(part, n) end)
  table.insert(t, CompareButton(function() TestFace() end))
  local brief = FaceBrief(row.style, face)
  local puzzle = PuzzleWindow(row, t)
  return function()
    Bitmap { name = "board", image = kFaceFolder .. "board", x = 0, y = 0 }()
    Bitmap { name = "head", image = kFaceFolder .. "head", x = 450 - 160, y = 160 }()
    for _, w in ipairs(brief) do
      w()
    end
    puzzle()
  end
end

-- ---------------------------------------------------------------------------------------------
-- TSwapFaces_2: the face lives here.

local gFace = {}

local function ShowPart(part, n)
  for k = 1, 4 do
    EnableWindow("face_" .. part .. k, k == n)
  end
  local x, y = GridCorner(gFace.rows[part], n - 1)
  SetPosition("mark_" .. part, x, y)
end

local function ChoosePart(part, n)
  if gFace.won then
    return
  end
  gFace.current[part] = n
  ShowPart(part, n)
end

local function FirstWrongPart()
  for _, part in ipairs(FaceParts) do
    if gFace.current[part] ~= gFace.wanted[part] + 1 then
      return part
    end
  end
  return nil
end

local function CompareFace()
  if gFace.won then
    return
  end
  local right = 0
  for _, part in ipairs(FaceParts) do
    if gFace.current[part] == gFace.wanted[part] + 1 then
      right = right + 1
    end
  end
  SetLabel("rightcount", GetString("faces_right", right))
  PlaySwapAudio(right == 4)
  if right == 4 then
    gFace.won = true
    SendPuzzleGameMessage("swapvictory")
  end
end

-- The class shows the hint for 5000 ms: the first part that is wrong.
function EnableHint(on)
  if on then
    local part = FirstWrongPart()
    SetLabel("hintlabel", GetString("faces_hint_" .. (part or "done")))
  end
  EnableWindow("hintnote", on)
end

local function FacesByScript(row, level)
  local face = FaceLevels[row.style]
  gFace = { wanted = face, current = {}, rows = {}, won = false }
  local t = {}
  -- The part pictures in drawing order: eyes under the hair, then nose and mouth.
  local pictures = {}
  for p, part in ipairs(FaceParts) do
    gFace.rows[part] = p
  end
  for _, part in ipairs({ "eye", "hair", "nose", "mouth" }) do
    local size = FacePartSizes[part]
    local anchor = FaceAnchors[part]
    for n = 1, 4 do
      table.insert(pictures, Bitmap { name = "face_" .. part .. n, image = kFaceFolder .. part .. n,
                                      x = anchor[1] - size[1] / 2, y = anchor[2] - size[2] / 2 })
    end
  end
  FaceButtons(t, ChoosePart)
  for _, part in ipairs(FaceParts) do
    table.insert(t, Bitmap { name = "mark_" .. part, image = kFaceFolder .. "mark_frame", x = 0, y = 0 })
  end
  table.insert(t, CompareButton(CompareFace))
  table.insert(t, Label { name = "rightcount", label = "#", x = FaceGrid.submitX - 80, y = FaceGrid.submitY + 62,
                          w = 340, h = 40, size = 24, title = true, color = kCreamText })
  table.insert(t, Bitmap { name = "hintnote", image = kFaceFolder .. "hintnote", x = 286, y = 476,
    Label { name = "hintlabel", label = "#", x = 12, y = 8, w = 304, h = 60, size = 22 },
  })
  -- The start face: never the wanted one.
  local start = { hair = 1, eye = 2, nose = 2, mouth = 1 }
  for _, part in ipairs(FaceParts) do
    if start[part] == face[part] + 1 then
      start[part] = math.mod(start[part], 4) + 1
    end
  end
  table.insert(t, function()
    EnableWindow("hintnote", false)
    for _, part in ipairs(FaceParts) do
      gFace.current[part] = start[part]
      ShowPart(part, start[part])
    end
  end)
  local brief = FaceBrief(row.style, face)
  local puzzle = PuzzleWindow(row, t)
  return function()
    Bitmap { name = "board", image = kFaceFolder .. "board", x = 0, y = 0 }()
    Bitmap { name = "head", image = kFaceFolder .. "head", x = 450 - 160, y = 160 }()
    for _, w in ipairs(pictures) do
      w()
    end
    for _, w in ipairs(brief) do
      w()
    end
    puzzle()
  end
end

PuzzleFamilies.guesswho = function(row, level)
  if row.class == "TGuessWho_1" then
    return GuessWhoQuestions(row, level)
  elseif row.class == "TGuessWho_2" then
    return GuessWhoGuests(row, level)
  elseif row.class == "TSwapFaces_1" and FaceLevels[row.style] then
    return FacesByClass(row, level)
  elseif row.class == "TSwapFaces_2" and FaceLevels[row.style] then
    return FacesByScript(row, level)
  end
  return nil, "nothing to build for " .. tostring(row.class) .. " " .. tostring(row.style)
end
