-- The start-up loading screen: the shared pictures and sounds load while the bar fills, then the
-- screen closes by itself.
ReadFile("scripts/screenkit.lua")

Images = {
  "backgrounds/mainmenu", "backgrounds/choose_player", "backgrounds/options", "backgrounds/credits",
  "backgrounds/panel_dialog", "backgrounds/panel_banner", "backgrounds/panel_textfield",
  "backgrounds/panel_popup_small",
  "mainmenu/logo", "mainmenu/phone", "mainmenu/lights", "mainmenu/eye", "scenefx/flash",
  "buttons/big_up", "buttons/big_down", "buttons/big_over",
  "buttons/medium_up", "buttons/medium_down", "buttons/medium_over",
  "buttons/small_up", "buttons/small_down", "buttons/small_over",
  "buttons/green_up", "buttons/green_down", "buttons/green_over",
  "buttons/red_up", "buttons/red_down", "buttons/red_over",
  "buttons/radio_off", "buttons/radio_on", "buttons/radio_overoff", "buttons/radio_overon",
  "buttons/check_off", "buttons/check_on", "buttons/check_overoff", "buttons/check_overon",
  "characters/vinzor", "characters/marquelle", "characters/pellund",
  "backgrounds/metamap_2", "backgrounds/medals", "backgrounds/skins", "backgrounds/hiscore",
  "backgrounds/comics", "backgrounds/puzzle", "backgrounds/scene_transition",
  "backgrounds/panel_popup", "backgrounds/panel_plaque", "backgrounds/panel_tooltip",
  "backgrounds/panel_message_window",
  "metamap/images/level_locked", "metamap/images/level_open", "metamap/images/level_current",
  "metamap/images/level_done", "metamap/images/secret_informer", "medals/medal_locked",
}
-- The medals and the skins.
for i = 1, 10 do
  table.insert(Images, string.format("medals/medal_%d", i))
end
for i = 1, 6 do
  table.insert(Images, string.format("skins/metamap_header_%d", i))
  table.insert(Images, string.format("skins/metamap_zude_%d", i))
  table.insert(Images, string.format("skins/metamap_back_fx_%d_thumb", i))
end

Sounds = {
  "audio/sfx/sfx_button_click", "audio/sfx/sfx_button_over",
  "audio/sfx/sfx_typing_01?group=1000", "audio/sfx/sfx_typing_02?group=1000",
  "audio/sfx/sfx_typing_03?group=1000", "audio/sfx/sfx_typing_04?group=1000",
  "audio/sfx/sfx_bubble_pop",
}

ScreenPage {
  name = "mainLoadWindow",
  background = "loading",
  Bitmap { name = "logo", x = 132, y = 40, image = "mainmenu/logo" },
  Label { name = "loading", label = "loading", x = 0, y = 610, w = kMax, h = 50, size = 34, title = true },
  Bitmap { name = "barback", x = 12, y = 671, image = "backgrounds/loadingbarback" },
  MainLoadWindow { name = "loader", x = 0, y = 0, w = kMax, h = kMax },
}
