-- The skins screen: the main characters found in the scenes buy new looks for the level map, in
-- three categories of six variants; variant 1 of each is the player's from the start.
ReadFile("scripts/screenkit.lua")

local kVariants = 6
local kPrices = { 0, 2, 4, 6, 8, 10 }
local kSlotX, kSlotStep, kSlotW = 132, 128, 120
local kCategories = {
  { key = "metamap_zude", label = "skins_mascot", y = 224, w = 90, h = 114, scale = 0.6,
    mark = "skins/mark_mascot", picture = function(v) return string.format("skins/metamap_zude_%d", v) end },
  { key = "metamap_header", label = "skins_banner", y = 390, w = 120, h = 90, scale = 1,
    mark = "skins/mark_thumb", picture = function(v) return string.format("skins/metamap_header_%d_thumb", v) end },
  { key = "metamap_back_fx", label = "skins_sparkles", y = 532, w = 120, h = 90, scale = 1,
    mark = "skins/mark_thumb", picture = function(v) return string.format("skins/metamap_back_fx_%d_thumb", v) end },
}

local function CountLabel(n)
  if n == 1 then
    return "skin_1_zude"
  end
  return "skin_x_gabys"
end

-- The price or ownership line under every variant, and a padlock on those the player can't buy yet.
function UpdateButtons()
  local left = GetMainCharactersToSpend()
  for _, c in ipairs(kCategories) do
    for v = 1, kVariants do
      local text = GetString("skin_owned")
      local owned = HasSkinItem(c.key, v)
      if not owned then
        text = GetString("skin_price", kPrices[v])
      end
      SetLabel(c.key .. v .. "price", text)
      EnableWindow(c.key .. v .. "lock", not owned and kPrices[v] > left)
    end
  end
end

-- A click on a variant: select it when owned, else buy it when the player has enough to spend.
local function Choose(category, v)
  if not HasSkinItem(category, v) then
    local price = kPrices[v]
    local left = GetMainCharactersToSpend()
    if left < price or not Buy(category .. v, price, 0, 0) then
      local need = "skin_need_more"
      if price - left == 1 then
        need = "skin_need_one"
      end
      SetLabel("skins_message", GetString(need, price - left))
      return
    end
    BuySkinItem(category, v)
  end
  SetLabel("skins_message", "")
  SetSkinItem(category, v)
  UpdateSelectionMark(category)
  UpdateButtons()
end

local left = GetMainCharactersToSpend()
local body = {
  name = "skinswindow", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight,
  Label { name = "intro", label = "skins_intro", x = 0, y = 116, w = kScreenWidth, h = 30, size = 20 },
  Bitmap { name = "counticon", image = "characters/pellund_portrait", scale = 0.3, x = 352, y = 146 },
  Label { name = "skin_x_gabys", label = "#" .. left, x = 400, y = 148, w = 60, h = 50, size = 38, title = true },
  Label { name = "gabys", label = CountLabel(left), x = 462, y = 148, w = 300, h = 50, size = 24, title = true,
          flags = kHAlignLeft + kVAlignCenter },
  -- What a click on a skin the player can't buy yet answers.
  Label { name = "skins_message", label = "#", x = 472, y = 194, w = 480, h = 30, size = 20, title = true,
          color = Color(190, 62, 30), flags = kHAlignRight + kVAlignCenter },
}
for _, c in ipairs(kCategories) do
  local category = c.key
  table.insert(body, Label { name = category .. "label", label = c.label, x = kSlotX, y = c.y - 30, w = 300,
                             h = 28, size = 22, title = true, flags = kHAlignLeft + kVAlignCenter })
  table.insert(body, Bitmap { name = category .. "_mark", image = c.mark, x = kSlotX, y = c.y - 5 })
  for v = 1, kVariants do
    local variant = v
    local x = kSlotX + (v - 1) * kSlotStep + (kSlotW - c.w) / 2
    local picture = c.picture(v)
    table.insert(body, Button { name = category .. v, x = x, y = c.y, scale = c.scale,
                                graphics = { picture, picture, picture },
                                sound = kButtonClickSound, rolloversound = kButtonOverSound,
                                command = function() Choose(category, variant) end })
    table.insert(body, Label { name = category .. v .. "price", label = "#", x = kSlotX + (v - 1) * kSlotStep,
                               y = c.y + c.h + 2, w = kSlotW, h = 24, size = 18 })
    table.insert(body, Bitmap { name = category .. v .. "lock", image = "skins/lock",
                                x = kSlotX + (v - 1) * kSlotStep + (kSlotW + c.w) / 2 - 30, y = c.y - 10 })
  end
end

MakeDialog {
  ScreenBackground("skins"),
  FitToChildren(), -- a swapped-in screen starts from an empty modal: full-width windows need its size
  ScreenTitle("skins_title"),
  SkinsWindow(body),
  BackButton {},
}

for _, c in ipairs(kCategories) do
  UpdateSelectionMark(c.key)
end
UpdateButtons()
