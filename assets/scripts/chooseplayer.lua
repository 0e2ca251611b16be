-- The player choice: up to ten stored players as radio buttons; play as the chosen one, make a
-- new one or delete one.
ReadFile("scripts/screenkit.lua")

kChoiceColumns = { 224, 484 }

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

local choices = { name = "choices", x = 190, y = 230, w = 560, h = 320, BeginGroup() }
-- Two columns of five, numbered along the rows.
for row = 0, 4 do
  for column = 1, 2 do
    table.insert(choices, CheckBox { name = "button" .. (row * 2 + column - 1), radio = true, label = "#",
                                     labelwidth = 200, x = kChoiceColumns[column] - 190, y = row * 62, size = 26 })
  end
end

ScreenPage {
  name = "choosePlayerWindow",
  background = "choose_player",
  ScreenTitle("chooseplayer_title", 40),
  Label { name = "prompt", label = "chooseplayer_prompt", x = 200, y = 160, w = 540, h = 56, size = 30, title = true },
  ChoosePlayerWindow { name = "chooser", x = 0, y = 0, w = kMax, h = kMax,
    Window(choices),
  },
  TextButton { name = "ok", label = "chooseplayer_play", kind = "green", x = 198, y = 566, default = true,
               command = Choose },
  TextButton { name = "new", label = "chooseplayer_new", kind = "small", x = 432, y = 572, command = NewPlayer },
  TextButton { name = "delete", label = "chooseplayer_delete_button", kind = "small", x = 590, y = 572,
               command = Delete },
}
