-- The new player's name: typed into the field, checked, and stored as a new player who becomes
-- the current one. Answers "created" when a player was made.
ReadFile("scripts/screenkit.lua")

local function Trim(text)
  local trimmed = string.gsub(text, "^%s*(.-)%s*$", "%1")
  return trimmed
end

local function Accept()
  local name = Trim(GetLabel("nameedit"))
  if name == "" then
    return
  end
  if IsNameInUse(name) then
    SetLabel("message", GetString("newplayer_inuse"))
    -- The press on OK took the keyboard: give it back to the field, so typing goes on there.
    SetFocus("nameedit")
    return
  end
  CreateNewUser(name)
  CloseWindow("created")
end

local canCancel = GetNumUsers() > 0

ScreenPage {
  name = "newPlayerWindow",
  background = "choose_player",
  ScreenTitle("newplayer_title", 40),
  Label { name = "prompt", label = "newplayer_prompt", x = 232, y = 174, w = 560, h = 80, size = 30, title = true },
  Bitmap { name = "field", x = 324, y = 290, image = "backgrounds/panel_textfield" },
  TextEdit { name = "nameedit", x = 346, y = 302, w = 332, h = 44, length = 16, enablewindow = "ok",
             flags = kHAlignCenter + kVAlignCenter, font = { kBodyFont, 30, kInkColor } },
  Label { name = "message", label = "#", x = 232, y = 380, w = 560, h = 40, size = 22,
          color = Color(232, 96, 60) },
  TextButton { name = "ok", label = "ok", kind = "green", x = 394, y = 470, default = true, command = Accept },
}
if canCancel then
  MakeDialog { BackButton { label = "cancel", x = 394, y = 556, command = function() CloseWindow("cancel") end } }
end
EnableWindow("ok", false)
SetFocus("nameedit")
