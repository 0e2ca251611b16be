-- A short message over the current screen with an OK button, opened by ShowMessage
-- (scripts/screenkit.lua) with DisplayDialog.
ReadFile("scripts/screenkit.lua")

ScreenPage {
  name = "messageDialog",
  Panel { name = "panel", kind = "popup_small", x = 296, y = 250 },
  Label { name = "message", label = "#" .. GetString(gDialogTable.message or "", gDialogTable.value or ""), x = 326, y = 272, w = 372, h = 146,
          size = 24 },
  TextButton { name = "ok", label = "ok", kind = "small", x = 429, y = 420, close = true, default = true,
               cancel = true },
}
