-- Spot the difference (TSpotDif_1, TSpotDif_2, TSpotDif_3) and free jigsaws (TJigSaw_1, TJigSaw_2):
-- the pictures, the counter and the pieces of each level, from its row of
-- scripts/puzzles/spotjigsaw_levels.lua.
ReadFile("scripts/puzzles/spotjigsaw_levels.lua")

local kLeftX, kRightX, kPictureY = 6, 518, 8
local kTwinOffset = 512

-- The count of differences found, below the pictures: "Differences found:" and the puzzle's "n/m"
-- beside it, read as one line.
local function SpotCounter(total)
  return Bitmap { name = "counter", image = "puzzles/spotdif_1/images/counter", x = 322, y = 584, alpha = true,
    Label { name = "found_label", label = "spot_found", x = 20, y = 4, w = 236, h = 42, size = 24, title = true,
            flags = kHAlignRight + kVAlignCenter },
    Label { name = "number_found", label = "#0/" .. total, x = 262, y = 4, w = 110, h = 42, size = 24, title = true,
            flags = kHAlignLeft + kVAlignCenter },
  }
end

local function SpotPuzzle(row, level)
  local data = SpotJigsawLevels[row.style]
  local image = "puzzles/" .. data.folder .. "/images/" .. data.picture
  local differences = data.differences or {}
  local total = table.getn(differences)
  if row.class == "TSpotDif_1" then
    total = 7
  end
  local puzzle = PuzzleWindow(row, { SpotCounter(total) })
  return function()
    Bitmap { name = "picture_left", image = image .. "_left", x = kLeftX, y = kPictureY }()
    Bitmap { name = "picture_right", image = image .. "_right", x = kRightX, y = kPictureY }()
    puzzle()
    for _, d in ipairs(differences) do
      AddDifference(d[1], d[2], d[3], d[4], d[5], kTwinOffset)
    end
  end
end

local function JigsawPuzzle(row, level)
  local data = SpotJigsawLevels[row.style]
  local images = "puzzles/" .. data.folder .. "/images/" .. data.picture
  local cell, tab = data.cell, JigsawTab(data.cell)
  local left, top = data.board[1], data.board[2]
  local puzzle = PuzzleWindow(row, {
    Bitmap { name = "full_picture", image = images .. "_full", x = left, y = top },
    function() EnableWindow("full_picture", false) end,
  })
  return function()
    Bitmap { name = "board", image = images .. "_board", x = left, y = top }()
    puzzle()
    -- TJigSaw_1 takes centres, TJigSaw_2 top-left corners.
    local corners = row.class ~= "TJigSaw_1"
    for k, home in ipairs(data.homes) do
      local r = tonumber(string.format("%d", (k - 1) / data.cols))
      local c = k - 1 - r * data.cols
      local name = "p" .. k
      local piece = images .. "_" .. name
      local size = cell + 2 * tab
      if corners then
        AddPieceCenter(name, piece, home[1] - size / 2, home[2] - size / 2)
        AddVictoryPositionCenter(name, left + c * cell - tab, top + r * cell - tab, piece)
      else
        AddPiece(name, piece, home[1], home[2])
        AddVictoryPosition(name, left + c * cell + cell / 2, top + r * cell + cell / 2)
      end
    end
  end
end

PuzzleFamilies.spotjigsaw = function(row, level)
  if string.find(row.class, "TSpotDif", 1, true) then
    return SpotPuzzle(row, level)
  end
  return JigsawPuzzle(row, level)
end
