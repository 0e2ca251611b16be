-- Between the level map and a level: the loading picture with the level's number; the loading
-- window draws the bar over its frame while it builds the level's scene.
ReadFile("scripts/screenkit.lua")

MakeDialog {
  ScreenBackground("loading"),
  Bitmap { name = "barback", image = "backgrounds/loadingbarback", x = 4, y = 663 },
  Label { name = "level", label = "#" .. GetString("loading_level", GetState("level")), x = 0, y = 560, w = kMax,
          h = 80, size = 48, title = true },
  InGameLoadWindow { name = "loader", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight },
}
