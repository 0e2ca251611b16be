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
  Label { name = "prompt", label = "newplayer_prompt", x = 200, y = 190, w = 540, h = 80, size = 30, title = true },
  Bitmap { name = "field", x = 282, y = 300, image = "backgrounds/panel_textfield" },
  TextEdit { name = "nameedit", x = 304, y = 312, w = 332, h = 44, length = 16, enablewindow = "ok",
             flags = kHAlignCenter + kVAlignCenter, font = { kBodyFont, 30, kInkColor } },
  Label { name = "message", label = "#", x = 200, y = 390, w = 540, h = 40, size = 22,
          color = Color(232, 96, 60) },
  TextButton { name = "ok", label = "ok", kind = "green", x = 352, y = 470, default = true, command = Accept },
}
if canCancel then
  MakeDialog { BackButton { label = "cancel", x = 352, y = 560, command = function() CloseWindow("cancel") end } }
end
EnableWindow("ok", false)
SetFocus("nameedit")
