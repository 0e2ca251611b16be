-- The boards of the swap puzzles, one per style of scripts/puzzlelevels.lua: the window class, the
-- picture under the pieces, the style keys, and the places. Slots are numbered row by row from
-- the top left of a grid (cols, first slot's centre x and y, steps dx and dy, in the puzzle
-- window's pixels). Piece i starts on slot start[i] and belongs on slot i, or on any slot of
-- accept[i] where a board lists them (interchangeable cards). Plain data: the family's script
-- (scripts/puzzles/swap.lua) and the end-to-end solver both read it.
SwapBoards = {
  swap_poster = {
    class = "TSwapJigSaw_1", board = "puzzles/swapjigsaw_1/images/board_poster",
    style = { pieceName = "poster", swapJigsawNumber = 1 },
    cols = 3, x = 342, y = 170, dx = 170, dy = 150,
    start = { 5, 9, 1, 7, 3, 8, 2, 6, 4 },
  },
  order_pieces = {
    class = "TSwapOrder_1", board = "puzzles/swapordering_1/images/board_pieces",
    style = { pieceName = "person", swapJigsawNumber = 1 },
    cols = 6, x = 112, y = 300, dx = 160, dy = 0,
    start = { 4, 6, 5, 1, 2, 3 },
  },
  swap_map = {
    class = "TSwapJigSaw_2", board = "puzzles/swapjigsaw_2/images/board_map",
    cols = 4, x = 257, y = 180, dx = 170, dy = 140,
    start = { 7, 12, 9, 1, 11, 2, 10, 4, 3, 5, 8, 6 },
  },
  order_plain = {
    class = "TSwapOrder_2", board = "puzzles/swapordering_2/images/board_plain",
    cols = 8, x = 92, y = 300, dx = 120, dy = 0,
    start = { 3, 7, 1, 8, 2, 5, 4, 6 },
  },
  swap_stamps = {
    class = "TSwapJigSaw_3", board = "puzzles/swapjigsaw_3/images/board_stamps",
    style = { gSwapJigsawNumber = 0, swapJigsawNumber = 3 },
    cols = 4, x = 287, y = 170, dx = 150, dy = 150,
    start = { 6, 3, 10, 12, 1, 9, 2, 11, 4, 8, 5, 7 },
  },
  order_cards = {
    class = "TSwapOrder_3", board = "puzzles/swapordering_3/images/board_cards",
    style = { cardName = "card", cardNumber = 7, swapJigsawNumber = 3 },
    cols = 7, x = 140, y = 300, dx = 124, dy = 0,
    start = { 5, 1, 7, 2, 3, 4, 6 },
    accept = { { 1 }, { 2, 3 }, { 2, 3 }, { 4 }, { 5, 6 }, { 5, 6 }, { 7 } },
  },
  code_swaporder = {
    class = "TPasswordCracker_4", board = "puzzles/passwordcrack_4/images/board",
    cols = 6, x = 172, y = 250, dx = 136, dy = 0,
    start = { 4, 1, 6, 2, 3, 5 },
    test = { x = 394, y = 400 },
  },
  swap_gallery = {
    class = "TSwapJigSaw_3", board = "puzzles/swapjigsaw_1/images/board_gallery",
    style = { gSwapJigsawNumber = 1, swapJigsawNumber = 1 },
    cols = 4, x = 257, y = 170, dx = 170, dy = 150,
    start = { 2, 5, 12, 9, 7, 11, 1, 3, 10, 6, 4, 8 },
  },
  order_awards = {
    class = "TSwapOrder_3", board = "puzzles/swapordering_3/images/board_awards",
    style = { cardName = "award", cardNumber = 6, swapJigsawNumber = 3 },
    cols = 6, x = 202, y = 300, dx = 124, dy = 0,
    start = { 3, 5, 1, 6, 2, 4 },
    accept = { { 1, 2 }, { 1, 2 }, { 3, 4 }, { 3, 4 }, { 5, 6 }, { 5, 6 } },
  },
}

-- The pieces' names as the board's class makes them.
function SwapPieceName(board, i)
  local class = board.class
  if class == "TSwapJigSaw_1" or class == "TSwapOrder_1" then
    return board.style.pieceName .. i
  elseif class == "TSwapJigSaw_2" then
    return "piece" .. i
  elseif class == "TSwapOrder_2" then
    return "card" .. i
  elseif class == "TSwapOrder_3" then
    return board.style.cardName .. i
  end
  return "piece_" .. i
end

-- The centre of slot n.
function SwapSlot(board, n)
  local col, row = n - 1, 0
  while col >= board.cols do
    col = col - board.cols
    row = row + 1
  end
  return board.x + col * board.dx, board.y + row * board.dy
end

-- The pieces in order: { name, x, y (its start), finals = { {x, y}, ... } }.
function SwapBoardPieces(board)
  local pieces = {}
  for i, slot in ipairs(board.start) do
    local x, y = SwapSlot(board, slot)
    local finals = {}
    for _, n in ipairs((board.accept and board.accept[i]) or { i }) do
      local fx, fy = SwapSlot(board, n)
      table.insert(finals, { fx, fy })
    end
    pieces[i] = { name = SwapPieceName(board, i), x = x, y = y, finals = finals }
  end
  return pieces
end
