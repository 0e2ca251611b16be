-- Shared building blocks of the game's screens: one look for every screen.
-- A screen script starts with ReadFile("scripts/screenkit.lua") and then builds its windows with
-- these helpers next to the window system's own (Bitmap, Button, Text, Window, Slider).
-- Every helper returns a window command, like Button { ... } does, so it goes straight into a
-- window table or a MakeDialog list.

kScreenWidth = 1024
kScreenHeight = 768

kTitleFont = "fonts/komika.mvec"
kBodyFont = "fonts/candara.mvec"

-- The palette of the pictures (tools/content/cb/style.py).
kInkColor = Color(74, 44, 26)
kCreamColor = Color(255, 243, 214)
kButterColor = Color(255, 209, 102)
kWhiteColor = Color(255, 255, 255)
kGreyColor = Color(170, 160, 150)

kButtonOverSound = "audio/sfx/sfx_button_over"
kButtonClickSound = "audio/sfx/sfx_button_click"

-- Text button pictures: name -> picture width and height (the drawn button plus an 8 pixel
-- shadow margin around it) and label size.
kTextButtonKinds = {
  big = { 316, 88, 34 },
  medium = { 236, 76, 28 },
  small = { 166, 64, 22 },
  green = { 236, 76, 28 },
  red = { 236, 76, 28 },
  blue = { 236, 76, 28 },
  tab = { 176, 64, 22 },
  round = { 80, 80, 26 },
}
kIconButtonSize = 80
kCheckBoxSize = 52

-- "options" -> "backgrounds/options"; a name with a folder is taken as it is.
local function BackgroundName(name)
  if string.find(name, "/", 1, true) then
    return name
  end
  return "backgrounds/" .. name
end

-- The pictures of a button's states from a name pattern with one %s: up, down, over for a push
-- button ("buttons/big_%s"); off, on, over off, over on for a toggle or radio button.
function KitPushGraphics(pattern)
  return { string.format(pattern, "up"), string.format(pattern, "down"), string.format(pattern, "over") }
end

function KitToggleGraphics(pattern)
  return { string.format(pattern, "off"), string.format(pattern, "on"), string.format(pattern, "overoff"),
           string.format(pattern, "overon") }
end

-- A whole screen: names the screen's modal window and lays its children out on a 1024 x 768
-- page, so kCenter and kMax work for them.
-- ScreenPage { name = "options", background = "options", ScreenTitle("options_title"), ... }
function ScreenPage(t)
  local page = { name = "page", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight }
  if t.background then
    table.insert(page, ScreenBackground(t.background))
  end
  for _, child in ipairs(t) do
    table.insert(page, child)
  end
  MakeDialog { name = t.name, Window(page) }
end

-- True when the screen script exists (screens of later builds may not yet).
function ScreenExists(script)
  return loadfile("assets/" .. script) ~= nil
end

-- Opens a screen and waits until it closes; a screen that does not exist yet opens nothing.
-- Answers the screen's return value.
function OpenScreen(script)
  if not ScreenExists(script) then
    return nil
  end
  return DoModal(script)
end

-- The full-screen picture behind a screen: ScreenBackground("options").
function ScreenBackground(name)
  return Bitmap { name = "background", x = 0, y = 0, image = BackgroundName(name) }
end

-- A framed panel ("popup", "popup_small", "dialog", "plaque", "banner", "tooltip",
-- "message_window", "textfield") with its children: Panel { kind = "dialog", x = kCenter, y = kCenter, ... }.
function Panel(t)
  t.image = BackgroundName("panel_" .. (t.kind or "popup"))
  t.kind = nil
  return Bitmap(t)
end

-- A line or block of text: Label { label = "welcome", x = 0, y = 10, w = 400, h = 40,
-- size = 24, color = kInkColor, title = true, flags = kHAlignLeft + kVAlignCenter }.
-- The label is a string-table key; "#" in front of it shows the text itself.
function Label(t)
  local face = kBodyFont
  if t.title then
    face = kTitleFont
  end
  local w = {
    name = t.name,
    x = t.x or 0,
    y = t.y or 0,
    w = t.w or kMax,
    h = t.h or 40,
    align = t.align,
    label = t.label or "#",
    flags = t.flags or (kHAlignCenter + kVAlignCenter),
    padding = t.padding,
    font = { t.font or face, t.size or 22, t.color or kInkColor },
  }
  return Text(w)
end

-- The screen's heading, centred at the top.
function ScreenTitle(label, y)
  return Label { name = "title", label = label, x = 0, y = y or 24, w = kMax, h = 80, size = 52,
                 title = true, color = kInkColor }
end

-- Copies the button keys a helper passes on to the window system.
local function ButtonKeys(t, b)
  for _, key in ipairs({ "name", "x", "y", "align", "command", "close", "default", "cancel", "type",
                         "on", "sendToParent", "mask", "scale" }) do
    if t[key] ~= nil then
      b[key] = t[key]
    end
  end
  b.sound = t.sound or kButtonClickSound
  b.rolloversound = t.rolloversound or kButtonOverSound
  return b
end

-- A button with a text: TextButton { name = "play", label = "menu_play", x = 100, y = 200,
-- kind = "big", command = function() ... end }. Kinds are the keys of kTextButtonKinds
-- (default "medium"). Any child windows given in the table are added after the label.
function TextButton(t)
  local kind = t.kind or "medium"
  local size = kTextButtonKinds[kind] or kTextButtonKinds.medium
  local b = ButtonKeys(t, { graphics = KitPushGraphics("buttons/" .. kind .. "_%s"), w = size[1], h = size[2] })
  table.insert(b, Label { name = "label", label = t.label, x = 4, y = 0, w = kMax - 8, h = kMax - 4,
                          size = t.size or size[3], title = true, color = t.color or kInkColor })
  for _, child in ipairs(t) do
    table.insert(b, child)
  end
  return Button(b)
end

-- A round button with a picture: IconButton { icon = "close", name = "close", x = 950, y = 20,
-- close = true }. Icons: close, prev, next, up, down, left, right, pause, hint, sound, music,
-- menu, play, ok, help.
function IconButton(t)
  local b = ButtonKeys(t, { graphics = KitPushGraphics("buttons/" .. (t.icon or "ok") .. "_%s"),
                            w = kIconButtonSize, h = kIconButtonSize })
  for _, child in ipairs(t) do
    table.insert(b, child)
  end
  return Button(b)
end

-- A check box (or radio button with radio = true) with a text on its right; the text is part of
-- the button, so a click on it works too. Its label window is named name .. "label".
-- CheckBox { name = "sound", label = "menu_options", x = 300, y = 200, on = true }.
function CheckBox(t)
  local pattern = "buttons/check_%s"
  local b = ButtonKeys(t, { type = kToggle, w = kCheckBoxSize, h = kCheckBoxSize })
  if t.radio then
    pattern = "buttons/radio_%s"
    b.type = kRadio
  end
  b.graphics = KitToggleGraphics(pattern)
  if t.label then
    table.insert(b, Label { name = (t.name or "check") .. "label", label = t.label, x = kCheckBoxSize + 6,
                            y = 0, w = t.labelwidth or 300, h = kCheckBoxSize, size = t.size or 24,
                            flags = kHAlignLeft + kVAlignCenter, title = true, color = t.color })
    table.insert(b, FitToChildren())
  end
  return Button(b)
end

-- The standard way back: bottom left, closes the screen, answers Escape.
function BackButton(t)
  t = t or {}
  t.name = t.name or "back"
  t.label = t.label or "back"
  t.x = t.x or 32
  t.y = t.y or 676
  if t.command == nil and t.close == nil then
    t.close = true
  end
  if t.cancel == nil then
    t.cancel = true
  end
  return TextButton(t)
end

-- A question with Yes and No over the current screen: answers true for Yes. question is a
-- string-table label; value, when given, fills its %1% marker.
function AskYesNo(question, value)
  return DisplayDialog { "scripts/yesno.lua", question = question, value = value } == "yes"
end

-- A message (a string-table label; value, when given, fills its %1% marker) over the current
-- screen until its OK is pressed.
function ShowMessage(message, value)
  DisplayDialog { "scripts/message.lua", message = message, value = value }
end

-- The privacy policy: the page in the browser when online scores are set up, else a message that
-- nothing leaves this computer.
function ShowPrivacyPolicy()
  if not LaunchPrivacyPolicy() then
    ShowMessage("privacy_local")
  end
end

-- Asks whether to quit and quits on Yes; a second request while the question shows is ignored.
function AskToQuit()
  if gAskingToQuit then
    return
  end
  gAskingToQuit = true
  local quit = AskYesNo("quit_question")
  gAskingToQuit = nil
  if quit then
    PostMessage(CreateNamedMessage(kQuitNow, "quit"))
  end
end
