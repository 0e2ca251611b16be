-- The levels of the spot-the-difference and jigsaw puzzles, by style (scripts/puzzlelevels.lua).
-- The content build draws the pictures from these rows (tools/content/recipes/puzzle_spotjigsaw.py)
-- and the end-to-end solver plays from them: keep one row a line, numbers as they are.
--
-- folder: the puzzle's folder under "puzzles".
--
-- Spot the difference: the two pictures stand at (6, 8) and (518, 8), 500 x 572 each; a
-- difference is an area of the left picture { name, x, y, w, h, change } in puzzle pixels, its twin
-- 512 to the right. TSpotDif_1 has its seven points built in: its rows give only the changes.
-- Changes: "gone" (missing in one picture), "colour", "moved", "turned".
--
-- Jigsaw: the picture is cut into rows x cols square cells of `cell` pixels with its top-left
-- corner at board; piece k (row by row from 1) lies at home k at the start.
SpotJigsawLevels = {
  spot_kitchen = {
    place = 2, folder = "spotdif_1", picture = "kitchen",
    changes = { "gone", "colour", "moved", "turned", "colour", "gone", "moved" },
  },
  spot_garden = {
    place = 6, folder = "spotdif_2", picture = "garden",
    differences = {
      { "d1", 40, 40, 90, 90, "gone" },
      { "d2", 300, 70, 80, 80, "colour" },
      { "d3", 180, 200, 90, 80, "moved" },
      { "d4", 390, 230, 80, 90, "turned" },
      { "d5", 60, 340, 90, 80, "colour" },
      { "d6", 250, 400, 70, 70, "gone" },
      { "d7", 380, 470, 90, 80, "moved" },
    },
  },
  spot_studio = {
    place = 37, folder = "spotdif_3", picture = "studio",
    differences = {
      { "d1", 50, 50, 90, 80, "colour" },
      { "d2", 320, 40, 70, 70, "colour" },
      { "d2", 410, 150, 70, 70, "colour" },
      { "d3", 170, 180, 80, 80, "moved" },
      { "d4", 60, 300, 96, 96, "colour" },
      { "d5", 300, 300, 80, 90, "gone" },
      { "d6", 180, 440, 80, 80, "colour" },
      { "d7", 380, 460, 90, 80, "moved" },
    },
  },
  spot_harbour = {
    place = 10, folder = "spotdif_3", picture = "harbour",
    differences = {
      { "d1", 40, 40, 80, 70, "gone" },
      { "d2", 230, 30, 70, 80, "colour" },
      { "d3", 400, 80, 80, 80, "moved" },
      { "d4", 120, 170, 80, 90, "turned" },
      { "d5", 300, 200, 90, 90, "colour" },
      { "d6", 40, 320, 90, 80, "gone" },
      { "d7", 220, 350, 80, 90, "moved" },
      { "d8", 400, 360, 80, 80, "gone" },
      { "d9", 120, 470, 90, 80, "colour" },
    },
  },
  jigsaw_beach = {
    place = 12, folder = "jigsaw_1", picture = "beach",
    rows = 3, cols = 3, cell = 130, board = { 580, 105 },
    homes = { { 139, 343 }, { 471, 343 }, { 139, 139 }, { 305, 343 }, { 305, 139 }, { 305, 547 }, { 471, 547 },
              { 139, 547 }, { 471, 139 } },
  },
  jigsaw_city = {
    place = 7, folder = "jigsaw_2", picture = "city",
    rows = 3, cols = 4, cell = 110, board = { 530, 150 },
    homes = { { 124, 269 }, { 280, 559 }, { 124, 414 }, { 280, 414 }, { 436, 269 }, { 436, 559 }, { 124, 124 },
              { 280, 124 }, { 436, 414 }, { 436, 124 }, { 280, 269 }, { 124, 559 } },
  },
  jigsaw_night = {
    place = 39, folder = "jigsaw_2", picture = "night",
    rows = 4, cols = 5, cell = 90, board = { 520, 130 },
    homes = { { 440, 342 }, { 440, 226 }, { 110, 110 }, { 110, 342 }, { 330, 573 }, { 110, 457 }, { 330, 342 },
              { 220, 342 }, { 220, 110 }, { 330, 226 }, { 220, 573 }, { 220, 457 }, { 110, 573 }, { 440, 457 },
              { 440, 573 }, { 110, 226 }, { 330, 110 }, { 330, 457 }, { 440, 110 }, { 220, 226 } },
  },
}

-- The tab of a jigsaw piece reaches this far beyond its cell; a piece's picture is cell + 2 tabs
-- square, centred on its cell.
function JigsawTab(cell)
  return tonumber(string.format("%d", cell * 0.22 + 0.5))
end
