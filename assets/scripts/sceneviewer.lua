-- The scene screen of a level: the scene viewer over the whole screen, the tray of the card bar
-- along the bottom with the stars row and find counters on its left, the main character's and
-- chapter element's indicators, the hint and pause buttons on its right; the expert bar and the
-- tooltips above. The level's briefing opens over it when the player still wants to see it.
ReadFile("scripts/screenkit.lua")

local kTrayTop = 634
-- The chapter of the level: levels 1 to 8 are chapter 1, 9 to 16 chapter 2, and so on.
local kChapter = 1
while GetCurrentLevel() > 8 * kChapter do
  kChapter = kChapter + 1
end

-- The search tutorials of levels 1, 2 and 4 lock every other object until their tutorial screen
-- finishes them; while the game has no tutorial screens, they count as done.
if not ScreenExists("scripts/tutorialoverlay.lua") then
  SetTutorialDone("kSearchByImageTut", true)
  SetTutorialDone("kSearchByDescriptionTut", true)
  SetTutorialDone("kSearchBySilhouetteTut", true)
end
-- The scene asks for its other tutorials by name; with no tutorial screens the request shows nothing.
if not EnableTutorial then
  function EnableTutorial(name, on)
  end
end

-- Found stars fly to (174, 655 + 20 x n): a column of small stars left of the cards.
local function Star(i)
  return Bitmap { name = "star" .. i, image = "sceneui/star", scale = 0.5, x = 158, y = 639 + 20 * (i - 1) }
end

MakeDialog {
  name = "sceneViewerWindow",
  SceneViewerWindow {
    name = "sceneViewerWindow", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight,
    -- Under the tray until it rises with a medal earned.
    Window {
      name = "medal_window", x = 0, y = 646, w = 320, h = 200,
      Panel { kind = "plaque", x = 12, y = 0, w = 296, h = 190 },
      Bitmap { name = "medal_image", x = 24, y = 12, w = 160, h = 170 },
      Label { name = "medal_name", label = "#", x = 176, y = 20, w = 124, h = 150, size = 20, title = true },
    },
    Bitmap { name = "tray", image = "sceneui/cardbar", x = 0, y = kTrayTop },
    Label { name = "foundelements", label = "#", x = 16, y = 648, w = 130, h = 56, size = 44, title = true },
    Label { name = "foundelements2", label = "#", x = 16, y = 704, w = 130, h = 40, size = 24 },
    Star(1), Star(2), Star(3), Star(4), Star(5),
    Bitmap { name = "gabyfound", image = "characters/pellund_portrait", scale = 0.2, x = 829, y = 642 },
    Bitmap { name = "chapterelementfound", image = string.format("sceneui/chapterelement%d", kChapter), scale = 0.5, x = 826, y = 703 },
    Bitmap { name = "hintbar", image = "sceneui/hintbar_fill", x = 10, y = 606 },
    IconButton { name = "hintbutton", icon = "hint", x = 866, y = 660, command = function() DoSceneHint() end },
    Bitmap { name = "hintbuttonfake", image = "buttons/hint_disabled", x = 866, y = 660 },
    IconButton { name = "pause", icon = "pause", x = 950, y = 668, scale = 0.8,
                 command = function() OpenScreen("scripts/pause.lua") end },
    -- The power-up: one stored star stops the scene's distracters for a minute.
    IconButton { name = "powerup", icon = "powerup", x = 936, y = 4, command = function() DoDistracter() end,
      Label { name = "powerupcount", label = "#0", x = 46, y = 46, w = 34, h = 34, size = 22, title = true },
    },
  },
  -- The expert time left: the bar slides out to the left of its frame as the scene time runs.
  Window {
    name = "overexpert", x = 332, y = 2, w = 360, h = 48,
    Bitmap { name = "expertbar", image = "sceneui/expertbar", x = 0, y = 0 },
    Bitmap { name = "expertframe", image = "sceneui/expertframe", x = 0, y = 0 },
    Bitmap { name = "clockpaused", image = "sceneui/distracter_timeout", scale = 0.4, x = 322, y = 5 },
  },
  Panel { name = "zudeHover", kind = "tooltip", x = 700, y = 560 },
  Panel { name = "chapterelementHover", kind = "tooltip", x = 700, y = 600 },
  -- Last, so the hint glow, flying finds, pop-ups and banners lie above everything else.
  SceneViewerOver { name = "sceneViewerOver", x = 0, y = 0, w = 1, h = 1 },
}

-- The stored power-ups on the power-up button; the viewer calls this when their number changes.
function ShowStoredPowerups()
  local n = GetStoredPowerups()
  SetLabel("powerupcount", "" .. n)
end
ShowStoredPowerups()
-- Shown by the scene's finds, the hint, the expert bar and the tooltips when their time comes.
for _, name in ipairs({ "gabyfound", "chapterelementfound", "hintbar", "clockpaused", "zudeHover",
                        "chapterelementHover" }) do
  EnableWindow(name, false)
end

-- The briefing opens over the scene without waiting here: this script runs from the loading
-- window's swap, where a screen can't be waited for. The scene's clock stands while it is up.
DoFitToChildren()
if IsShowSceneBriefing() and ScreenExists("scripts/levelbriefing.lua") then
  PushModal("scripts/levelbriefing.lua")
  ReadFile("scripts/levelbriefing.lua")
  DoFitToChildren()
end
