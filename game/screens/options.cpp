/*
 * Connects the options screen's boxes and sliders to the stored preferences and the sound manager.
 * PostCreate fills the controls from the current player's row. Slider messages then change the
 * volume at once, but nothing is stored until the script calls SaveVolumes. Volumes are stored as
 * whole thousandths, while the sliders work with fractions.
 */
#include "game/screens/options.h"

#include "core/audio/soundmanager.h"
#include "core/platform/platform.h"
#include "core/platform/prefsdb.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/ui/button.h"
#include "core/ui/message.h"
#include "core/ui/slider.h"
#include "game/core/settings.h"

namespace {

// In stored units: 750 puts a slider at 0.75.
constexpr int kDefaultVolume = 750;
constexpr int kGroupEffects = 1000;
constexpr int kGroupWidgets = 0;
constexpr int kGroupMusic = 1001;

// Null without a platform or when its sound manager is of another type; the caller then leaves the
// volumes alone.
TSoundManager* SoundManager() {
  TPlatform* platform = GetPlatform();
  return platform ? dynamic_cast<TSoundManager*>(platform->GetSoundManager()) : nullptr;
}

// The current player's row, or the global rows when no profile is current.
int PlayerRow(TSettings* settings) {
  int user = settings->GetCurrentUser();
  return user < 0 ? -1 : user;
}

}  // namespace

TOptions::TOptions() {
  mBindings = NewWindowSystemBindings();
  mBindings->Member("SaveVolumes", this, &TOptions::SaveVolumes);
}

TOptions::~TOptions() = default;

// The kind is checked before the cast, so a child of the same name but another type counts as
// missing.
TSlider* TOptions::FindSlider(const char* name) {
  TWindow* child = FindChild(name, -1);
  return child && child->IsKindOf(TSlider::ClassId()) ? static_cast<TSlider*>(child) : nullptr;
}

TButton* TOptions::FindToggle(const char* name) {
  TWindow* child = FindChild(name, -1);
  return child && child->IsKindOf(TButton::ClassId()) ? static_cast<TButton*>(child) : nullptr;
}

void TOptions::PostCreate(TWindowStyle& style) {
  (void)style;
  TSettings* settings = TSettings::Get();
  TPrefsDB* prefs = settings ? settings->GetPrefsDB() : nullptr;
  int row = settings ? PlayerRow(settings) : -1;
  // Without a preferences database each control shows its fallback: both volumes at 0.75 and the
  // mute box off.
  auto stored = [&](const char* key, int fallback) { return prefs ? prefs->GetInt(key, fallback, row) : fallback; };

  // Remembered as the state last shown; Draw compares the display with it.
  mShownFullScreen = settings && settings->IsFullScreen();
  if (TButton* box = FindToggle("fullscreen")) box->SetToggleState(mShownFullScreen);
  if (TButton* box = FindToggle("mutebox")) box->SetToggleState(stored("soundoff", 0) == 1);
  if (TSlider* slider = FindSlider("sfxlevelslider"))
    slider->SetValue(static_cast<float>(stored("soundlevel", kDefaultVolume)) / 1000.0f, false);
  if (TSlider* slider = FindSlider("musiclevelslider"))
    slider->SetValue(static_cast<float>(stored("musiclevel", kDefaultVolume)) / 1000.0f, false);
}

void TOptions::Draw() {
  // Only a change of the display moves the box: a click that is still waiting for a host's
  // answer keeps the box where the player put it.
  TSettings* settings = TSettings::Get();
  bool fullScreen = settings && settings->IsFullScreen();
  if (fullScreen == mShownFullScreen) return;
  mShownFullScreen = fullScreen;
  if (TButton* box = FindToggle("fullscreen")) box->SetToggleState(fullScreen);
}

bool TOptions::OnMessage(TMessage* message) {
  if (message->GetKind() != kSliderValChanged) return false;
  const TString& name = message->GetText();
  bool effects = name == TString("sfxlevelslider");
  // Returning false leaves messages from other controls unhandled here.
  if (!effects && name != TString("musiclevelslider")) return false;
  TSlider* slider = FindSlider(name.CStr());
  if (slider == nullptr) return false;
  if (TSoundManager* sound = SoundManager()) {
    // The effects slider drives two sound groups, effects and widgets, with the same value; the
    // music slider drives one.
    if (effects) {
      sound->SetCategoryVolume(kGroupEffects, slider->GetValue());
      sound->SetCategoryVolume(kGroupWidgets, slider->GetValue());
    } else {
      sound->SetCategoryVolume(kGroupMusic, slider->GetValue());
    }
  }
  return true;
}

// Reverses the scaling done in PostCreate: a slider at 0.5 is stored as 500, and any fraction left
// after the multiplication is cut off. A missing slider leaves its stored value untouched, and the
// two boxes are not written here.
void TOptions::SaveVolumes() {
  TSettings* settings = TSettings::Get();
  TPrefsDB* prefs = settings ? settings->GetPrefsDB() : nullptr;
  if (prefs == nullptr) return;
  int row = PlayerRow(settings);
  if (TSlider* slider = FindSlider("sfxlevelslider"))
    prefs->SetInt("soundlevel", static_cast<int>(slider->GetValue() * 1000.0f), row, true);
  if (TSlider* slider = FindSlider("musiclevelslider"))
    prefs->SetInt("musiclevel", static_cast<int>(slider->GetValue() * 1000.0f), row, true);
}
