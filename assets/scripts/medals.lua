-- The medals screen: the ten medals, earned ones in colour, with what each asks for. The medals
-- window adds sparkles over medals earned since the last visit.
ReadFile("scripts/screenkit.lua")

local kMedalCount = 10
local kColumns = 5
local kMedalW, kMedalH = 160, 170
local kFirstCentreX, kColumnStep = 160, 176
-- Two rows on the card of the background (62, 100, 900 x 570), 18 pixels inside its edges.
local kRowY = { 118, 392 }

local earned = {}
for i = 0, NumEarnedMedals() - 1 do
  earned[GetMedalName(i)] = true
end

local medals = { name = "medalswindow", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight }
for slot = 0, kMedalCount - 1 do
  local row = 1
  if slot >= kColumns then
    row = 2
  end
  local column = slot - (row - 1) * kColumns
  local centre = kFirstCentreX + column * kColumnStep
  local x, y = centre - kMedalW / 2, kRowY[row]
  local has = earned[GetQVMedalName(slot)]
  local picture = "medals/medal_locked"
  local colour = Color(110, 94, 80)
  if has then
    picture = string.format("medals/medal_%d", slot + 1)
    colour = kInkColor
  end
  medals["pos_medal_" .. slot] = { x, y }
  table.insert(medals, Bitmap { name = "medal" .. slot, x = x, y = y, image = picture })
  table.insert(medals, Label { name = "medalname" .. slot, label = string.format("medal_name_%d", slot + 1),
                               x = centre - 85, y = y + kMedalH, w = 170, h = 30, size = 24, title = true,
                               color = colour })
  table.insert(medals, Label { name = "medaldesc" .. slot, label = string.format("medal_desc_%d", slot + 1),
                               x = centre - 86, y = y + kMedalH + 28, w = 172, h = 56, size = 18, color = kInkColor })
end

MakeDialog {
  ScreenBackground("medals"),
  FitToChildren(), -- a swapped-in screen starts from an empty modal: full-width windows need its size
  ScreenTitle("medals_title"),
  MedalsWindow(medals),
  TextButton { name = "privacy", label = "medals_privacy", kind = "medium", x = 772, y = 684,
               command = ShowPrivacyPolicy },
  BackButton {},
}
