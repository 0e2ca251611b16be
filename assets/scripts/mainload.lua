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
-- The level map's people, the medals and the skins.
for i = 1, 40 do
  table.insert(Images, "metamap/persons/person_" .. i)
end
for i = 1, 10 do
  table.insert(Images, "medals/medal_" .. i)
end
for i = 1, 6 do
  table.insert(Images, "skins/metamap_header_" .. i)
  table.insert(Images, "skins/metamap_zude_" .. i)
  table.insert(Images, "skins/metamap_back_fx_" .. i .. "_thumb")
end

Sounds = {
  "audio/sfx/sfx_button_click", "audio/sfx/sfx_button_over",
  "audio/sfx/sfx_typing_01?group=1000", "audio/sfx/sfx_typing_02?group=1000",
  "audio/sfx/sfx_typing_03?group=1000", "audio/sfx/sfx_typing_04?group=1000",
  "audio/sfx/efx_character_found", "audio/sfx/efx_distracter_stop", "audio/sfx/efx_expert_bar_pause",
  "audio/sfx/efx_expert_medal_earned", "audio/sfx/efx_hint", "audio/sfx/efx_mm_new_message",
  "audio/sfx/efx_new_sms_message", "audio/sfx/efx_puzzle_adventure_chocolate", "audio/sfx/efx_puzzle_adventure_gears",
  "audio/sfx/efx_puzzle_adventure_mixer", "audio/sfx/efx_puzzle_generic_error", "audio/sfx/efx_puzzle_generic_ok1",
  "audio/sfx/efx_puzzle_generic_ok2", "audio/sfx/efx_puzzle_guess_eliminated", "audio/sfx/efx_puzzle_jigsaw_right_place",
  "audio/sfx/efx_puzzle_memory_correct", "audio/sfx/efx_puzzle_memory_flip", "audio/sfx/efx_puzzle_memory_wrong",
  "audio/sfx/efx_puzzle_password_correct", "audio/sfx/efx_puzzle_password_test", "audio/sfx/efx_puzzle_password_wrong",
  "audio/sfx/efx_puzzle_shoot_miss", "audio/sfx/efx_puzzle_shoot_ok", "audio/sfx/efx_puzzle_spot_mark",
  "audio/sfx/efx_scene_allstars", "audio/sfx/efx_scene_card_up", "audio/sfx/efx_scene_chapterelement",
  "audio/sfx/efx_scene_click", "audio/sfx/efx_scene_clockfound", "audio/sfx/efx_scene_extra",
  "audio/sfx/efx_scene_flash1", "audio/sfx/efx_scene_flash2", "audio/sfx/efx_scene_flash3",
  "audio/sfx/efx_scene_gabyfound", "audio/sfx/efx_scene_medalearned", "audio/sfx/efx_scene_starfound",
  "audio/sfx/efx_scene_tutorial", "audio/sfx/efx_score_number_increase", "audio/sfx/sfx_bubble_pop",
}

ScreenPage {
  name = "mainLoadWindow",
  background = "loading",
  Bitmap { name = "logo", x = 132, y = 40, image = "mainmenu/logo" },
  Label { name = "loading", label = "loading", x = 0, y = 610, w = kMax, h = 50, size = 34, title = true },
  Bitmap { name = "barback", x = 12, y = 671, image = "backgrounds/loadingbarback" },
  MainLoadWindow { name = "loader", x = 0, y = 0, w = kMax, h = kMax },
}
