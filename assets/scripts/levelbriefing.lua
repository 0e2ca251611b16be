-- The briefing before a level's scene: the screen dims, the message panel slides down, and the
-- player starts the level or asks not to see this level's briefing again.
ReadFile("scripts/screenkit.lua")

local kPanelW, kPanelH = 576, 396
local kPanelX = (kScreenWidth - kPanelW) / 2

-- The level's own goals, which the scene's viewer publishes; the general text without them.
local function Goals()
  if GetState("sceneObjects") == "" then
    return "briefing_text"
  end
  -- Only the kinds of card the level asks for, in the order the cards come.
  local kinds = ""
  for _, kind in ipairs({ { "sceneByPicture", "briefing_by_picture" }, { "sceneByOutline", "briefing_by_outline" },
                          { "sceneByDescription", "briefing_by_description" } }) do
    local count = tostring(GetState(kind[1]))
    if count ~= "" and count ~= "0" then
      if kinds ~= "" then kinds = kinds .. ", " end
      kinds = kinds .. GetString(kind[2], count)
    end
  end
  return "#" .. GetString("briefing_goals", GetState("sceneObjects"), kinds, GetState("sceneExpertTime"))
end

local function NoMore()
  ShowSceneBriefingNoMore()
  CloseWindow()
end

MakeDialog {
  name = "levelbriefing",
  BeginLevelPopUp {
    name = "briefing", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight,
    cellInitPosX = kPanelX, cellInitPosY = -kPanelH - 20, cellFinalPosY = (kScreenHeight - kPanelH) / 2,
    animTime = 650, animDelayTime = 150,
    Panel {
      -- Out of sight below the screen until the slide begins.
      name = "backgroundimage", kind = "popup", x = kPanelX, y = kScreenHeight,
      Label { name = "title", label = "#" .. GetString("briefing_title", GetState("level")), x = 0, y = 22,
              w = kPanelW, h = 56, size = 40, title = true },
      Bitmap { name = "portrait", image = "characters/vinzor_portrait", x = 36, y = 92 },
      Label { name = "text", label = Goals(), x = 206, y = 92, w = 334, h = 180, size = 21,
              flags = kHAlignLeft + kVAlignCenter },
      TextButton { name = "play", label = "briefing_play", kind = "medium", x = 310, y = 300, close = true,
                   default = true, cancel = true },
      TextButton { name = "nomore", label = "briefing_nomore", kind = "medium", x = 46, y = 300, size = 22,
                   command = NoMore },
    },
  },
}
