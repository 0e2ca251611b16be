-- The scene screen of a level: the scene viewer over the whole screen, the tray of the card bar
-- along the bottom with the stars row and find counters on its left, the main character's and
-- chapter element's indicators, the hint and pause buttons on its right; the expert bar and the
-- tooltips above. The level's briefing opens over it when the player still wants to see it.
ReadFile("scripts/screenkit.lua")

-- The tray's top: presses at or below it never reach the scene, and the lessons' tips end above it.
local kTrayTop = GetTrayTop()
-- The chapter of the level: levels 1 to 8 are chapter 1, 9 to 16 chapter 2, and so on.
local kChapter = 1
while GetCurrentLevel() > 8 * kChapter do
  kChapter = kChapter + 1
end

-- The scene's lessons, by the names the viewer and the scene ask for: the overlay's lesson, its
-- number of tips and what each tip points at (windows of this screen, "a+b" for both, ";" between
-- tips). A search lesson keeps the scene in tutorial mode (its time stands, only its object takes
-- a click) until the object is found; the others are shown once.
local kLessons = {
  kSearchByImageTut = { "image_tutorial", 3, search = true },
  kSearchByDescriptionTut = { "description_tutorial", 2, search = true },
  kSearchBySilhouetteTut = { "silhouette_tutorial", 2, search = true },
  kExpertBarTut = { "expert_tutorial", 1, targets = "overexpert" },
  kTooltipsTutorial = { "tooltips_tutorial", 1, targets = "gabyfound+chapterelementfound" },
  kStarsTut = { "stars_tutorial", 2, targets = "star1+star5;powerup" },
  kClocksTut = { "clocks_tutorial", 1, targets = "overexpert" },
  kSpecialElementsTut = { "special_tutorial", 1, targets = "gabyfound+chapterelementfound" },
  kDistracterBreakingTut = { "distracter_tutorial", 1, targets = "powerup" },
}

-- Ends the scene's tutorial mode and its spotlight.
function FinishTutorial(name)
  SetTutorialOn(false)
  SetCurrentTutorialPass(1)
  EnableWindow("tutorialFadeWindow", false)
end

-- The lesson's tip n has come: from the third tip of a search lesson its object has been found.
function EnableTip(name, n)
  SetCurrentTutorialPass(n)
  if n >= 3 then
    FinishTutorial(name)
  end
end

-- Opens a lesson over the scene (without waiting: the viewer asks from its own tick).
function EnableTutorial(name, on)
  local lesson = kLessons[name]
  if not on then
    FinishTutorial(name)
    return
  end
  if not lesson then
    return
  end
  if lesson.search then
    -- The spotlight and shimmer on the lesson's object.
    SetCurrentTutorialPass(2)
    DoTutorialFx()
  else
    SetTutorialDone(name, true)
    SetTutorialOn(false)
  end
  currentTutorial = lesson[1]
  tipNumber = lesson[2]
  tipTargets = lesson.targets
  PushModal("scripts/tutorialoverlay.lua")
  ReadFile("scripts/tutorialoverlay.lua")
  DoFitToChildren()
end

-- Found stars fly to (174, 655 + 20 x n): a column of small stars left of the cards.
local function Star(i)
  return Bitmap { name = "star" .. i, image = "sceneui/star", scale = 0.5, x = 158, y = 639 + 20 * (i - 1) }
end

MakeDialog {
  name = "sceneViewerWindow",
  SceneViewerWindow {
    name = "sceneViewerWindow", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight,
    -- Under the tray until it rises with a medal earned: the plaque (376 x 106) with the medal on
    -- its left and the medal's name beside it.
    Window {
      name = "medal_window", x = 0, y = 646, w = 384, h = 110,
      Panel { kind = "plaque", x = 4, y = 0 },
      Bitmap { name = "medal_image", x = 22, y = 6, w = 88, h = 94 },
      Label { name = "medal_name", label = "#", x = 118, y = 10, w = 244, h = 86, size = 26, title = true },
    },
    -- Dims the scene under a lesson's first step; the lesson's spotlight takes over from it. Its
    -- picture comes after the screen's first frame (the viewer's LoadDimPicture).
    Bitmap { name = "tutorialFadeWindow", x = 0, y = 0 },
    Bitmap { name = "tray", image = "sceneui/cardbar", x = 0, y = kTrayTop },
    Label { name = "foundelements", label = "#", x = 16, y = 648, w = 130, h = 56, size = 44, title = true },
    Label { name = "foundelements2", label = "#", x = 16, y = 704, w = 130, h = 40, size = 24 },
    Star(1), Star(2), Star(3), Star(4), Star(5),
    Bitmap { name = "gabyfound", image = "characters/pellund_portrait", scale = 0.2, x = 829, y = 642 },
    Bitmap { name = "chapterelementfound", image = string.format("sceneui/chapterelement%d", kChapter), scale = 0.5, x = 826, y = 703 },
    -- The first hint of a player comes with its lesson, the hint given once the lesson closes.
    -- (The lesson opens here, where the command may wait for it, as ShowHintTutorial would.)
    IconButton { name = "hintbutton", icon = "hint", x = 866, y = 660, command = function()
                   if not IsTutorialDone("kHintTut") then
                     SetState("show_hint_tutorial", "true")
                     OpenScreen("scripts/tutorialoverlay.lua")
                   end
                   DoSceneHint()
                 end },
    Bitmap { name = "hintbuttonfake", image = "buttons/hint_disabled", x = 866, y = 660 },
    -- While the hint recharges, its bar fills a strip across the spent button (the viewer slides
    -- it in over the frame's width; its right end lies at the frame's right at the end). The frame
    -- clips the bar and lies inside the button's disc (centre 906, 699, radius 31): 24 high
    -- through the centre, its corners 28 across and 12 up or down from it.
    Window { name = "hintbarframe", x = 878, y = 687, w = 56, h = 24,
      Bitmap { name = "hintbar", image = "sceneui/hintbar_fill", x = 56 - 340, y = 0, align = 0 },
    },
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
  Panel { name = "zudeHover", kind = "tooltip", x = 690, y = 540,
    Label { name = "text", label = "tooltip_character", x = 18, y = 10, w = 280, h = 76, size = 21, title = true },
  },
  -- Above the tray: the hint and pause buttons stay in view.
  Panel { name = "chapterelementHover", kind = "tooltip", x = 690, y = 545,
    Label { name = "text", label = "tooltip_chapter_element", x = 18, y = 10, w = 280, h = 76, size = 21, title = true },
  },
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
                        "chapterelementHover", "tutorialFadeWindow" }) do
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
