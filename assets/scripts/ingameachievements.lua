-- The pop-up that celebrates a find during a scene: the window flies in the picture of the find
-- in "last_achievement" from the right and closes itself; the other pictures wait out of sight.
ReadFile("scripts/screenkit.lua")

local kPanelX, kPanelY, kHiddenX = 294, 36, 1040

local function Chapter()
  local level = tonumber(GetState("level")) or 1
  local chapter = 1
  while level > 8 * chapter and chapter < 5 do
    chapter = chapter + 1
  end
  return chapter
end

-- A message panel with a picture on its left and a line of text.
local function FindPanel(name, picture, scale, text)
  return Panel {
    name = name, kind = "message_window", x = kHiddenX, y = kPanelY,
    Bitmap { name = name .. "picture", image = picture, scale = scale, x = 18, y = 12 },
    Label { name = name .. "text", label = text, x = 150, y = 16, w = 264, h = 130, size = 26, title = true },
  }
end

MakeDialog {
  name = "ingameachievementwindow",
  IngameAchievementWindow {
    name = "ingameachievements", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight,
    windowLifeTime = 3000,
    MainCharFoundX = kPanelX, MainCharFoundY = kPanelY, foundMainCharAnimTime = 700,
    chapElement1X = kPanelX, chapElement1Y = kPanelY, foundChapElementAnimTime = 700,
    trophyFind3in10X = kPanelX, trophyFind3in10Y = kPanelY, trophyFind3in10Animtime = 700,
    trophyFind5in15X = kPanelX, trophyFind5in15Y = kPanelY, trophyFind5in15Animtime = 700,
    SecretInfoX = kPanelX, SecretInfoY = kPanelY, statueAnimTime = 700,
    FinalStatuePiecePosX = kPanelX + 45, FinalStatuePiecePosY = kPanelY + 50, totalStatuePieceAnimTime = 900,
    FindPanel("main_character_found", "characters/pellund_portrait", 0.78, "achievement_main_character"),
    FindPanel("chapter_element_found", string.format("medals/medal_%d", Chapter() + 1), 0.76, "achievement_chapter_element"),
    FindPanel("trophy_find_3_in_10", "medals/medal_8", 0.76, "achievement_trophy_3"),
    FindPanel("trophy_find_5_in_15", "medals/medal_9", 0.76, "achievement_trophy_5"),
    FindPanel("secretinformerstatue", "metamap/images/secret_informer", 1, "achievement_statue_piece"),
  },
}
