-- Plans the solution of a swap puzzle from its board (scripts/puzzles/swapboards.lua): the clicks
-- in order and, after each swap that places pieces, the log lines the puzzle writes for them.
-- tests/game/e2e/solvers/swap.sh runs it with our interpreter after LEVEL, the level table
-- (scripts/puzzlelevels.lua) and the boards. Output lines: "click X Y", "wait TEXT" (a log line
-- to wait for).
local row = PuzzleLevels[LEVEL]
local board = row and SwapBoards[row.style]
if not board or board.class ~= row.class then
  error("level " .. tostring(LEVEL) .. " has no swap board")
end
local pieces = SwapBoardPieces(board)
local code = board.class == "TPasswordCracker_4"
local n = table.getn(pieces)
local at, active = {}, {}
for i, piece in ipairs(pieces) do
  at[i] = { piece.x, piece.y }
  active[i] = true
end

local function OnFinal(i)
  for _, place in ipairs(pieces[i].finals) do
    if place[1] == at[i][1] and place[2] == at[i][2] then
      return true
    end
  end
  return false
end

local function Holder(x, y, except)
  for j = 1, n do
    if j ~= except and active[j] and at[j][1] == x and at[j][2] == y then
      return j
    end
  end
end

local suffix = " (level " .. LEVEL .. ")"
local left = n
if not code then
  -- The script's first check takes off the pieces that start in place.
  for i = 1, n do
    if OnFinal(i) then
      active[i] = false
      left = left - 1
    end
  end
end
for i = 1, n do
  if active[i] and not OnFinal(i) then
    local j
    for _, place in ipairs(pieces[i].finals) do
      j = Holder(place[1], place[2], i)
      if j then
        break
      end
    end
    if not j then
      error("no piece stands on a place of " .. pieces[i].name)
    end
    print("click " .. at[i][1] .. " " .. at[i][2])
    print("click " .. at[j][1] .. " " .. at[j][2])
    at[i], at[j] = at[j], at[i]
    if not code then
      for _, k in ipairs({ i, j }) do
        if OnFinal(k) then
          active[k] = false
          left = left - 1
          print("wait " .. board.class .. ": " .. pieces[k].name .. " placed, " .. left .. " left" .. suffix)
        end
      end
    end
  end
end
if code then
  -- The green test button's centre.
  print("click " .. (board.test.x + 118) .. " " .. (board.test.y + 38))
  print("wait TPasswordCracker_4: access granted" .. suffix)
else
  print("wait " .. board.class .. ": solved" .. suffix)
end
