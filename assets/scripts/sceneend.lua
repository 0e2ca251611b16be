-- Opened by the scene when its last listed object is found and it hides extra ones: a short
-- word over the scene, then the extra objects join the card bar.
ReadFile("scripts/screenkit.lua")

ScreenPage {
  name = "sceneEnd",
  Panel { kind = "popup_small", x = 294, y = 246 },
  Label { name = "title", label = "sceneend_title", x = 330, y = 276, w = 364, h = 60, size = 44, title = true },
  Label { name = "text", label = "sceneend_text", x = 330, y = 336, w = 364, h = 70, size = 22 },
  TextButton { name = "ok", label = "sceneend_ok", kind = "green", x = 394, y = 410, close = true,
               default = true, cancel = true },
}
