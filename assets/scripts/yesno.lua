-- A Yes/No question over the current screen, opened by AskYesNo (scripts/screenkit.lua) with
-- DisplayDialog; answers "yes" or "no".
ReadFile("scripts/screenkit.lua")

local question = GetString(gDialogTable.question or "", gDialogTable.value or "")

ScreenPage {
  name = "yesNoDialog",
  Panel { name = "panel", kind = "popup_small", x = 296, y = 250 },
  Label { name = "question", label = "#" .. question, x = 330, y = 280, w = 364, h = 130, size = 30, title = true },
  TextButton { name = "yes", label = "yes", kind = "small", x = 330, y = 420, close = true, default = true },
  TextButton { name = "no", label = "no", kind = "small", x = 528, y = 420, close = true, cancel = true },
}
