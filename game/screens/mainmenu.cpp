/*
 * Runs the main menu window and the decoration drawn over it. PostCreate sets the greeting, starts
 * the music and the animation, and builds the overlay; after that the ticks only ask for redraws,
 * and PostDraw hands over to the overlay. The overlay passes its animation task's time to the
 * timetable and draws the parts the returned frame names. The timetable keeps the next due time of
 * each effect, so it expects times that do not run backwards.
 */
#include "game/screens/mainmenu.h"

#include <cmath>
#include <numbers>

#include "core/audio/sound.h"
#include "core/platform/file.h"
#include "core/platform/gamestate.h"
#include "core/platform/platform.h"
#include "core/platform/stringtable.h"
#include "core/render/animatedtexture.h"
#include "core/render/renderer.h"
#include "core/render/sprites/animatedsprite.h"
#include "core/render/texture.h"
#include "core/script/script.h"
#include "core/ui/modalwindow.h"
#include "core/ui/text.h"
#include "core/ui/windowmanager.h"
#include "core/ui/windowscript.h"
#include "game/core/settings.h"

namespace {

constexpr int kWobbleMs = 300;
constexpr int kEyeMs = 300;
constexpr int kRepeatMs = 5000;
constexpr int kFlashMs = 180;

}  // namespace

// Flash slots' places on the screen.
const float kFlashX[2] = {143, 185};
const float kFlashY[2] = {295, 305};

TMenuOverlayTimetable::TMenuOverlayTimetable(TRandomSource random)
    : mRandom(random ? std::move(random) : TRandomSource(&PlatformAmbientRandom)) {
  // The first flash of each slot falls between 100 and 2099 ms, drawn separately so that the two
  // are not tied together.
  for (unsigned& next : mNextFlash) next = mRandom() % 2000 + 100;
}

TMenuOverlayTimetable::TFrame TMenuOverlayTimetable::Step(int time) {
  TFrame frame;
  // A negative time counts as 0; converted directly it would become a huge unsigned value and push
  // the due times far ahead.
  unsigned t = time < 0 ? 0u : static_cast<unsigned>(time);
  frame.lights = t % 800 < 400;
  if (t > mNextRing) {
    unsigned d = t - mNextRing;
    if (d <= kWobbleMs) {
      frame.phoneRinging = true;
      // One full sine swing per ring: 75 ms in, the angle is 0.05, at 225 ms it is -0.05, and at
      // 300 ms it is back to about 0.
      frame.phoneAngle = std::sin(static_cast<float>(d) / kWobbleMs * 2 * std::numbers::pi_v<float>) * 0.05f;
    } else {
      // The pause counts from the frame that finds the ring over. If that frame comes at 5310, the
      // next ring is due at 10310.
      mNextRing = t + kRepeatMs;
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (t < mNextFlash[i]) continue;
    unsigned d = t - mNextFlash[i];
    // A flash starts at alpha 1 and fades quickly: about 0.29 after 90 ms and 0 at 180 ms. The
    // first frame past that draws a new due time 100 to 2099 ms ahead.
    if (d > kFlashMs) mNextFlash[i] = t + mRandom() % 2000 + 100;
    else frame.flashAlpha[i] = 1.0f - std::sin(static_cast<float>(d) / kFlashMs * std::numbers::pi_v<float> / 2);
  }
  if (t > mNextEye) {
    // With the starting value of 5000 the eye shows from 5001 to 5300, then waits in the same way
    // as the phone.
    if (t - mNextEye > kEyeMs) mNextEye = t + kRepeatMs;
    else frame.eye = true;
  }
  return frame;
}

MainMenuOverlay::MainMenuOverlay(TAnimTask* task, TClock* clock) : mTask(task) {
  mLight = TAnimatedSprite::Create(0);
  if (std::shared_ptr<TAnimatedTexture> light = TAnimatedTexture::Get("mainmenu/anim_light", "", ""))
    mLight->SetTexture(light);
  mLight->SetClock(clock);
  mLight->mSpec = TDrawSpec(TVec2(27, 704), 1, 1, 0);
  mLight->Play("DoAnim");
  mFlashTexture = TTexture::Get("scenefx/flash", 0);
  mPhoneTexture = TTexture::Get("mainmenu/phone", 0);
  mLightsTexture = TTexture::Get("mainmenu/lights", 0);
  mEyeTexture = TTexture::Get("mainmenu/eye", 0);
  mPhone = TSprite::Create(0, mPhoneTexture);
  // The phone turns about its point (242.5, 306), placed at that point plus (410, 322).
  mPhone->mSpec = TDrawSpec(TVec2(652.5f, 628.0f), 1, 1, TDrawSpec::kUsePivot);
  mPhone->mSpec.mPivot = TVec2(242.5f, 306.0f);
}

void MainMenuOverlay::Draw() {
  TRenderer* renderer = TRenderer::Instance();
  // Without a task there is no time to step to, so the timetable stays where it is.
  if (!renderer || !mTask) return;
  TMenuOverlayTimetable::TFrame frame = mTimetable.Step(mTask->GetTime());
  bool began = renderer->Begin2d();
  TDrawSpec identity(TVec2(0, 0), 1, 1, 0);
  // The rotation is applied to the sprite's own matrix. The saved copy goes back after the draw;
  // otherwise each frame's angle would add to the last.
  TMat3 kept = mPhone->mSpec.mTransform;
  if (frame.phoneRinging) mPhone->mSpec.mTransform.Rotate(frame.phoneAngle);
  mPhone->Draw(identity, -1);
  mPhone->mSpec.mTransform = kept;
  if (frame.lights && mLightsTexture) mLightsTexture->DrawAt(264, 130, 1, 1, 0, 0);
  mLight->Draw(identity, -1);
  for (int i = 0; i < 2; ++i) {
    if (frame.flashAlpha[i] < 0 || !mFlashTexture) continue;
    // The blend mode is changed for the flash alone and set back to 0 before the parts drawn after
    // it.
    renderer->SetBlendMode(2);
    mFlashTexture->DrawAt(kFlashX[i], kFlashY[i], frame.flashAlpha[i], 1, 0, 0);
    renderer->SetBlendMode(0);
  }
  if (frame.eye && mEyeTexture) mEyeTexture->DrawAt(868, 289.5f, 1, 1, 0, 0);
  if (began) renderer->End2d();
}

namespace {

// Null when there is no window manager or no script; the menu's binding set is built from this
// result.
lua_State* ManagerScriptState() {
  TWindowManager* manager = GetWindowManager();
  TScript* script = manager ? manager->GetScript() : nullptr;
  return script ? script->GetState() : nullptr;
}

}  // namespace

TMainMenu::TMainMenu() : mBindings(ManagerScriptState()) {
  mBindings.Member("SetWelcomeName", this, &TMainMenu::SetWelcomeName);
  SetGameStateOf("StoryModeSessionTime", 0);
  SetGameStateOf("MainMenuScreenTime", 1);
}

TMainMenu::~TMainMenu() {
  SetGameStateOf("MainMenuScreenTime", 0);
  // The menu's music ends with the menu.
  if (mMusic && mPlaying) mMusic->StopInstance(mPlaying);
}

void TMainMenu::Init(TWindowStyle&) {}

void TMainMenu::Hide(const char* child) {
  if (TWindow* window = FindChild(child, -1)) window->SetFlags(window->GetFlags() & ~kWindowShown);
}

// Runs once from PostCreate and again whenever the script calls it. With players present, the
// greeting is the "welcome" string filled with the current name, or the bare name when there is no
// string table.
void TMainMenu::SetWelcomeName() {
  TSettings* settings = TSettings::Get();
  if (settings && settings->GetNumUsers() != 0) {
    Hide("welcomeempty");
    TWindow* welcome = FindChild("welcome", -1);
    if (welcome && welcome->IsKindOf(TText::ClassId())) {
      TPlatform* platform = GetPlatform();
      TStringTable* strings = platform ? platform->GetStringTable() : nullptr;
      TString name = settings->GetCurrentUserName();
      static_cast<TText*>(welcome)->SetText(strings ? strings->GetString("welcome", name) : name);
    }
  } else {
    Hide("welcome");
    Hide("changeplayer");
  }
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

void TMainMenu::PostCreate(TWindowStyle& style) {
  SetWelcomeName();
  TWindow::PostCreate(style);
  mMusic = TSound::Get("audio/music/lf_mus_menu", false, 1001);
  if (mMusic) mPlaying = mMusic->Play(true);
  StartAnimation(16, true, true, false);
  TModalWindow* modal = GetModalParent();
  // Built after StartAnimation because it keeps the window's animation task. Without a modal
  // parent the light gets a null clock.
  mOverlay = std::make_shared<MainMenuOverlay>(GetAnimTask(), modal ? &modal->GetClock() : nullptr);
  if (!FileExists("xsell/xsell.xml")) Hide("xsells");
}

// Looks at the sound's shared data rather than at mPlaying, so it reports whether that sound has
// an instance playing, not whether this menu started it.
bool TMainMenu::IsMusicPlaying() const {
  return mMusic && mMusic->GetData() && !mMusic->GetData()->mPlaying.empty();
}

bool TMainMenu::OnTaskAnimate() {
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  return true;
}

void TMainMenu::PostDraw() {
  if (mOverlay) mOverlay->Draw();
}

