-- The start-up loading screen: the pictures of the first screens load while the bar fills, then
-- the screen closes by itself.
ReadFile("scripts/screenkit.lua")

-- Only what the first screens (new player, player choice, main menu, the quit question) show: the
-- other screens load their pictures when they open, so the start is quick and the menu light.
Images = {
  "backgrounds/mainmenu", "backgrounds/choose_player",
  "backgrounds/panel_textfield", "backgrounds/panel_popup_small",
  "mainmenu/logo", "mainmenu/phone", "mainmenu/lights", "mainmenu/eye", "scenefx/flash",
  "buttons/big_up", "buttons/big_down", "buttons/big_over",
  "buttons/small_up", "buttons/small_down", "buttons/small_over",
  "buttons/green_up", "buttons/green_down", "buttons/green_over",
  "buttons/radio_off", "buttons/radio_on", "buttons/radio_overoff", "buttons/radio_overon",
}

-- None: the buttons load their click and rollover sounds themselves (in a sound group of their
-- own), the new player's name field its typing sounds, the scenes their bubble pops.
Sounds = {}

ScreenPage {
  name = "mainLoadWindow",
  background = "loading",
  Bitmap { name = "logo", x = 132, y = 40, image = "mainmenu/logo" },
  Label { name = "loading", label = "loading", x = 0, y = 610, w = kMax, h = 50, size = 34, title = true },
  Bitmap { name = "barback", x = 12, y = 671, image = "backgrounds/loadingbarback" },
  MainLoadWindow { name = "loader", x = 0, y = 0, w = kMax, h = kMax },
}
