-- The high-score screen: the local table of this computer, the score server's tables page by
-- page, the player's rank, and sending the best score. The high-score window fills the rows and
-- switches the texts; this script owns the buttons.
ReadFile("scripts/screenkit.lua")

local kRowTop, kRowStep = 78, 36

-- A small round arrow button that tells the high-score window its name.
local function Arrow(name, icon, x, y)
  return Button { name = name, x = x, y = y, w = 44, h = 44, scale = 0.55,
                  graphics = KitPushGraphics("buttons/" .. icon .. "_%s"),
                  sound = kButtonClickSound, rolloversound = kButtonOverSound }
end

-- A line of text below the table.
local function Note(name, label, y, color)
  return Label { name = name, label = label, x = 290, y = y, w = 540, h = 36, size = 20, color = color or kInkColor }
end

local rows = { name = "leftpanel", x = 270, y = 146, w = 560, h = 500,
  Label { name = "local", label = "hiscore_local", x = 0, y = 0, w = 560, h = 36, size = 26, title = true },
  Label { name = "global", label = "hiscore_global", x = 0, y = 0, w = 560, h = 36, size = 26, title = true },
  Label { name = "topplayers", label = "hiscore_topplayers", x = 0, y = 0, w = 560, h = 36, size = 26, title = true },
  Label { name = "category", label = "#", x = 60, y = 36, w = 440, h = 34, size = 22, color = Color(150, 70, 40) },
  Arrow("categoryleft", "left", 40, 32),
  Arrow("categoryright", "right", 476, 32),
}
for r = 1, 10 do
  local y = kRowTop + (r - 1) * kRowStep
  table.insert(rows, Label { name = tostring(r), label = "#", x = 8, y = y, w = 62, h = kRowStep,
                             size = 22, flags = kHAlignRight + kVAlignCenter, title = true })
  table.insert(rows, Bitmap { name = "p1_" .. r, x = 78, y = y + 5, image = "hiscore/player_mark" })
  table.insert(rows, Label { name = "name" .. r, label = "#", x = 112, y = y, w = 300, h = kRowStep,
                             size = 22, flags = kHAlignLeft + kVAlignCenter })
  table.insert(rows, Label { name = "score" .. r, label = "#", x = 420, y = y, w = 120, h = kRowStep,
                             size = 22, flags = kHAlignRight + kVAlignCenter, title = true })
end
table.insert(rows, Label { name = "empty", label = "hiscore_empty", x = 20, y = 150, w = 520, h = 100, size = 26,
                           title = true })
table.insert(rows, Label { name = "server", label = "hiscore_server", x = 20, y = 180, w = 520, h = 80, size = 26,
                           title = true })
table.insert(rows, Label { name = "error", label = "#", x = 20, y = 150, w = 520, h = 140, size = 24,
                           color = Color(200, 64, 40) })

local function Submit()
  local medalsOnly = not EligibleScoreAvailable()
  gSubmitMedalsMode = medalsOnly
  local result = OpenScreen("scripts/submitscore.lua")
  if result == "qualified" or result == "success" then
    SubmissionDone(result == "qualified")
  end
end

-- Called by the high-score window after each change of its state.
function UpdateButtons()
  local state = GetStateH()
  local global = state == 4
  EnableWindow("categoryleft", global)
  EnableWindow("categoryright", global)
  EnableWindow("submit", EligibleScoreAvailable() or NumMedalsToSubmit() > 0)
end

MakeDialog {
  ScreenBackground("hiscore"),
  FitToChildren(),
  ScreenTitle("hiscore_title"),
  HiscoreWindow { name = "hiscorewindow", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight,
    Label { name = "gamemode", label = "#", x = 250, y = 106, w = 600, h = 34, size = 22, color = Color(150, 70, 40) },
    Window(rows),
    Label { name = "eligibleasterisk", label = "#*", x = 290, y = 604, w = 20, h = 36, size = 28, title = true,
            color = Color(220, 80, 50) },
    Label { name = "eligible", label = "hiscore_eligible", x = 312, y = 604, w = 518, h = 36, size = 20,
            color = Color(200, 70, 40), flags = kHAlignLeft + kVAlignCenter },
    Label { name = "info", label = "hiscore_info", x = 312, y = 640, w = 518, h = 36, size = 20,
            flags = kHAlignLeft + kVAlignCenter },
    Note("congratulations", "hiscore_congratulations", 616, Color(40, 130, 60)),
    Note("dnq", "hiscore_dnq", 616),
    Note("yourrank", "#", 616),
    Note("yourrankglobalinfo", "hiscore_rankinfo", 616),
    -- Without a score server the local table is all there is: the player is told so.
    Note("offline", "hiscore_offline", 640),
    function() EnableWindow("offline", not OnlineScoresSetUp()) end,
    Window { name = "rightpanel", x = 856, y = 300, w = 166, h = 200,
      TextButton { name = "view", label = "hiscore_view", kind = "small", x = 0, y = 0, size = 20 },
      TextButton { name = "submit", label = "hiscore_submit", kind = "small", x = 0, y = 80, size = 20,
                   command = Submit },
    },
    -- Not where "view" is: a button that appears under a resting pointer would not light up.
    Window { name = "rightpanelsmall", x = 856, y = 236, w = 166, h = 64,
      TextButton { name = "viewlocal", label = "hiscore_viewlocal", kind = "small", x = 0, y = 0, size = 20 },
    },
    IconButton { name = "scrollup", icon = "up", x = 862, y = 146 },
    IconButton { name = "scrolldown", icon = "down", x = 862, y = 560 },
  },
  TextButton { name = "privacy", label = "medals_privacy", kind = "small", x = 850, y = 688, size = 18,
               command = ShowPrivacyPolicy },
  BackButton {},
}
