-- The options screen: sound-effect and music volumes, mute and full screen. The sliders act at
-- once; "Done" (or Escape) keeps the volumes for the current player and goes back.
ReadFile("scripts/screenkit.lua")

local kPanelX = 192
local kPanelY = 150
local kRowX = 110
local kSliderX = 330
local kSliderW = 300

-- A row label on the panel.
local function RowLabel(label, y)
  return Label { label = label, x = kRowX, y = y, w = 210, h = 52, size = 28, title = true,
                 flags = kHAlignLeft + kVAlignCenter }
end

local function VolumeSlider(name, y)
  return Slider { name = name, x = kSliderX, y = y, w = kSliderW, h = 40, hslider = 1,
                  railmid = "buttons/slider_track", sliderimage = "buttons/slider_thumb_up",
                  sliderrollimage = "buttons/slider_thumb_over" }
end

MakeDialog {
  ScreenBackground("options"),
  StarWindow { name = "stars", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight, fx = 6 },
  ScreenTitle("options_title"),
  OptionsWindow {
    name = "optionswindow", x = kPanelX, y = kPanelY, w = 640, h = 440,
    Panel { kind = "dialog", x = 0, y = 0, w = 640, h = 440 },
    RowLabel("options_sfx", 56),
    VolumeSlider("sfxlevelslider", 62),
    RowLabel("options_music", 136),
    VolumeSlider("musiclevelslider", 142),
    CheckBox { name = "mutebox", label = "options_mute", x = kRowX, y = 222,
               command = function() ToggleSoundMute() end },
    CheckBox { name = "fullscreen", label = "options_fullscreen", x = kRowX, y = 300,
               command = function() ToggleFullScreen() end },
  },
  BackButton { label = "options_done", command = function()
    SaveVolumes()
    CloseWindow()
  end },
}
