-- Between the level map and a level: the loading picture with the level's number; the loading
-- window draws the bar over its frame while it builds the level's scene.
ReadFile("scripts/screenkit.lua")

MakeDialog {
  ScreenBackground("loading"),
  Bitmap { name = "barback", image = "backgrounds/loadingbarback", x = 4, y = 663 },
  Panel { name = "plaque", kind = "plaque", x = 324, y = 540, w = 376, h = 106,
    Label { name = "level", label = "#" .. GetString("loading_level", GetState("level")), x = 10, y = 8, w = 356,
            h = 84, size = 48, title = true },
  },
  InGameLoadWindow { name = "loader", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight },
}
