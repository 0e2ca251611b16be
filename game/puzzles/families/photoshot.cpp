/*
 * Runs the camera puzzles, in which figures peek out for a moment and the player has to fill five
 * photo slots with good shots. UpdatePuzzle drives the photos and figures by time, then either the
 * phase that follows a shot or the closing spread of the photos. A click goes through OnMouseUp to
 * TakePhoto, which captures the scene, asks ShootAt whether a figure was hit and starts the phase
 * that EndPhotoPhase closes. Hints and cheat keys share mForcedState, which fixes the next peek.
 * SetupPuzzle must have made the scene and its figures before the first update.
 */
#include "game/puzzles/families/photoshot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/particles/fxsprite.h"
#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/stringtable.h"
#include "core/render/renderer.h"
#include "core/render/sprite.h"
#include "core/render/textlayout.h"
#include "core/render/texture.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "game/core/settings.h"
#include "game/puzzles/puzzlefx.h"

namespace {

constexpr const char* kCameraImage = "puzzles/pictureshot_1/images/camera";
constexpr const char* kPhotoFrameImage = "puzzles/pictureshot_1/images/photo_background";
constexpr const char* kFlashImage = "puzzles/pictureshot_1/images/flasheffect";
constexpr const char* kHintScript1 = "assets/puzzles/pictureshot_1/fx/hintparticle.lua";
constexpr const char* kHintScript3 = "assets/puzzles/pictureshot_3/fx/hintparticle.lua";
constexpr int kTargetKind = 0;
constexpr int kCameraKind = 1;
constexpr int kDecoyKind = 2;
constexpr int kBackgroundKind = 3;
constexpr int kStateMs = 2000;
constexpr float kUnusedField = 120;

// Low bound first, as the camera and the display point are clamped.
float Clamp(float v, float lo, float hi) {
  // Also defined when lo is above hi, as for a picture wider than the window, where std::clamp is
  // not: a value under lo gives lo, any other gives hi.
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

bool Cheats() {
  TSettings* settings = TSettings::Get();
  return settings && settings->CheatsEnabled();
}

// The test for a filled slot. A missed photo shows its picture too while it burns and flies away,
// so the animation has to be asked as well.
bool IsGoodPhoto(const TPhoto& photo) {
  return photo.IsPictureShown() && photo.GetAnimation() != TPhoto::kBurn && photo.GetAnimation() != TPhoto::kFlyAway;
}

TVec2 SlotFromTable(const TVec2 (&table)[5], int k) { return k >= 0 && k < 5 ? table[k] : TVec2(0, 0); }

}  // namespace

// ---- Peeking figures ---------------------------------------------------------------------------

TPeekingFigure::TPath TPeekingFigure::PathOf(int32_t state) const {
  auto it = mPaths.find(state);
  return it == mPaths.end() ? TPath() : it->second;
}

void TPeekingFigure::Draw(float x, float y, float alpha, float scale, float rotation, int flags) {
  if (mState != 0) TGameElement::Draw(x, y, alpha, scale, rotation, flags);
}

void TPeekingFigure::Draw() { Draw(mX, mY, 1.0f, 1.0f, 0.0f, 0); }

void TPeekingFigure::DrawIfActive() {
  if (mState != 0) Draw();
}

// Places the figure, then adds the time, so a new state is first seen at its start point. The step
// that ends the run still returns true and the next one false; the puzzle counts idle time only on
// false.
bool TPeekingFigure::Update(int32_t ms) {
  if (mState == 0) return false;
  TPath path = PathOf(mState);
  // A negative duration turned unsigned would become a huge one, and the run would hardly ever
  // end.
  uint32_t duration = path.duration > 0 ? static_cast<uint32_t>(path.duration) : 0;
  if (mElapsed > duration) mElapsed = duration;
  TVec2 at = PeekPosition(path.from, path.to, static_cast<int32_t>(mElapsed), path.duration);
  SetPosition(at.x, at.y);
  if (mElapsed >= duration) {
    mElapsed = 0;
    mState = 0;
  }
  mElapsed += static_cast<uint32_t>(ms);
  return true;
}

std::shared_ptr<TBride> TBride::Create(int kind, float x, float y, const TString& image) {
  return std::make_shared<TBride>(kind, x, y, image);
}

// Each peek is stored twice: mPaths moves the figure in Update, mStates serves the shot window,
// the picture and the hint. A changed row must reach both, or the hint would point away from the
// figure. The five rows become states 1 to 5, as 0 means hidden.
TBride::TBride(int kind, float x, float y, const TString& image) : TPeekingFigure(kind, x, y, image) {
  struct Row {
    TVec2 from, to;
    float hitMin;
  };
  // Start point, peak and the progress after which a shot counts: 0.25 of 2000 ms opens the first
  // peek after 500 ms, 0.3 the others after 600 ms.
  static const Row kRows[5] = {{{225, 228}, {205, 158}, 0.25f},
                               {{376, 250}, {376, 174}, 0.3f},
                               {{592, 290}, {632, 240}, 0.3f},
                               {{491, 150}, {481, 80}, 0.3f},
                               {{522, 334}, {522, 264}, 0.3f}};
  for (int i = 0; i < 5; ++i) {
    TPhotoStateInfo state;
    state.duration = kStateMs;
    state.from = kRows[i].from;
    state.to = kRows[i].to;
    state.hitMin = kRows[i].hitMin;
    state.hitMax = 1.0f;
    mStates[i + 1] = state;
    mPaths[i + 1] = TPath{kStateMs, kRows[i].from, kRows[i].to};
  }
}

// Has to run before SetState, which takes its picture from the states filled here.
void TBride::Load() {
  TGameElement::Load();
  for (auto& [n, state] : mStates)
    state.image = TTexture::Get(TString::Format("puzzles/pictureshot_1/images/bride%d", n), 0);
}

void TBride::SetState(int32_t state) {
  mElapsed = 0;
  mState = state;
  if (state != 0) mTexture = GetStateInfo(state).image;
}

TPhotoStateInfo TBride::GetStateInfo(int32_t state) const {
  auto it = mStates.find(state);
  return it == mStates.end() ? TPhotoStateInfo() : it->second;
}

// An unknown state needs no check of its own: its run of no length gives progress 1, which is
// above its hitMax of 0.
bool TBride::InShotWindow() const {
  if (mState == 0) return false;
  TPhotoStateInfo info = GetStateInfo(mState);
  float progress = PeekProgress(static_cast<int32_t>(mElapsed), info.duration);
  return info.hitMin < progress && progress <= info.hitMax;
}

bool TBride::CanBeShot(const TPoint& p) { return InShotWindow() && TextureHitAt(mTexture, TVec2(mX, mY), p); }

std::shared_ptr<TPhotoPuzzleDistractor> TPhotoPuzzleDistractor::Create(int kind, float x, float y,
                                                                       const TString& image) {
  return std::make_shared<TPhotoPuzzleDistractor>(kind, x, y, image);
}

TPhotoPuzzleDistractor::TPhotoPuzzleDistractor(int kind, float x, float y, const TString& image)
    : TPeekingFigure(kind, x, y, image) {
  static const TPath kRows[5] = {{kStateMs, {216, 238}, {205, 184}},
                                 {kStateMs, {386, 266}, {386, 192}},
                                 {kStateMs, {522, 346}, {522, 276}},
                                 {kStateMs, {608, 274}, {608, 204}},
                                 {kStateMs, {487, 158}, {487, 98}}};
  for (int i = 0; i < 5; ++i) mPaths[i + 1] = kRows[i];
}

void TPhotoPuzzleDistractor::Load() {
  TGameElement::Load();
  mImages[0] = TTexture::Get("puzzles/pictureshot_1/images/fake1", 0);
  mImages[1] = TTexture::Get("puzzles/pictureshot_1/images/fake2", 0);
}

void TPhotoPuzzleDistractor::SetState(int32_t state) {
  mElapsed = 0;
  mState = state;
  if (state != 0) mTexture = mImages[static_cast<int32_t>(PlatformRandom() & 1)];
}

// ---- The shared core ---------------------------------------------------------------------------

TPhotoShotCore::TPhotoShotCore() {
  mShootOkSound = TSound::Get("audio/sfx/efx_puzzle_shoot_ok", false, 1000);
  mShootMissSound = TSound::Get("audio/sfx/efx_puzzle_shoot_miss", false, 1000);
}

TPhotoShotCore::~TPhotoShotCore() {
  mElements.clear();
  mPhotos.clear();
  mHintEffect.reset();
}

TVec2 TPhotoShotCore::GetPhotoSlotPosition(int k) const {
  static const TVec2 kSlots[5] = {{67, 175}, {75, 220}, {83, 265}, {75, 310}, {67, 355}};
  return SlotFromTable(kSlots, k);
}

// Where the photos line up at the end: x goes from 109 for slot 0 to 921 for slot 4, and odd slots
// hang 10 lower.
TVec2 TPhotoShotCore::RowPoint(int k) { return TVec2(109.0f + 203.0f * static_cast<float>(k), k % 2 ? 387.0f : 377.0f); }

// NextTargetDelay is virtual, so this belongs in InitPuzzle: called from the base constructor it
// would not reach the variant's own version.
void TPhotoShotCore::ResetTimers() {
  mTargetIdle = 0;
  mTargetDelay = NextTargetDelay();
  mDecoyIdle = 0;
  mDecoyDelay = RandomRange(2500, 5000);
  mVictorySequence = false;
  mPhotoPhase = false;
  mPhaseElapsed = 0;
  mFlashElapsed = 0;
  mForcedState = -1;
}

// Slot positions come from the virtual GetPhotoSlotPosition, so a variant moves its column of
// photos by overriding that alone. The figures aren't added to mElements here; they join it when
// they first peek.
void TPhotoShotCore::SetupScene(const TString& background, const TString& mask, const TVec2& maskAt,
                                const TString& hintScript) {
  // The window may not be sized yet when it builds its scene: the play area's size then.
  float w = static_cast<float>(Width() > 0 ? Width() : kPlayAreaWidth);
  float h = static_cast<float>(Height() > 0 ? Height() : kPlayAreaHeight);
  mCamera = CreateGameElement(kCameraKind, w / 2, h / 2, kCameraImage);
  mCamera->Load();
  mViewfinderTexture = TTexture::Create(kViewfinderW, kViewfinderH, true);
  for (int k = 0; k < 5; ++k) {
    TVec2 slot = GetPhotoSlotPosition(k);
    std::shared_ptr<TPhoto> photo = TPhoto::Create(k, slot.x, slot.y, kPhotoFrameImage, RowPoint(k));
    mPhotos[k] = photo;
    photo->Load();
    photo->SetShowPicture(false);
  }
  mBackground = CreateGameElement(kBackgroundKind, 512, 384, background);
  mBackground->Load();
  mMaskImage = mask;
  mMask = TSprite::Create(0, TTexture::Get(mask, 0));
  mMask->mSpec = TDrawSpec(maskAt, 1.0f, 1.0f, 0);
  mFlashTexture = TTexture::Get(kFlashImage, 0);
  mHintEffect = TFxSprite::Create(0, hintScript, nullptr);
}

void TPhotoShotCore::RemoveElementOfKind(int kind) {
  auto it = std::find_if(mElements.begin(), mElements.end(), [kind](const auto& e) { return e->GetId() == kind; });
  if (it != mElements.end()) mElements.erase(it);
}

// When no element of that kind is listed, find_if gives the end and the element is appended.
// Elements are drawn in list order, so a decoy put before the target lies behind it.
void TPhotoShotCore::InsertBeforeKind(const std::shared_ptr<TGameElement>& element, int kind) {
  auto it = std::find_if(mElements.begin(), mElements.end(), [kind](const auto& e) { return e->GetId() == kind; });
  mElements.insert(it, element);
}

// Follows the flag and not the name: true shows the element, false hides it.
void TPhotoShotCore::HideElement(const std::shared_ptr<TGameElement>& element, bool visible) {
  if (!element) return;
  element->SetVisible(visible);
  element->SetHitWhenHidden(false);
}

// The alpha threshold is 255 here, against 0 in TextureHitAt, so see-through pixels of the mask
// don't count as covering a figure.
bool TPhotoShotCore::MaskCovers(const TPoint& p) const {
  return mMask && mMask->HitTest(p.x, p.y, IdentitySpec(), 255, -1);
}

bool TPhotoShotCore::OnMouseMove(const TPoint& p) {
  if (IsVictory() || IsUILocked() || !mCamera) return true;
  const std::shared_ptr<TTexture>& texture = mCamera->GetTexture();
  float w = texture ? static_cast<float>(texture->GetWidth()) : 0.0f;
  float h = texture ? static_cast<float>(texture->GetHeight()) : 0.0f;
  // Keeps the whole camera picture inside the window: one 200 wide in a window of 1024 has its
  // centre held between 100 and 924. The photo phase isn't tested above, so the hidden camera
  // still follows the mouse and comes back under it.
  float x = Clamp(static_cast<float>(p.x), w / 2, static_cast<float>(Width()) - w / 2);
  float y = Clamp(static_cast<float>(p.y), h / 2, static_cast<float>(Height()) - h / 2);
  mCamera->SetPosition(x, y);
  return true;
}

bool TPhotoShotCore::OnMouseDown(const TPoint& p) {
  (void)p;
  return true;
}

bool TPhotoShotCore::OnMouseUp(const TPoint& p) {
  if (IsVictory() || IsUILocked() || mPhotoPhase || !IsInPlayArea(p)) return true;
  TakePhoto(p);
  return true;
}

// Slots fill from 4 down to 0, and the scan stops at the first one without a good photo: with 4
// and 3 good, n drops from 4 to 2 and slot 2 is next. A missed photo isn't good, so its slot is
// used again. With all five good n would be -1, and is held at 0.
int TPhotoShotCore::NextPhotoSlot() const {
  int n = 4;
  for (int k = 4; k >= 0; --k) {
    auto it = mPhotos.find(k);
    if (it == mPhotos.end() || !IsGoodPhoto(*it->second)) break;
    --n;
  }
  return std::max(n, 0);
}

// The scene is captured before ShootAt, because a hit can take the figure out of the scene and the
// photo would then lack it. The phase starts even when no slot is found, so that EndPhotoPhase
// still runs after the camera is hidden.
void TPhotoShotCore::TakePhoto(const TPoint& p) {
  BeforeShot();
  CaptureViewfinder();
  HideElement(mCamera, false);
  mPhotoPhase = true;
  auto found = mPhotos.find(NextPhotoSlot());
  if (found == mPhotos.end()) return;
  TPhoto& photo = *found->second;
  if (mViewfinderTexture && photo.GetPictureTexture())
    mViewfinderTexture->CopyRect(kPictureX, kPictureY, nullptr, photo.GetPictureTexture().get());
  // Reads the photo's own texture, so it has to follow the copy above.
  photo.SavePicture();
  photo.SetShowPicture(true);

  const std::shared_ptr<TTexture>& frame = photo.GetTexture();
  float fw = frame ? static_cast<float>(frame->GetWidth()) : 0.0f;
  float fh = frame ? static_cast<float>(frame->GetHeight()) : 0.0f;
  // The left limit keeps a whole frame width free on that side: a frame 200 wide in a window of
  // 1024 has its centre between 300 and 924, so its left edge is at 200 or more.
  TVec2 d(Clamp(static_cast<float>(p.x), 3 * fw / 2, static_cast<float>(Width()) - fw / 2),
          Clamp(static_cast<float>(p.y), fh / 2, static_cast<float>(Height()) - fh / 2));

  bool good = ShootAt(p);
  LogPlay(TString::Format("photo at %d %d %s", p.x, p.y, good ? "good" : "missed"));
  if (good) {
    photo.StartAnimation(TPhoto::kShow, d);
    if (mShootOkSound) mShootOkSound->Play(false);
    return;
  }
  photo.StartAnimation(TPhoto::kBurn, d);
  if (TWindow* miss = FindChild("misstext", -1)) {
    miss->SetPosition(static_cast<int>(d.x) - miss->Width() / 2, static_cast<int>(d.y) - miss->Height() / 2);
    RunWindowSystemText("EnableWindow('misstext', true)");
  }
  if (mShootMissSound) mShootMissSound->Play(false);
}

void TPhotoShotCore::CaptureViewfinder() {
  // Taken from an input handler, outside any frame: each pass opens and closes its own target.
  TRenderer* renderer = TRenderer::Instance();
  for (int mode : {1, 4}) {
    if (!renderer->BeginRenderTarget(mViewfinderTexture, mode)) continue;
    RenderViewfinderScene();
    renderer->EndRenderTarget();
  }
}

// Draws the scene shifted by o so that the point under the camera falls on the middle of the
// texture. With a texture 300 wide and the camera at x 500, o.x is 150 - 500 = -350, and a figure
// at 520 lands at 170. The point is clamped first so that the picture doesn't reach past the
// window's edge. The camera, the photos and the hint effect are left out.
void TPhotoShotCore::RenderViewfinderScene() {
  int rw = mViewfinderTexture ? mViewfinderTexture->GetWidth() : kViewfinderW;
  int rh = mViewfinderTexture ? mViewfinderTexture->GetHeight() : kViewfinderH;
  float cx = mCamera ? mCamera->GetX() : 0.0f, cy = mCamera ? mCamera->GetY() : 0.0f;
  TVec2 c(Clamp(cx, static_cast<float>(rw) / 2, static_cast<float>(Width()) - static_cast<float>(rw) / 2),
          Clamp(cy, static_cast<float>(rh) / 2, static_cast<float>(Height()) - static_cast<float>(rh) / 2));
  TVec2 o(static_cast<float>(rw / 2) - c.x, static_cast<float>(rh / 2) - c.y);
  TRenderer* renderer = TRenderer::Instance();
  T2dDrawScope scope;
  if (!scope.IsActive()) return;
  renderer->FillRect(TRect(0, 0, rw, rh), TColor(1, 1, 1, 1), nullptr);
  if (mBackground) mBackground->Draw(mBackground->GetX() + o.x, mBackground->GetY() + o.y, 1.0f, 1.0f, 0.0f, 0);
  for (const auto& element : mElements) element->Draw(element->GetX() + o.x, element->GetY() + o.y, 1.0f, 1.0f, 0.0f, 0);
  RenderFigures(o);
  if (std::shared_ptr<TTexture> mask = TTexture::Get(mMaskImage, 0)) {
    TVec2 at = mMask ? TVec2(mMask->mSpec.mTransform.m[2][0], mMask->mSpec.mTransform.m[2][1]) : TVec2();
    mask->DrawAt(at.x + o.x, at.y + o.y, 1.0f, 1.0f, 0.0f, 0);
  }
}

// The order of the calls is the depth: the figures lie under the mask, the photos and the camera
// above it, and the flash over all of them.
void TPhotoShotCore::Draw() {
  T2dDrawScope scope;
  if (!scope.IsActive()) return;
  TRenderer* renderer = TRenderer::Instance();
  renderer->FillRect(TRect(0, 0, 1024, 768), TColor(1, 1, 1, 1), nullptr);
  if (mBackground) mBackground->Draw();
  for (const auto& element : mElements) element->Draw();
  DrawFigures();
  if (mMask) mMask->Draw(IdentitySpec(), -1);
  DrawOverScene();
  for (const auto& [k, photo] : mPhotos) photo->DrawPhoto();
  if (mCamera) mCamera->Draw();
  DrawEffect(mHintEffect);
  // UpdatePuzzle can carry mFlashElapsed past kFlashMs for one step; this test drops that frame,
  // in which the cosine would be negative. Until then alpha falls from 1 to 0, with about 0.71 at
  // half time.
  if (mPhotoPhase && mFlashElapsed <= kFlashMs && mFlashTexture) {
    renderer->SetBlendMode(2);
    float alpha = std::cos(static_cast<float>(mFlashElapsed) / static_cast<float>(kFlashMs) * std::numbers::pi_v<float> / 2);
    mFlashTexture->DrawAt(static_cast<float>(Width()) / 2, static_cast<float>(Height()) / 2, alpha, 1.0f, 0.0f, 0);
    renderer->SetBlendMode(0);
  }
}

bool TPhotoShotCore::UpdatePuzzle(int elapsed) {
  // A negative step becomes 0; cast to unsigned as it is, it would throw the timers far ahead.
  uint32_t ms = static_cast<uint32_t>(std::max(elapsed, 0));
  for (const auto& [k, photo] : mPhotos) photo->Update(static_cast<int32_t>(ms));
  UpdateFigures(static_cast<int>(ms));
  mPlayMs += ms;
  if (GetGlobalBool("puzzlelog") && !mVictorySequence) LogShotWindows();
  if (mPhotoPhase) {
    mFlashElapsed = mFlashElapsed < kFlashMs ? mFlashElapsed + ms : kFlashMs;
    if (mPhaseElapsed <= kPhaseMs)
      mPhaseElapsed += ms;
    else
      EndPhotoPhase();
  } else if (mVictorySequence) {
    SpreadPhotos(ms);
  }
  return true;
}

// Closes a shot and decides whether the game is won. While a slot still lacks a good photo, the
// camera and the figures come back. Otherwise the lock makes OnMouseUp ignore clicks while the
// victory task waits, and mVictorySequence lets UpdatePuzzle go on to SpreadPhotos.
void TPhotoShotCore::EndPhotoPhase() {
  mPhotoPhase = false;
  mPhaseElapsed = 0;
  mFlashElapsed = 0;
  RunWindowSystemText("EnableWindow('misstext', false)");
  bool allGood = std::all_of(mPhotos.begin(), mPhotos.end(), [](const auto& kv) { return IsGoodPhoto(*kv.second); });
  LogPlay(allGood ? "five good photos" : "camera back");
  HideElement(mCamera, !allGood);
  SetFiguresVisible(!allGood);
  if (!allGood) return;
  PlayOkSound(false);
  StartDelayedTask("victory", kVictoryDelayMs, false);
  SetPuzzleUIlock(true);
  mSpreadElapsed = 0;
  mVictorySequence = true;
}

// Starts the photos one after another from slot 4: its limit is 0, that of slot 3 is
// kSpreadStepMs, that of slot 0 four times as much. Photos already in kPop are passed over, or
// they would start again at each update. The target (0, 0) has no effect, since kPop moves from
// the slot to the row point.
void TPhotoShotCore::SpreadPhotos(uint32_t ms) {
  for (int k = 4; k >= 0; --k) {
    auto it = mPhotos.find(k);
    if (it == mPhotos.end() || it->second->GetAnimation() == TPhoto::kPop) continue;
    if (mSpreadElapsed > static_cast<uint32_t>(4 - k) * kSpreadStepMs) it->second->StartAnimation(TPhoto::kPop, TVec2(0, 0));
  }
  mSpreadElapsed += ms;
}

void TPhotoShotCore::LogPlay(const TString& text) {
  if (!GetGlobalBool("puzzlelog")) return;
  // Numbered across the program's run, so a reader tells this puzzle's lines from an earlier one's.
  static uint32_t number = 0;
  Log("%s #%u: %s (%u ms)", GetClassName().CStr(), ++number, text.CStr(), mPlayMs);
}

// Logs changes only: mOpenSubjects holds the names whose window was open at the last call. The
// bride's and the target's names carry their state, so bride2 and a later bride4 are two subjects.
void TPhotoShotCore::LogShotWindows() {
  std::vector<TSubject> subjects;
  ListSubjects(subjects);
  for (const TSubject& subject : subjects) {
    auto logged = std::find(mOpenSubjects.begin(), mOpenSubjects.end(), subject.name);
    bool wasOpen = logged != mOpenSubjects.end();
    if (subject.open && !wasOpen) {
      mOpenSubjects.push_back(subject.name);
      LogPlay(TString::Format("%s in its shot window at %d %d", subject.name.CStr(), static_cast<int>(subject.at.x),
                              static_cast<int>(subject.at.y)));
    } else if (!subject.open && wasOpen) {
      mOpenSubjects.erase(logged);
      LogPlay(subject.name + " out of its shot window");
    }
  }
  // A subject gone from the list (a model photographed) has left its window too.
  for (auto it = mOpenSubjects.begin(); it != mOpenSubjects.end();) {
    bool listed = std::any_of(subjects.begin(), subjects.end(), [&](const TSubject& s) { return s.name == *it; });
    if (listed) {
      ++it;
      continue;
    }
    LogPlay(*it + " out of its shot window");
    it = mOpenSubjects.erase(it);
  }
}

// A good photo's picture was rendered at the moment of the shot and has no image file to load
// again, so it is refilled from the pixels SavePicture kept.
void TPhotoShotCore::OnRestoreAssets() {
  for (int k = 4; k >= 0; --k) {
    auto it = mPhotos.find(k);
    if (it != mPhotos.end() && IsGoodPhoto(*it->second)) it->second->RestorePicture();
  }
}

// With cheats on, keys 1 to 5 fix the next peek, and F fills the next slot with whatever the
// viewfinder texture last held. F doesn't ask ShootAt; because it starts kShow, the photo counts
// as good.
bool TPhotoShotCore::OnKeyDown(uint8_t key, int flags) {
  (void)TPuzzle::OnKeyDown(key, flags);
  if (!Cheats()) return true;
  if (key >= '1' && key <= '5') {
    mForcedState = key - '0';
  } else if (key == 'F') {
    mPhotoPhase = true;
    HideElement(mCamera, false);
    auto found = mPhotos.find(NextPhotoSlot());
    if (found != mPhotos.end()) {
      TPhoto& photo = *found->second;
      if (mViewfinderTexture && photo.GetPictureTexture())
        mViewfinderTexture->CopyRect(kPictureX, kPictureY, nullptr, photo.GetPictureTexture().get());
      photo.SavePicture();
      photo.SetShowPicture(true);
      photo.StartAnimation(TPhoto::kShow, TVec2(0, 0));
    }
  }
  return true;
}

// ---- TPictureShot_1: the peeking bride ---------------------------------------------------------

uint32_t TPictureShot_1::NextTargetDelay() { return RandomRange(5000, 7500); }

void TPictureShot_1::InitPuzzle(TWindowStyle& style) {
  (void)style;
  ResetTimers();
}

// UpdateFigures, ShootAt and DoHint use the figures without a null check, so this has to run
// before them. Neither figure is in mElements yet; StartBride and StartDistractor put them there.
void TPictureShot_1::SetupPuzzle() {
  mBride = TBride::Create(kTargetKind, 332, 335, "puzzles/pictureshot_1/images/bride5");
  mBride->Load();
  mBride->SetVisible(true);
  mDistractor = TPhotoPuzzleDistractor::Create(kDecoyKind, 50, 50, "puzzles/pictureshot_1/images/fake1");
  mDistractor->Load();
  SetupScene("puzzles/pictureshot_1/images/background", "puzzles/pictureshot_1/images/mask", TVec2(410, 270),
             kHintScript1);
}

// Idle time grows only while a figure is hidden, so each delay runs from the end of the last peek.
// A start comes before Update in the same step, which moves the figure to its new start point
// before it is drawn. In the photo phase the bride doesn't start but her idle time goes on, so she
// may appear as soon as the phase ends.
void TPictureShot_1::UpdateFigures(int ms) {
  if (!mPhotoPhase && mTargetIdle > mTargetDelay) {
    StartBride();
    mTargetIdle = 0;
    mTargetDelay = NextTargetDelay();
  }
  if (mDecoyIdle > mDecoyDelay) {
    StartDistractor();
    mDecoyIdle = 0;
    mDecoyDelay = RandomRange(2500, 5000);
  }
  if (!mBride->Update(ms)) mTargetIdle += static_cast<uint32_t>(ms);
  if (!mDistractor->Update(ms)) mDecoyIdle += static_cast<uint32_t>(ms);
}

// The old entry is removed first, or the bride would be listed and drawn twice. A forced peek,
// from the hint or a cheat key, is used once and then cleared. Appending her puts her in front of
// the distractor.
void TPictureShot_1::StartBride() {
  RemoveElementOfKind(kTargetKind);
  int32_t peek = 0;
  if (mForcedState >= 0) {
    peek = mForcedState;
    mForcedState = -1;
  } else {
    // Relies on RandomRange leaving out its upper bound, as the states are 1 to 5.
    peek = static_cast<int32_t>(RandomRange(1, 6));
  }
  mBride->SetState(peek);
  mElements.push_back(mBride);
}

void TPictureShot_1::StartDistractor() {
  RemoveElementOfKind(kDecoyKind);
  mDistractor->SetState(static_cast<int32_t>(RandomRange(1, 6)));
  InsertBeforeKind(mDistractor, kTargetKind);
}

void TPictureShot_1::ListSubjects(std::vector<TSubject>& out) const {
  if (mBride && mBride->GetState() != 0)
    out.push_back({TString::Format("bride%d", mBride->GetState()), mBride->InShotWindow(),
                   TVec2(mBride->GetX(), mBride->GetY())});
}

// The bride's own test takes in her whole box, so the mask is asked whether scenery lies over the
// point.
bool TPictureShot_1::ShootAt(const TPoint& p) { return mBride->CanBeShot(p) && !MaskCovers(p); }

void TPictureShot_1::SetFiguresVisible(bool visible) {
  HideElement(mBride, visible);
  HideElement(mDistractor, visible);
}

// Chooses the next peek now and shows the effect at its peak, so state 2 marks (376, 174). The
// bride comes out there at her next start; the delay until then isn't shortened.
void TPictureShot_1::DoHint() {
  mForcedState = static_cast<int32_t>(RandomRange(1, 6));
  RestartEffectAt(mHintEffect, mBride->GetStateInfo(mForcedState).to);
}

// ---- TPictureShot_2: models and fakes ----------------------------------------------------------

TPictureShot_2::TPictureShot_2() {
  // The elapsed time begins above the delay, so the first update already tries a launch. TryStart
  // still refuses until a sprite has rested long enough, which takes more than 2000 ms even for
  // model5, the soonest.
  mLaunchDelay = 0;
  mLaunchElapsed = static_cast<int32_t>(RandomRange(2000, 4000));
}

uint32_t TPictureShot_2::NextTargetDelay() { return RandomRange(2000, 3000); }

void TPictureShot_2::InitPuzzle(TWindowStyle& style) {
  (void)style;
  ResetTimers();
}

// A sprite goes into mSprites, which moves and draws it, and into either mModels or mFakes, from
// which launches are picked. It stays hidden until StartMove.
void TPictureShot_2::AddPhotoSprite(const TString& name, const TString& image, const TVec2& home, const TVec2& peak,
                                    int32_t pathMs, int32_t restMs, bool fake, const char* const* tags, int tagCount,
                                    float hitMin, float hitMax) {
  std::shared_ptr<TPhotoSprite> sprite = TPhotoSprite::Create(name, image, home, peak, pathMs, restMs, fake);
  sprite->SetHitWindow(hitMin, hitMax);
  sprite->GetSprite()->SetVisible(false);
  for (int i = 0; i < tagCount; ++i) sprite->AddTag(tags[i]);
  mSprites.push_back(sprite);
  (fake ? mFakes : mModels).push_back(sprite);
}

void TPictureShot_2::SetupPuzzle() {
  struct Row {
    const char* name;
    const char* image;
    TVec2 home, peak;
    int32_t path, rest;
    bool fake;
    const char* tags[2];
    int tagCount;
    float hitMin;
  };
  // The tags name the sprites whose movement keeps this one from starting. dummy1 and model1 hide
  // in nearly the same place, and dummy1 and dummy3 have the same picture, so in both pairs each
  // names the other.
  static const Row kRows[10] = {
      {"model1", "model1", {420, 261}, {420, 121}, 2000, 4000, false, {"dummy1"}, 1, 0.25f},
      {"model2", "model2", {684, 217}, {589, 217}, 2000, 4000, false, {"dummy2"}, 1, 0.3f},
      {"model3", "model3", {282, 254}, {282, 114}, 2000, 3000, false, {"dummy3"}, 1, 0.3f},
      {"model4", "model4", {783, 124}, {832, 124}, 2500, 3000, false, {"dummy4"}, 1, 0.3f},
      {"model5", "model5", {898, 597}, {948, 457}, 2000, 2000, false, {"dummy5"}, 1, 0.3f},
      {"dummy1", "fake1", {412, 258}, {412, 118}, 2000, 3000, true, {"model1", "dummy3"}, 2, 0.3f},
      {"dummy2", "fake2", {680, 206}, {600, 206}, 2000, 3000, true, {"model2"}, 1, 0.3f},
      {"dummy3", "fake1", {276, 258}, {276, 118}, 2000, 4000, true, {"model3", "dummy1"}, 2, 0.3f},
      {"dummy4", "fake4", {778, 117}, {838, 117}, 2000, 3000, true, {"model4"}, 1, 0.3f},
      {"dummy5", "fake5", {890, 613}, {940, 483}, 2000, 3000, true, {"model5"}, 1, 0.3f},
  };
  for (const Row& r : kRows)
    AddPhotoSprite(r.name, TString::Format("puzzles/pictureshot_2/images/%s", r.image), r.home, r.peak, r.path, r.rest,
                   r.fake, r.tags, r.tagCount, r.hitMin, 1.0f);
  SetupScene("puzzles/pictureshot_2/images/background", "puzzles/pictureshot_2/images/mask", TVec2(613, 362.5f),
             kHintScript1);
}

// A photographed model is gone from mSprites and gives null, so a tag that names it no longer
// holds anything back.
std::shared_ptr<TPhotoSprite> TPictureShot_2::FindSpriteByName(const TString& name) const {
  for (const auto& sprite : mSprites)
    if (sprite->GetName() == name) return sprite;
  return nullptr;
}

// Only judges; the caller starts the sprite. One without tags is refused, so a new row in the
// table needs at least one tag.
bool TPictureShot_2::TryStart(const std::shared_ptr<TPhotoSprite>& sprite) const {
  const std::list<TString>* tags = sprite->GetTags();
  if (!tags) return false;
  for (const TString& tag : *tags) {
    std::shared_ptr<TPhotoSprite> other = FindSpriteByName(tag);
    if (other && other->IsMoving()) return false;
  }
  return !sprite->IsMoving() && !sprite->IsShot() && sprite->GetIdleTime() > sprite->GetRestTime();
}

// A model queued by the hint goes first, and nothing else is launched until it has rested and
// started; its tags aren't asked. Otherwise a model is tried with a chance of one half, and when
// none is tried or the one picked can't start, a random fake gets its turn. A call may therefore
// start nothing.
void TPictureShot_2::LaunchNextSprite() {
  if (mVictorySequence) return;
  auto queued = std::find_if(mModels.begin(), mModels.end(), [](const auto& m) { return m->IsHintQueued(); });
  if (queued != mModels.end()) {
    const std::shared_ptr<TPhotoSprite>& model = *queued;
    if (!model->IsMoving() && model->GetIdleTime() > model->GetRestTime()) {
      model->SetHintQueued(false);
      model->StartMove();
    }
    return;
  }
  if (!mModels.empty() && (PlatformRandom() & 1) != 0) {
    auto it = std::next(mModels.begin(), static_cast<long>(RandomRange(0, static_cast<uint32_t>(mModels.size()))));
    if (TryStart(*it)) {
      (*it)->StartMove();
      return;
    }
  }
  if (!mFakes.empty()) {
    auto it = std::next(mFakes.begin(), static_cast<long>(RandomRange(0, static_cast<uint32_t>(mFakes.size()))));
    if (TryStart(*it)) (*it)->StartMove();
  }
}

// Draws again until it finds a state not yet photographed: with 1 and 4 taken, 2, 3 or 5 comes
// back. The result is -1 when input is closed or all five are taken; without the check that a
// state is left, the loop would not end by itself.
int32_t TPictureShot_2::PickTargetState() {
  auto blocked = [this] { return IsVictory() || IsUILocked() || mPhotoPhase; };
  if (blocked()) return -1;
  auto taken = [this](int32_t n) {
    return std::find(mPhotographedStates.begin(), mPhotographedStates.end(), n) != mPhotographedStates.end();
  };
  // Every state photographed: none is left to draw.
  bool anyLeft = false;
  for (int32_t n = 1; n <= 5; ++n) anyLeft = anyLeft || !taken(n);
  if (!anyLeft) return -1;
  for (;;) {
    int32_t n = static_cast<int32_t>(RandomRange(1, 6));
    if (!taken(n)) return n;
    if (blocked()) return -1;
  }
}

// When no state could be chosen the element is listed again just as it is, and in state 0 it draws
// nothing. Removing it first keeps it from being listed twice.
void TPictureShot_2::StartTargetElement() {
  if (mVictorySequence) return;
  RemoveElementOfKind(kTargetKind);
  int32_t state = 0;
  if (mForcedState >= 0) {
    state = mForcedState;
    mForcedState = -1;
  } else {
    state = PickTargetState();
  }
  if (!mTargetElement) return;
  if (state > 0) mTargetElement->SetState(state);
  mElements.push_back(mTargetElement);
}

void TPictureShot_2::StartDecoyElement() {
  if (mVictorySequence) return;
  RemoveElementOfKind(kDecoyKind);
  if (!mDecoyElement) return;
  mDecoyElement->SetState(static_cast<int32_t>(RandomRange(1, 6)));
  InsertBeforeKind(mDecoyElement, kTargetKind);
}

// With sprites, either timer can set off a round, and the round restarts both; without them only
// the target's idle time counts. The photo phase halts new rounds and the launch timer, but not
// the decoy or the figures already out.
void TPictureShot_2::UpdateFigures(int ms) {
  if (!mPhotoPhase) {
    if (mTargetIdle > mTargetDelay || (!mSprites.empty() && mLaunchElapsed > mLaunchDelay)) {
      StartTargetElement();
      mTargetIdle = 0;
      mTargetDelay = NextTargetDelay();
      if (!mSprites.empty()) {
        mLaunchElapsed = 0;
        mLaunchDelay = static_cast<int32_t>(RandomRange(500, 1000));
        LaunchNextSprite();
      }
    }
    if (!mSprites.empty()) mLaunchElapsed += ms;
  }
  if (mDecoyElement && mDecoyIdle > mDecoyDelay) {
    StartDecoyElement();
    mDecoyIdle = 0;
    mDecoyDelay = RandomRange(2500, 5000);
  }
  if (!(mTargetElement && mTargetElement->Update(ms))) mTargetIdle += static_cast<uint32_t>(ms);
  if (!(mDecoyElement && mDecoyElement->Update(ms))) mDecoyIdle += static_cast<uint32_t>(ms);
  for (const auto& sprite : mSprites) sprite->Update(ms);
}

// Moving models are asked in list order and the first hit wins; failing that, the target element
// is asked. The pointer in caught is a copy, which keeps the sprite alive while both lists drop
// it, and the lists are changed only after the loop over them has ended.
bool TPictureShot_2::ShootAt(const TPoint& p) {
  std::shared_ptr<TPhotoSprite> caught;
  for (const auto& sprite : mSprites) {
    if (!sprite->IsFake() && sprite->IsMoving() && !sprite->IsShot() && sprite->CanBeShot(p)) {
      caught = sprite;
      break;
    }
  }
  bool hit = caught || (mTargetElement && mTargetElement->CanBeShot(p) && !MaskCovers(p));
  if (!hit) return false;
  if (mTargetElement) mPhotographedStates.push_back(mTargetElement->GetState());
  if (caught) {
    caught->SetShot(true);
    mSprites.remove(caught);
    mModels.remove(caught);
  }
  return true;
}

void TPictureShot_2::ListSubjects(std::vector<TSubject>& out) const {
  for (const auto& model : mModels) out.push_back({model->GetName(), model->InShotWindow(), model->GetPosition()});
  if (mTargetElement && mTargetElement->GetState() != 0)
    out.push_back({TString::Format("target%d", mTargetElement->GetState()), mTargetElement->InShotWindow(),
                   TVec2(mTargetElement->GetX(), mTargetElement->GetY())});
}

void TPictureShot_2::SetFiguresVisible(bool visible) {
  HideElement(mTargetElement, visible);
  HideElement(mDecoyElement, visible);
}

void TPictureShot_2::DrawFigures() {
  for (const auto& sprite : mSprites) sprite->Draw();
}

void TPictureShot_2::RenderFigures(const TVec2& o) {
  for (const auto& sprite : mSprites) {
    std::shared_ptr<TTexture> texture = sprite->GetSprite()->GetTexture();
    TVec2 at = sprite->GetPosition();
    if (texture) texture->DrawAt(at.x + o.x, at.y + o.y, 1.0f, 1.0f, 0.0f, 0);
  }
}

// Takes the pictures from the states of mTargetElement, which must be stored first; without
// pictures the card isn't drawn at all. States that share a texture give one picture.
void TPictureShot_2::ShowWanted(std::initializer_list<int32_t> states, const TRect& card) {
  mWanted.clear();
  for (int32_t state : states) {
    std::shared_ptr<TTexture> picture = mTargetElement ? mTargetElement->GetStateInfo(state).image : nullptr;
    if (picture && std::find(mWanted.begin(), mWanted.end(), picture) == mWanted.end()) mWanted.push_back(picture);
  }
  mWantedCard = card;
  TPlatform* platform = GetPlatform();
  TStringTable* table = platform ? platform->GetStringTable() : nullptr;
  TString caption = table && table->Has("photo_wanted") ? table->GetString("photo_wanted") : TString("Wanted");
  mWantedCaption.reset(TTextLayout::Create(caption, card.Width(), kWantedCaptionH,
                                           TTextLayout::kCenterX | TTextLayout::kCenterY, "fonts/komika.mvec", 22,
                                           TColor(0.36f, 0.16f, 0.08f, 1)),
                       TTextLayout::Delete);
}

// The pictures share the card's width below the caption, each as large as its share allows.
TVec2 TPictureShot_2::WantedPictureCentre(size_t i) const {
  // Counts at least 1, so an empty card doesn't divide by zero. With a card 210 wide, a margin of
  // 10 and two pictures, each share is 100 and the centres lie 55 and 155 from the card's left
  // edge.
  float n = static_cast<float>(std::max<size_t>(mWanted.size(), 1));
  float share = static_cast<float>(mWantedCard.Width() - kWantedMargin) / n;
  float top = static_cast<float>(mWantedCard.top + kWantedCaptionH);
  float bottom = static_cast<float>(mWantedCard.bottom - kWantedMargin);
  return TVec2(static_cast<float>(mWantedCard.left + kWantedMargin) + share * (static_cast<float>(i) + 0.5f) -
                   static_cast<float>(kWantedMargin) / 2,
               (top + bottom) / 2);
}

// Shrinks a picture to its share but doesn't enlarge it. On a card 210 wide with margin 10 and two
// pictures, each has 90 to fill, so one 180 wide gets 0.5, or less if its height asks for it. That
// leaves a gap of 10 at both sides and between them.
float TPictureShot_2::WantedPictureScale(size_t i) const {
  if (i >= mWanted.size() || !mWanted[i]) return 0;
  float n = static_cast<float>(mWanted.size());
  float w = static_cast<float>(mWantedCard.Width() - kWantedMargin) / n - static_cast<float>(kWantedMargin);
  float h = static_cast<float>(mWantedCard.Height() - kWantedCaptionH - kWantedMargin);
  return std::min({1.0f, w / static_cast<float>(mWanted[i]->GetWidth()), h / static_cast<float>(mWanted[i]->GetHeight())});
}

void TPictureShot_2::DrawOverScene() {
  if (mWanted.empty()) return;
  TRenderer* renderer = TRenderer::Instance();
  const TRect& c = mWantedCard;
  // A wooden frame round a paper card, a strip for the caption, the pictures on light paper.
  renderer->FillRect(c, TColor(0.36f, 0.16f, 0.08f, 1), nullptr);
  renderer->FillRect(TRect(c.left + 4, c.top + 4, c.right - 4, c.bottom - 4), TColor(1.0f, 0.93f, 0.76f, 1), nullptr);
  renderer->FillRect(TRect(c.left + kWantedMargin, c.top + kWantedCaptionH, c.right - kWantedMargin,
                           c.bottom - kWantedMargin),
                     TColor(1.0f, 0.99f, 0.94f, 1), nullptr);
  if (mWantedCaption) mWantedCaption->Draw(TVec2(static_cast<float>(c.left), static_cast<float>(c.top + 2)),
                                           kWantedCaptionH, 1.0f, 0, 1.0f, nullptr);
  for (size_t i = 0; i < mWanted.size(); ++i) {
    TVec2 at = WantedPictureCentre(i);
    mWanted[i]->DrawAt(at.x, at.y, 1.0f, WantedPictureScale(i), 0.0f, 0);
  }
}

// Clears the old hint first, so one model at most is queued, and LaunchNextSprite then puts it
// before the others. With a target element the effect goes to the peak of the forced state.
void TPictureShot_2::DoHint() {
  for (const auto& sprite : mSprites) sprite->SetHintQueued(false);
  mForcedState = PickTargetState();
  for (const auto& model : mModels) {
    if (model->IsHintQueued() || model->IsShot()) continue;
    model->SetHintQueued(true);
    RestartEffectAt(mHintEffect, model->GetPeak());
    break;
  }
  // With no state to choose the effect stays where it is.
  if (mTargetElement && mForcedState >= 0) RestartEffectAt(mHintEffect, mTargetElement->GetStateInfo(mForcedState).to);
}

// The tables give top left corners while elements are placed by their centre, so half the
// picture's size is added: a picture of 100 by 200 with its corner at (283, 363) starts at (333,
// 463). Without a texture nothing is added.
void TPictureShot_2::AddState(const std::shared_ptr<TPhotoElement>& element, int32_t state, const TString& image,
                              const TVec2& fromCorner, const TVec2& toCorner, float hitMin) {
  std::shared_ptr<TTexture> texture = TTexture::Get(image, 0);
  float hw = texture ? static_cast<float>(texture->GetWidth()) / 2 : 0.0f;
  float hh = texture ? static_cast<float>(texture->GetHeight()) / 2 : 0.0f;
  TPhotoStateInfo info;
  info.duration = kStateMs;
  info.from = TVec2(fromCorner.x + hw, fromCorner.y + hh);
  info.to = TVec2(toCorner.x + hw, toCorner.y + hh);
  info.unused = kUnusedField;
  info.hitMin = hitMin;
  info.hitMax = 1.0f;
  info.image = texture;
  element->SetStateInfo(state, info);
}

// Rows 0 to 4 become states 1 to 5, since 0 stands for a stopped element. The images named in the
// call are only the first ones; SetState replaces them with the picture of the state.
void TPictureShot_2::SetupTargetVariant(const char* folder, const char* targetImage, const char* decoyImage,
                                        const TStateRow* rows, const TVec2& maskAt) {
  auto image = [folder](const char* word) { return TString::Format("puzzles/%s/images/%s", folder, word); };
  mTargetElement = TPhotoElement::Create(kTargetKind, 0, 0, image(targetImage));
  mTargetElement->Load();
  for (int i = 0; i < 5; ++i)
    AddState(mTargetElement, i + 1, image(rows[i].target), rows[i].targetFrom, rows[i].targetTo, i == 0 ? 0.25f : 0.3f);
  mDecoyElement = TPhotoElement::Create(kDecoyKind, 50, 50, image(decoyImage));
  mDecoyElement->Load();
  // The decoy's windows are stored like the target's, but this keeps its InShotWindow false.
  mDecoyElement->SetNeverHit(true);
  for (int i = 0; i < 5; ++i)
    AddState(mDecoyElement, i + 1, image(rows[i].decoy), rows[i].decoyFrom, rows[i].decoyTo, i == 0 ? 0.25f : 0.3f);
  SetupScene(image("background"), image("mask"), maskAt, kHintScript3);
}

// ---- The variants with a target element --------------------------------------------------------

void TPictureShot_3::SetupPuzzle() {
  // A corner may lie outside the window: baby1 starts at x -40 and comes in to 29.
  static const TStateRow kRows[5] = {
      {"baby1", {-40, 245}, {29, 223}, "fake1", {-60, 237}, {42, 237}},
      {"baby2", {352, 374}, {304, 361}, "fake2", {350, 368}, {281, 368}},
      {"baby3", {676, 663}, {676, 467}, "fake3", {668, 642}, {668, 472}},
      {"baby4", {771, 223}, {738, 223}, "fake4", {772, 223}, {722, 223}},
      {"baby5", {918, 192}, {918, 111}, "fake5", {905, 188}, {905, 103}},
  };
  SetupTargetVariant("pictureshot_3", "baby1", "fake1", kRows, TVec2(504, 325));
}

TVec2 TPictureShot_3::GetPhotoSlotPosition(int k) const {
  static const TVec2 kSlots[5] = {{75, 58}, {95, 63}, {115, 68}, {135, 63}, {155, 58}};
  return SlotFromTable(kSlots, k);
}

void TPictureShot_4::SetupPuzzle() {
  static const TStateRow kRows[5] = {
      {"boy1", {0, 357}, {0, 297}, "fake1", {0, 360}, {0, 268}},
      {"boy2", {203, 375}, {203, 275}, "fake2", {203, 343}, {203, 249}},
      {"boy3", {557, 397}, {557, 287}, "fake3", {540, 395}, {540, 305}},
      {"boy4", {754, 348}, {754, 268}, "fake4", {755, 377}, {755, 277}},
      {"boy5", {977, 400}, {977, 290}, "fake5", {979, 355}, {979, 261}},
  };
  SetupTargetVariant("pictureshot_4", "boy1", "fake1", kRows, TVec2(512, 484.5f));
}

namespace {
const TVec2 kTopLeftColumn[5] = {{67, 53}, {75, 78}, {83, 113}, {75, 138}, {67, 163}};
}  // namespace

TVec2 TPictureShot_4::GetPhotoSlotPosition(int k) const { return SlotFromTable(kTopLeftColumn, k); }

void TPictureShot_5::SetupPuzzle() {
  // States with the same picture, such as 1 and 2, still have to be photographed one by one, since
  // it is the state that ShootAt remembers.
  static const TStateRow kRows[5] = {
      {"fight1", {283, 363}, {283, 203}, "fake2", {130, 370}, {130, 214}},
      {"fight1", {583, 363}, {583, 203}, "fake3", {852, 370}, {852, 200}},
      {"fight2", {249, 380}, {249, 260}, "fake", {36, 370}, {36, 200}},
      {"fight2", {639, 380}, {639, 260}, "fight4", {535, 353}, {535, 171}},
      {"fight3", {243, 373}, {243, 233}, "fake", {36, 370}, {36, 200}},
  };
  // Has to come first, because ShowWanted reads its pictures out of the states stored here.
  SetupTargetVariant("pictureshot_5", "fight1", "fake1", kRows, TVec2(512, 489));
  // Both fighters (states 1 and 3; the fifth is the first one turned round), top right: above
  // where any figure peeks and clear of the photos' column on the left.
  ShowWanted({1, 3}, TRect(kWantedLeft, kWantedTop, kWantedLeft + kWantedW, kWantedTop + kWantedH));
}

TVec2 TPictureShot_5::GetPhotoSlotPosition(int k) const { return SlotFromTable(kTopLeftColumn, k); }
