-- The level map: the 40 levels along the road in their states, the player's ranking, the person
-- of the furthest level reached with its message, the player's skins, the secret informer and the
-- first-play tip. The map window itself ("MetamapWindow") draws the map, plays its music, runs the
-- new-level animation and answers Escape and the developer keys.
ReadFile("scripts/screenkit.lua")

local kLevelCount = 40
local kBadgeSize = 48
local kBadgeScale = 0.75

-- The badges' centres along the road, in level order (kLevelSpots).
ReadFile("scripts/mapspots.lua")

-- The badge of each level state.
local kBadges = {
  locked = "metamap/images/level_locked",
  available = "metamap/images/level_open",
  playing = "metamap/images/level_current",
  replay = "metamap/images/level_current",
  complete = "metamap/images/level_done",
  expert = "metamap/images/level_done",
}

-- Where the person of the furthest level walks in from and stops, and where its message slides
-- in from the right edge and stands before it slides back.
local kPersonAt = { 24, 118 }
local kMessageAt = { 190, 96 }

-- The furthest level reached, as the map window reads it.
local maxLevel = tonumber(GetState("maxlevel")) or GetMaxLevel()

local function LeaveTo(target)
  SetState("loadToModalTarget", target)
  SwapToModal("scripts/loadtomodal.lua")
end

-- Loads the level; a level in progress elsewhere asks first, since its progress would be lost.
local function StartLevel(level)
  if MetamapIsBlocked == nil or MetamapIsBlocked() then
    return
  end
  SetState("level", level)
  SendLevelScreenMessage("finish_tutorial")
  SendLevelScreenMessage("loadcurrentlevel")
end

function AskLevel(level)
  if MetamapIsBlocked == nil or MetamapIsBlocked() then
    return
  end
  if IsAnotherPlayingLevel(level) then
    gAskedLevel = level
    SetLabel("abandon_text", GetString("map_abandon_text", GetAnotherPlayingLevel(level), level))
    EnableWindow("abandon_panel", true)
    return
  end
  StartLevel(level)
end

-- A click on a locked level says why nothing opens.
local function LockedLevel(level)
  if MetamapIsBlocked == nil or MetamapIsBlocked() then
    return
  end
  ShowMessage("map_locked", level)
end

-- A badge in the level's state: a button that starts the level, or while it is locked one that
-- only says so (with the error sound).
local function LevelBadge(level)
  local status = GetLevelStatus(level)
  local badge = kBadges[status]
  local spot = kLevelSpots[level]
  local x = spot[1] - kBadgeSize / 2
  local y = spot[2] - kBadgeSize / 2
  if badge == nil or status == "locked" then
    return Button { name = "level" .. level, x = x, y = y, scale = kBadgeScale,
                    graphics = { kBadges.locked, kBadges.locked, kBadges.locked },
                    sound = "audio/sfx/efx_puzzle_generic_error", command = function() LockedLevel(level) end }
  end
  return Button {
    name = "level" .. level, x = x, y = y, scale = kBadgeScale,
    graphics = { badge, badge .. "_down", badge .. "_over" },
    sound = kButtonClickSound, rolloversound = kButtonOverSound,
    command = function() AskLevel(level) end,
    Label { name = "number", label = "#" .. level, x = 0, y = 0, w = kBadgeSize, h = kBadgeSize - 3, size = 22,
            title = true },
  }
end

local function ExpertStar(level)
  local spot = kLevelSpots[level]
  return Bitmap { name = "expert" .. level, image = "sceneui/star", scale = 0.34,
                  x = spot[1] + 6, y = spot[2] - kBadgeSize / 2 - 6 }
end

local function StatuePieces()
  local n = 0
  for level = 1, kLevelCount do
    if HasSpecialPieceBeenFound(level) then
      n = n + 1
    end
  end
  return n
end

-- The map and everything on it.
local map = {
  name = "metamap",
  x = 0, y = 0, w = kScreenWidth, h = kScreenHeight,
  currentPersonInitPosX = -170, currentPersonInitPosY = kPersonAt[2],
  currentPersonFinalPosX = kPersonAt[1], currentPersonFinalPosY = kPersonAt[2],
  personAnimTime = 900, personInitDelay = 500,
  messageInitPosX = kScreenWidth + 8, messageInitPosY = kMessageAt[2],
  messageFinalPosX = kMessageAt[1], messageFinalPosY = kMessageAt[2],
  messageAnimTime = 700, messageInitDelay = 1600, messageStandDelay = 3500,

  Bitmap { name = "header", image = string.format("skins/metamap_header_%d", GetSkinItem("metamap_header")), x = 0, y = 0 },
  Label { name = "title", label = "map_title", x = 34, y = 12, w = 420, h = 76, size = 44, title = true,
          flags = kHAlignLeft + kVAlignCenter },
  -- The ranking in the player's words: 79 when the first level is the furthest reached, 1 at level 40.
  Label { name = "ranking_label", label = "map_ranking", x = 470, y = 12, w = 262, h = 76, size = 24,
          title = true, flags = kHAlignRight + kVAlignCenter },
  Label { name = "ranking_number", label = "#", x = 738, y = 8, w = 96, h = 80, size = 54, title = true,
          color = kCreamColor },
  TextButton { name = "menu", label = "map_menu", kind = "small", x = 852, y = 20,
               command = function() LeaveTo("mainmenu.lua") end },
  Bitmap { name = "zude", image = string.format("skins/metamap_zude_%d", GetSkinItem("metamap_zude")), x = 872, y = 556,
           scale = 0.8 },
}

-- The chosen map effect: its particle picture drifts on the sea along the bottom edge.
local fx = string.format("skins/metamap_back_fx_%d", GetSkinItem("metamap_back_fx"))
for i, spot in ipairs({ { 40, 722 }, { 190, 730 }, { 330, 718 }, { 480, 728 }, { 640, 720 }, { 790, 730 } }) do
  table.insert(map, Bitmap { name = "backfx" .. i, image = fx, x = spot[1], y = spot[2], scale = 0.75 })
end

for level = 1, kLevelCount do
  table.insert(map, LevelBadge(level))
end
for level = 1, kLevelCount do
  if HasExpertLevelAchieved(level) then
    table.insert(map, ExpertStar(level))
  end
end

-- The first-play tip under level 1, which the arrow points at.
table.insert(map, Panel { name = "tutorial_tip1", kind = "tooltip", x = 180, y = 516, w = 316, h = 96,
  Label { name = "tip_text", label = "map_tip_first_level", x = 18, y = 10, w = 280, h = 76, size = 22,
          title = true },
})

-- The secret informer and what it knows: the statue pieces found so far.
table.insert(map, SecretInfoButton { name = "secret_informer", x = 908, y = 110,
  sound = kButtonClickSound,
  command = function()
    gInformerShown = not gInformerShown
    EnableWindow("informer_panel", gInformerShown)
  end,
})
table.insert(map, Panel { name = "informer_panel", kind = "tooltip", x = 584, y = 146, w = 316, h = 96,
  Label { name = "informer_text", label = "#" .. GetString("map_informer_pieces", StatuePieces(), kLevelCount),
          x = 18, y = 10, w = 280, h = 76, size = 22, title = true },
})

-- The message of the furthest level, waiting off the right edge until the new-level animation.
table.insert(map, Panel { name = "message_window_" .. maxLevel, kind = "message_window",
                          x = kScreenWidth + 8, y = kMessageAt[2], w = 436, h = 166,
  Label { name = "message_title", label = "map_new_level_title", x = 24, y = 16, w = 388, h = 50, size = 34,
          title = true },
  Label { name = "message_text", label = "#" .. GetString("map_new_level_text", maxLevel), x = 28, y = 66,
          w = 380, h = 80, size = 22 },
})

-- Starting a level while another is in progress.
table.insert(map, Panel { name = "abandon_panel", kind = "popup_small", x = 294, y = 246, w = 436, h = 276,
  Label { name = "abandon_title", label = "map_abandon_title", x = 20, y = 18, w = 396, h = 50, size = 32,
          title = true },
  Label { name = "abandon_text", label = "#", x = 30, y = 70, w = 376, h = 100, size = 22 },
  TextButton { name = "abandon_yes", label = "map_abandon_yes", kind = "small", x = 56, y = 184,
               command = function()
                 EnableWindow("abandon_panel", false)
                 ResetOtherPlayingLevels(gAskedLevel)
                 StartLevel(gAskedLevel)
               end },
  TextButton { name = "abandon_no", label = "map_abandon_no", kind = "small", x = 230, y = 184,
               command = function() EnableWindow("abandon_panel", false) end },
})

-- The person of the furthest level, last so that it walks in over everything else on the map.
table.insert(map, Bitmap { name = "person_" .. maxLevel, x = kPersonAt[1], y = kPersonAt[2],
                           image = string.format("metamap/persons/person_%d", maxLevel) })

gInformerShown = false
MakeDialog { MetamapWindow(map) }

for _, name in ipairs({ "tutorial_tip1", "informer_panel", "abandon_panel" }) do
  EnableWindow(name, false)
end
