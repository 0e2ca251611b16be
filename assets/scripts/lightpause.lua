-- The pause shown when the game loses the focus at the end of a puzzle: waits for the player.
ReadFile("scripts/screenkit.lua")

ScreenPage {
  name = "lightPause",
  Panel { kind = "popup_small", x = 294, y = 246 },
  Label { name = "title", label = "pause_title", x = 330, y = 276, w = 364, h = 60, size = 44, title = true },
  Label { name = "text", label = "pause_text", x = 330, y = 336, w = 364, h = 60, size = 24 },
  TextButton { name = "continue", label = "pause_continue", kind = "green", x = 394, y = 410, close = true,
               default = true, cancel = true },
}
