-- After a solved puzzle: the screen dims, the result panel slides in from the right and shows
-- its rows one by one (scene time, scene points, stars, expert goal, level score); Continue
-- completes the level and goes on to the chapter's comics or to the level map.
ReadFile("scripts/screenkit.lua")

local kPanelX, kPanelY = 734, 124
local kPanelW = 230
local kStarSize = 38

local function Continue()
  local level = GetState("level")
  NextLevel()
  -- The comics and the map's next screens are those of the level just solved.
  SetState("level", level)
  local final = ShowLastComics()
  PopModal("endPuzzle")
  if final then
    SendPuzzleGameMessage("showsfinalcomics")
  else
    SendPuzzleGameMessage("finishlevel")
  end
end

local function Line(name, label, y, h, size, title)
  return Label { name = name, label = label, x = 10, y = y, w = kPanelW - 20, h = h, size = size, title = title }
end

-- Each star over its empty place, so the row reads "found of five".
local stars = {}
for i = 1, 5 do
  local x = 20 + (i - 1) * kStarSize
  table.insert(stars, Bitmap { name = "starplace" .. i, image = "puzzles/common/star_empty", x = x, y = 262,
                               scale = 0.6 })
  table.insert(stars, Bitmap { name = "starimage" .. i, image = "sceneui/star", x = x, y = 262, scale = 0.6 })
end

local expert = "end_expert_no"
if GetState("EndState") == "1" then
  expert = "end_expert_yes"
end

MakeDialog {
  name = "endPuzzle",
  Bitmap { name = "alphabackgroundimage", image = "backgrounds/dim", x = 0, y = 0, alpha = true },
  EndPuzzlePop {
    name = "endpuzzle", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight,
    animDelayTime = 100, animTime = 700, finalPosX = kPanelX, finalPosY = kPanelY,
    Panel {
      name = "backgroundimage", kind = "result", x = kScreenWidth + 16, y = kPanelY,
      Line("title", "end_title", 18, 48, 36, true),
      Line("scenetime", "end_scene_time", 66, 30, 20),
      Line("scenetimenumber", "#0:00", 96, 44, 34, true),
      Line("scenepointstitle", "end_scene_points", 152, 30, 20),
      Line("scenepoints", "#0", 184, 40, 28, true),
      Line("starstitle", "end_stars", 234, 28, 20),
      stars[1], stars[2], stars[3], stars[4], stars[5], stars[6], stars[7], stars[8], stars[9], stars[10],
      Line("experttitle", "end_expert", 316, 30, 20),
      Line("expert", expert, 348, 36, 22, true),
      Line("levelscoretitle", "end_level_score", 396, 34, 24, true),
      Line("final_level_score", "#0", 438, 52, 42, true),
      TextButton { name = "continue", label = "end_continue", kind = "small", x = (kPanelW - 166) / 2, y = 496,
                   default = true, command = Continue },
    },
  },
}
