-- The swap puzzles' boards (scripts/puzzles/swapboards.lua) as puzzle windows: the picture under
-- the pieces, the puzzle window with its places, and the calls that lay the pieces out once the
-- window exists ("CheckFirstPositions", or "AddPos" and "CreateCards" for the cards).
ReadFile("scripts/puzzles/swapboards.lua")

local function PlaceTable(pieces, final)
  local t = {}
  for _, piece in ipairs(pieces) do
    if final then
      t[piece.name] = { x = piece.finals[1][1], y = piece.finals[1][2] }
    else
      t[piece.name] = { x = piece.x, y = piece.y }
    end
  end
  return t
end

-- The order code's test button and the count it shows.
local function TestControls(board, t)
  local x, y = board.test.x, board.test.y
  table.insert(t, TextButton { name = "test_button", label = "puzzle_30_test", kind = "green", x = x, y = y,
                               command = function() DoTest() end })
  table.insert(t, Label { name = "test_number", label = "#", x = 212, y = y + 66, w = 600, h = 56, size = 36,
                          title = true, color = kCreamColor })
end

PuzzleFamilies.swap = function(row, level)
  local board = SwapBoards[row.style]
  if not board or board.class ~= row.class then
    return nil, "no board for " .. tostring(row.style)
  end
  local pieces = SwapBoardPieces(board)
  local t = {}
  for key, value in pairs(board.style or {}) do
    t[key] = value
  end
  if board.class == "TSwapOrder_2" then
    t.cardInitPos = PlaceTable(pieces, false)
    t.cardFinalPos = PlaceTable(pieces, true)
  elseif board.class ~= "TSwapOrder_3" then
    t.pieceInitPos = PlaceTable(pieces, false)
    t.pieceFinalPos = PlaceTable(pieces, true)
  end
  if board.test then
    TestControls(board, t)
  end
  local puzzle = PuzzleWindow(row, t)
  return function()
    Bitmap { name = "board", image = board.board, x = 0, y = 0 }()
    puzzle()
    if board.class == "TSwapOrder_3" then
      for _, piece in ipairs(pieces) do
        AddPos(piece.name, piece.x, piece.y)
        for _, place in ipairs(piece.finals) do
          AddPos(piece.name, place[1], place[2], true)
        end
      end
      CreateCards()
    else
      CheckFirstPositions()
    end
  end
end
