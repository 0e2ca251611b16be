-- A scene lesson over the running scene: one tip at a time, in a panel at the top right (the
-- overlay moves a search lesson's tips elsewhere when its object lies there). The caller sets currentTutorial (the lesson), tipNumber (its tips) and
-- tipTargets (what the tips point at, or nil); the tips are "tut_<lesson>_<n>" in the string
-- table. On the second tip of a search lesson the overlay waits for the highlighted object to be
-- clicked in the scene, so that tip has no button.
ReadFile("scripts/screenkit.lua")

-- Opened without a lesson (the hint's lesson from the settings object): one tip on the hint
-- button, shown by the viewer while the hint lesson is not done.
local hintLesson = currentTutorial == nil
if hintLesson then
  currentTutorial = "hint_tutorial"
  tipNumber = 1
  tipTargets = "hintbutton"
  SetState("show_hint_tutorial", "")
end

local kSearchLessons = { image_tutorial = true, description_tutorial = true, silhouette_tutorial = true }
local kPanelX, kPanelY, kPanelW, kPanelH = 560, 96, 436, 166

local function Tip(n)
  local waits = kSearchLessons[currentTutorial] and n == 2
  local last = n == tipNumber
  local text = string.format("tut_%s_%d", currentTutorial, n)
  local tip = { name = "tutorial_tip" .. n, kind = "message_window", x = kPanelX, y = kPanelY,
    Bitmap { name = "portrait", image = "characters/vinzor_portrait", scale = 0.5, x = 14, y = 20 },
  }
  if waits then
    table.insert(tip, Label { name = "text", label = text, x = 100, y = 14, w = 318, h = 138, size = 22,
                              flags = kHAlignLeft + kVAlignCenter })
  else
    table.insert(tip, Label { name = "text", label = text, x = 100, y = 12, w = 318, h = 90, size = 21,
                              flags = kHAlignLeft + kVAlignCenter })
    local label = "tut_next"
    if last then
      label = "tut_play"
    end
    table.insert(tip, TextButton { name = "next", label = label, kind = "small", x = 256, y = 98,
                                   command = function() NextTip() end })
  end
  return Panel(tip)
end

local overlay = { name = "tutorialOverlaywindow", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight }
for n = 1, tipNumber do
  table.insert(overlay, Tip(n))
end

MakeDialog {
  name = "tutorialOverlaywindow",
  TutorialOverlayWindow(overlay),
}
if hintLesson then
  EnableWindow("tutorial_tip1", false)
  SendGameMessage("init_hint_tutorial")
  SendGameMessage("finish_hint_tutorial")
end
PlayInitTutorialSound()
-- Read by the overlay as it was built: the next lesson names its own.
currentTutorial = nil
tipNumber = nil
tipTargets = nil
