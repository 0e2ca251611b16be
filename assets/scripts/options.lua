-- The options screen: sound-effect and music volumes, mute and full screen, on the card of the
-- options background. The sliders act at once; "Done" (or Escape) keeps the volumes for the
-- current player and goes back.
ReadFile("scripts/screenkit.lua")

-- The card of the background picture.
local kCardX, kCardY, kCardW, kCardH = 212, 120, 600, 540
local kIconX, kLabelX, kSliderX = 44, 136, 250
local kTrackW, kThumbH = 320, 48

-- A volume row: the group's icon, its name and a slider over the track picture.
local function VolumeRow(icon, label, slider, y)
  return Group {
    Bitmap { image = "buttons/" .. icon .. "_up", x = kIconX, y = y - 16, scale = 0.8 },
    Label { label = label, x = kLabelX, y = y, w = 90, h = kThumbH, size = 30, title = true,
            flags = kHAlignLeft + kVAlignCenter },
    Bitmap { image = "buttons/slider_track", x = kSliderX, y = y + 8 },
    Slider { name = slider, x = kSliderX, y = y, w = kTrackW, h = kThumbH, hslider = 1,
             sliderimage = "buttons/slider_thumb_up", sliderrollimage = "buttons/slider_thumb_over" },
  }
end

MakeDialog {
  ScreenBackground("options"),
  StarWindow { name = "stars", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight, fx = 6 },
  ScreenTitle("options_title"),
  OptionsWindow {
    name = "optionswindow", x = kCardX, y = kCardY, w = kCardW, h = kCardH,
    VolumeRow("sound", "options_sfx", "sfxlevelslider", 100),
    VolumeRow("music", "options_music", "musiclevelslider", 204),
    CheckBox { name = "mutebox", label = "options_mute", x = kLabelX - 8, y = 320, size = 28,
               command = function() ToggleSoundMute() end },
    CheckBox { name = "fullscreen", label = "options_fullscreen", x = kLabelX - 8, y = 408, size = 28,
               command = function() ToggleFullScreen() end },
  },
  BackButton { label = "options_done", command = function()
    SaveVolumes()
    CloseWindow()
  end },
}
