-- The player choice: up to ten stored players as radio buttons; play as the chosen one, make a
-- new one or delete one.
ReadFile("scripts/screenkit.lua")

-- The card of the background picture; the two columns of names inside it.
local kCardX, kCardY, kCardW = 212, 124, 600
kChoiceColumns = { 0, 294 }

-- Called by the player choice window with the current player (-1 when none), the number of
-- players and their names (the first ten).
function UpdatePlayerChoices(current, count, names)
  for i = 0, 9 do
    local button = "button" .. i
    local name = names[i + 1]
    if name then
      SetLabel(button .. "label", name)
      EnableWindow(button, true)
    else
      EnableWindow(button, false)
    end
  end
  if current >= 0 and current < 10 then
    SetButtonToggleState("button" .. current, true)
  end
  EnableWindow("delete", count > 0)
  EnableWindow("ok", count > 0)
end

local function Choose()
  if GetNumUsers() > 0 then
    SetCurrentUser(GetCurrentSelectedUser())
    CloseWindow("chosen")
  end
end

local function NewPlayer()
  if DoModal("scripts/newplayer.lua") == "created" then
    CloseWindow("created")
  end
end

local function Delete()
  if GetNumUsers() == 0 then
    return
  end
  local name = GetSelectedPlayerName()
  if AskYesNo("chooseplayer_delete", name) then
    DeleteUser(GetCurrentSelectedUser())
    SetPlayerChoices()
    if GetNumUsers() == 0 then
      NewPlayer()
    end
  end
end

-- Back to where the screen was opened from, keeping the current player (Escape too); with no
-- current player it plays as the chosen one.
local function Back()
  if GetNumUsers() > 0 and GetCurrentUserName() ~= "" then
    CloseWindow("back")
  else
    Choose()
  end
end

local choices = { name = "choices", x = 236, y = 214, w = 552, h = 320, BeginGroup() }
-- Two columns of five, numbered along the rows.
for row = 0, 4 do
  for column = 1, 2 do
    table.insert(choices, CheckBox { name = "button" .. (row * 2 + column - 1), radio = true, label = "#",
                                     labelwidth = 230, x = kChoiceColumns[column], y = row * 62, size = 26 })
  end
end

ScreenPage {
  name = "choosePlayerWindow",
  background = "choose_player",
  ScreenTitle("chooseplayer_title", 40),
  Label { name = "prompt", label = "chooseplayer_prompt", x = kCardX + 20, y = kCardY + 20, w = kCardW - 40, h = 56, size = 30, title = true },
  ChoosePlayerWindow { name = "chooser", x = 0, y = 0, w = kMax, h = kMax,
    Window(choices),
  },
  -- Play, New and Delete in one row, 16 pixels apart and 24 from the card's sides (each picture
  -- has an 8 pixel shadow margin around the drawn button).
  TextButton { name = "ok", label = "chooseplayer_play", kind = "green", x = kCardX + 16, y = 550, default = true,
               command = Choose },
  TextButton { name = "new", label = "chooseplayer_new", kind = "small", x = kCardX + 252, y = 556, command = NewPlayer },
  TextButton { name = "delete", label = "chooseplayer_delete_button", kind = "small", x = kCardX + 418, y = 556,
               command = Delete },
  BackButton { command = Back },
}
