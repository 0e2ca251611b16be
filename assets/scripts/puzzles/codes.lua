-- The code-cracking puzzles (family "codes"), built by scripts/puzzlekit.lua for the levels whose
-- row names this family:
--   TPasswordCracker_1  the safe: four symbols dragged into four slots, Test counts the right ones
--   TPasswordCracker_2  the door: a keypad feeds the digit code; the right code slides the door open
--   TPasswordCracker_3  chips plugged into sockets; the lamps light along the wire (3, 2, 6, 4, 1, 5)
--   TPasswordCracker_5  chairs set at places; a wrong seating says how many stand right
-- Each style's layout is a CodeLayouts entry: its pictures, one target(...) and one piece(...) line
-- per place and piece (centres in play-area pixels; the end-to-end solver reads these lines).
-- The swap-order code (TPasswordCracker_4) is built with the swap puzzles: a builder it registers in
-- CodeBuilders is used; until then its level gets the window class by name.

CodeBuilders = CodeBuilders or {}
CodeLayouts = CodeLayouts or {}

local kCreamText = kCreamColor
local kLampColor = Color(255, 226, 120)

local function target(name, x, y)
  return { kind = "target", name = name, x = x, y = y }
end

local function piece(name, x, y)
  return { kind = "piece", name = name, x = x, y = y }
end

-- A picture placed by its centre.
local function Centred(name, image, x, y, w, h)
  return Bitmap { name = name, image = image, x = x - w / 2, y = y - h / 2 }
end

-- A text on the board: ink on the pictures' paper, cream on dark panels.
local function BoardText(t)
  t.color = t.color or kInkColor
  t.flags = t.flags or (kHAlignCenter + kVAlignCenter)
  return Label(t)
end

-- A push button drawn by this family (its pictures "<pattern>_up/_down/_over") with a word or digit.
local function KeyButton(t)
  local b = { name = t.name, x = t.x, y = t.y, w = t.w, h = t.h, command = t.command,
              graphics = KitPushGraphics(t.pattern .. "_%s"), sound = kButtonClickSound,
              rolloversound = kButtonOverSound }
  table.insert(b, BoardText { name = t.name .. "label", label = t.label, x = 0, y = 0, w = t.w, h = t.h - 4,
                              size = t.size or 30, title = true, color = t.color or kInkColor })
  return Button(b)
end

-- ---------------------------------------------------------------------------------------------
-- The safe (TPasswordCracker_1): the slots and pieces are the class's own; the screen adds the
-- board, the note, the Test button (shown once every slot is filled), the count and the open safe
-- shown when a test finds the code.

CodeLayouts.code_safe = { folder = "puzzles/passwordcrack_1/images/" }

CodeBuilders.TPasswordCracker_1 = function(row, level)
  local folder = CodeLayouts[row.style].folder
  return Group {
    Bitmap { name = "codeboard", image = folder .. "board", x = 0, y = 0 },
    BoardText { name = "codenote", label = "code_safe_note", x = 78, y = 170, w = 196, h = 250, size = 21 },
    -- The safe swung open, shown once the code is right.
    Bitmap { name = "safe_open", image = folder .. "open", x = 0, y = 0 },
    PuzzleWindow(row, {
      TextButton { name = "test_button", label = "code_test", kind = "green", x = 420, y = 416,
                   command = function()
                     if DoTest() then
                       -- The count goes with the door: the open safe shows only what lies inside.
                       for _, name in ipairs({ "test_button", "test_caption", "test_number" }) do
                         EnableWindow(name, false)
                       end
                       EnableWindow("safe_open", true)
                     end
                   end },
      BoardText { name = "test_caption", label = "code_right", x = 700, y = 420, w = 168, h = 26, size = 20,
                  title = true, color = kCreamText },
      BoardText { name = "test_number", label = "#-", x = 700, y = 444, w = 168, h = 48, size = 44, title = true,
                  color = kLampColor },
      function()
        EnableWindow("test_button", false)
        EnableWindow("safe_open", false)
      end,
    }),
  }
end

-- ---------------------------------------------------------------------------------------------
-- The door (TPasswordCracker_2): the keypad enters the digits in order; Test asks the class; after a
-- wrong test the next key starts a new code. The door slides left into the wall when the code is right.

CodeLayouts.code_digits = { folder = "puzzles/passwordcrack_2/images/", digits = 3, lowest = 1, highest = 9 }

local gCode = {}

local function ShowEntered()
  local text = ""
  for i = 1, gCode.count do
    if i > 1 then
      text = text .. " "
    end
    text = text .. (gCode.entered[i] or "_")
  end
  SetLabel("entered", text)
end

local function ClearEntry()
  gCode.entered = {}
  gCode.tested = false
  ResetDigits()
  ShowEntered()
end

local function PressDigit(digit)
  if gCode.open then
    return
  end
  if gCode.tested then
    ClearEntry()
  end
  local position = GetNextUnfilledDigit()
  if position > gCode.count then
    return
  end
  FillDigit(position, digit)
  gCode.entered[position] = digit
  ShowEntered()
end

local function TestCode()
  if gCode.open or GetNextUnfilledDigit() <= gCode.count then
    return
  end
  if DoTest() then
    gCode.open = true
  else
    gCode.tested = true
  end
end

-- The hint display blinks while a hint runs (the class shows and hides it) and goes when it ends.
function OnHint(on)
  if not on then
    EnableWindow("hintdisplay", false)
  end
end

CodeBuilders.TPasswordCracker_2 = function(row, level)
  local layout = CodeLayouts[row.style]
  local folder = layout.folder
  gCode = { count = layout.digits, entered = {}, tested = false, open = false }
  local children = {
    Bitmap { name = "door", image = folder .. "door", x = 360, y = 110 },
    Bitmap { name = "doorwall", image = folder .. "wall", x = 0, y = 0 },
    BoardText { name = "codenote", label = "code_digits_note", x = 100, y = 40, w = 560, h = 64, size = 20,
                color = kCreamText },
    Bitmap { name = "keypad", image = folder .. "keypad", x = 716, y = 252 },
    BoardText { name = "entered", label = "#_ _ _", x = 736, y = 268, w = 200, h = 52, size = 40, title = true,
                color = kLampColor },
    BoardText { name = "rightcaption", label = "code_digits_right", x = 852, y = 146, w = 112, h = 44, size = 19,
                title = true },
    BoardText { name = "rightdigitsnumber", label = "#-", x = 852, y = 186, w = 112, h = 46, size = 42, title = true },
  }
  for line = 0, 2 do
    for column = 0, 2 do
      local digit = line * 3 + column + 1
      table.insert(children, KeyButton { name = "key" .. digit, label = "#" .. digit, pattern = folder .. "key",
                                         x = 738 + column * 68, y = 334 + line * 62, w = 64, h = 58,
                                         command = function() PressDigit(digit) end })
    end
  end
  table.insert(children, KeyButton { name = "clear", label = "code_clear", pattern = folder .. "wide", x = 738,
                                     y = 532, w = 98, h = 58, size = 24, command = ClearEntry })
  table.insert(children, KeyButton { name = "test_button", label = "code_test", pattern = folder .. "wide", x = 842,
                                     y = 532, w = 98, h = 58, size = 24, command = TestCode })
  local display = { name = "hintdisplay", x = 700, y = 140, w = 136, h = 98,
                    Bitmap { name = "hintnote", image = folder .. "note", x = 0, y = 0 },
                    BoardText { name = "hintcaption", label = "code_digits_hint", x = 0, y = 8, w = 136, h = 30,
                                size = 20, title = true } }
  for i = 1, layout.digits do
    local w = 120 / layout.digits
    table.insert(display, BoardText { name = "hintdigit" .. i, label = "##", x = 8 + (i - 1) * w, y = 40, w = w,
                                      h = 48, size = 38, title = true, color = Color(184, 59, 94) })
  end
  table.insert(children, Window(display))
  table.insert(children, function()
    CreateVictoryPannel(layout.digits, layout.lowest, layout.highest)
    EnableWindow("hintdisplay", false)
    ShowEntered()
  end)
  return Group {
    Bitmap { name = "doorroom", image = folder .. "room", x = 360, y = 110 },
    PuzzleWindow(row, children),
  }
end

-- ---------------------------------------------------------------------------------------------
-- Chips (TPasswordCracker_3) and chairs (TPasswordCracker_5): the class takes the targets and the
-- pieces; the screen adds the board, the lamps (chips) or the error pop-up (chairs) and a note.

CodeLayouts.code_chips = {
  folder = "puzzles/passwordcrack_3/images/", board = "chips_board", chip = "chip", lamp = "lamp_on",
  note = "code_chips_note", size = { 92, 70 }, lampOffset = { 56, -42 },
  target("chip3", 312, 170),
  target("chip2", 512, 170),
  target("chip6", 712, 170),
  target("chip4", 712, 320),
  target("chip1", 512, 320),
  target("chip5", 312, 320),
  piece("chip4", 182, 532),
  piece("chip1", 314, 532),
  piece("chip6", 446, 532),
  piece("chip3", 578, 532),
  piece("chip5", 710, 532),
  piece("chip2", 842, 532),
}

CodeLayouts.code_casino = {
  folder = "puzzles/passwordcrack_3/images/", board = "casino_board", chip = "token", lamp = "bulb_on",
  note = "code_casino_note", size = { 78, 78 }, lampOffset = { 0, -64 },
  target("chip3", 312, 346),
  target("chip2", 312, 196),
  target("chip6", 512, 196),
  target("chip4", 512, 346),
  target("chip1", 712, 346),
  target("chip5", 712, 196),
  piece("chip5", 232, 540),
  piece("chip2", 344, 540),
  piece("chip4", 456, 540),
  piece("chip1", 568, 540),
  piece("chip6", 680, 540),
  piece("chip3", 792, 540),
  piece("", 108, 520),
  piece("", 916, 520),
}

CodeLayouts.code_chairs = {
  folder = "puzzles/passwordcrack_5/images/", board = "manor_board", chip = "chair",
  -- The dashed oval each board draws under a place: 58 px below the seated chair's centre, 62 by
  -- 19 px from its centre to its edges (the chairs' recipe draws it so).
  mark = { 58, 62, 19 },
  note = "code_chairs_note", size = { 96, 140 },
  target("chair1", 232, 330),
  target("chair2", 372, 330),
  target("chair3", 512, 330),
  target("chair4", 652, 330),
  target("chair5", 792, 330),
  piece("chair4", 148, 542),
  piece("chair2", 330, 542),
  piece("chair5", 512, 542),
  piece("chair1", 694, 542),
  piece("chair3", 876, 542),
}

CodeLayouts.code_final = {
  folder = "puzzles/passwordcrack_5/images/", board = "banquet_board", chip = "chair",
  -- The dashed oval each board draws under a place: 58 px below the seated chair's centre, 62 by
  -- 19 px from its centre to its edges (the chairs' recipe draws it so).
  mark = { 58, 62, 19 },
  note = "code_final_note", size = { 96, 140 },
  target("chair1", 197, 330),
  target("chair2", 323, 330),
  target("chair3", 449, 330),
  target("chair4", 575, 330),
  target("chair5", 701, 330),
  target("chair6", 827, 330),
  piece("chair6", 122, 542),
  piece("chair3", 278, 542),
  piece("chair1", 434, 542),
  piece("chair5", 590, 542),
  piece("chair2", 746, 542),
  piece("chair4", 902, 542),
}

-- The picture of a piece: "<chip>N" for the piece named "...N", "<chip>_stack" for decoration.
local function PieceImage(layout, name)
  local _, _, number = string.find(name, "(%d+)$")
  if number then
    return layout.folder .. layout.chip .. number
  end
  return layout.folder .. layout.chip .. "_stack"
end

-- Hands the layout's place mark, targets and pieces to the class (pieces by their top-left corner).
local function PlaceBoard(layout)
  local w, h = layout.size[1], layout.size[2]
  if layout.mark then
    SetPlaceMark(layout.mark[1], layout.mark[2], layout.mark[3])
  end
  for _, item in ipairs(layout) do
    if item.kind == "target" then
      AddVictoryPosition(item.name, item.x, item.y)
    else
      AddPiece(item.name, PieceImage(layout, item.name), item.x - w / 2, item.y - h / 2)
    end
  end
end

function DisableLights()
  for i = 1, 6 do
    EnableWindow("light_chip" .. i, false)
  end
end

function EnableLight(name, on)
  EnableWindow("light_" .. name, on)
end

CodeBuilders.TPasswordCracker_3 = function(row, level)
  local layout = CodeLayouts[row.style]
  local children = {}
  for _, item in ipairs(layout) do
    if item.kind == "target" then
      table.insert(children, Centred("light_" .. item.name, layout.folder .. layout.lamp,
                                     item.x + layout.lampOffset[1], item.y + layout.lampOffset[2], 32, 32))
    end
  end
  table.insert(children, function()
    PlaceBoard(layout)
    DisableLights()
  end)
  return Group {
    Bitmap { name = "codeboard", image = layout.folder .. layout.board, x = 0, y = 0 },
    BoardText { name = "codenote", label = layout.note, x = 120, y = 400, w = 784, h = 56, size = 20,
                color = kCreamText },
    PuzzleWindow(row, children),
  }
end

-- The error pop-up of a wrong seating: how many chairs stand right, in words that fit the count.
function EnableError(right)
  local key = "code_chairs_error_more"
  if right == 0 then
    key = "code_chairs_error_none"
  elseif right == 1 then
    key = "code_chairs_error_one"
  end
  SetLabel("errortext", GetString(key, tostring(right)))
  EnableWindow("error_pop", true)
end

CodeBuilders.TPasswordCracker_5 = function(row, level)
  local layout = CodeLayouts[row.style]
  return Group {
    Bitmap { name = "codeboard", image = layout.folder .. layout.board, x = 0, y = 0 },
    BoardText { name = "codenote", label = layout.note, x = 120, y = 430, w = 784, h = 44, size = 20 },
    PuzzleWindow(row, {
      Window { name = "error_pop", x = 262, y = 52, w = 500, h = 92,
               Bitmap { name = "errorpanel", image = layout.folder .. "error_pop", x = 0, y = 0 },
               BoardText { name = "errortext", label = "#", x = 24, y = 8, w = 452, h = 76, size = 24, title = true } },
      function()
        PlaceBoard(layout)
        EnableWindow("error_pop", false)
      end,
    }),
  }
end

PuzzleFamilies.codes = function(row, level)
  local build = CodeBuilders[row.class]
  if build then
    return build(row, level)
  end
  return nil, "no code puzzle for " .. tostring(row.class)
end
