/*
 * Runs a card as a state machine that three sources drive. The puzzle starts turns and matches
 * through SetCardState, the tick moves a turn on when its sprite stops, and the mouse handlers
 * switch between face down and pointed at. Draw picks the side to show from the state alone. Hit
 * tests and drawing share one draw spec, so a rotated card is tested where it is seen. The mouse
 * handlers must leave a card that is turning or face up alone, because the hover code overwrites
 * the state.
 */
#include "game/puzzles/memcard.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <numbers>

#include "core/audio/sound.h"
#include "core/render/animatedtexture.h"
#include "core/render/renderer.h"
#include "core/render/sprites/animatedsprite.h"
#include "core/script/windowstyle.h"
#include "core/ui/windowmanager.h"
#include "core/ui/windowscript.h"

namespace {

constexpr float kPointedAtGlow = 0.1f;
constexpr float kDimmedAlpha = 0.5f;

void PlayAnimation(const std::shared_ptr<TAnimatedSprite>& sprite, const char* function) {
  if (sprite) sprite->Play(function);
}

// A missing sprite counts as stopped, so a half turn that waits for it still ends on the next
// tick.
bool IsPlaying(const std::shared_ptr<TAnimatedSprite>& sprite) { return sprite && sprite->IsPlaying(-1); }

int AnimationWidth(const std::shared_ptr<TAnimatedSprite>& sprite) {
  std::shared_ptr<TAnimatedTexture> texture = sprite ? sprite->GetAnimatedTexture() : nullptr;
  return texture ? texture->GetWidth() : 0;
}

int AnimationHeight(const std::shared_ptr<TAnimatedSprite>& sprite) {
  std::shared_ptr<TAnimatedTexture> texture = sprite ? sprite->GetAnimatedTexture() : nullptr;
  return texture ? texture->GetHeight() : 0;
}

}  // namespace

TMemPuzzleCard::TMemPuzzleCard() = default;

TMemPuzzleCard::~TMemPuzzleCard() {
  mFlipSound.reset();
  mBack.reset();
  mFront.reset();
}

void TMemPuzzleCard::Init(TWindowStyle& style) {
  (void)style;
  mFlipSound = TSound::Get("audio/sfx/efx_puzzle_memory_flip", true, 1000);
  StartAnimation(kTickMs, true, false, true);
}

void TMemPuzzleCard::PostCreate(TWindowStyle& style) {
  TWindow::PostCreate(style);
  mPairId = style.GetInt("pairId", 0, INT32_MIN, INT32_MAX);
  mBack = CreateAnimatedSprite(style.GetString("back_anim", ""));
  mFront = CreateAnimatedSprite(style.GetString("front_anim", ""));
  mRotation = static_cast<float>(style.GetNumber("rotation", 0));
  // The larger of the two sides is taken, so the window holds both. A side without a texture
  // counts as 0.
  int width = std::max(AnimationWidth(mBack), AnimationWidth(mFront));
  int height = std::max(AnimationHeight(mBack), AnimationHeight(mFront));
  // A card turned by anything but a multiple of 180 degrees gets a square that holds it.
  if (mRotation != 0 && static_cast<int>(mRotation) % 180 != 0) width = height = std::max(width, height);
  SetSize(width, height);
  // The origin is the middle of the window, so the card turns about its own centre. The style
  // gives degrees and the transform takes radians: 90 becomes about 1.57.
  mDrawSpec = TDrawSpec(TVec2(static_cast<float>(width) / 2, static_cast<float>(height) / 2), 1.0f, 1.0f, 0);
  mDrawSpec.mTransform.Rotate(mRotation * std::numbers::pi_v<float> / 180);
}

std::shared_ptr<TAnimatedSprite> TMemPuzzleCard::CreateAnimatedSprite(const TString& name) {
  std::shared_ptr<TAnimatedSprite> sprite = TAnimatedSprite::Create(0);
  // With no such animation the sprite is still returned, but without a texture, so callers get a
  // usable pointer.
  if (std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(name, "", "")) sprite->SetTexture(texture);
  sprite->SetCurrentFrame(0);
  return sprite;
}

void TMemPuzzleCard::LeavePointerList() {
  if (TWindowManager* manager = GetWindowManager()) manager->RemoveMouseOver(this);
}

// Starts a turn or sets a resting state. A full turn needs just its first state, 5 for up or 4 for
// down; OnTaskAnimate carries it through the second half.
void TMemPuzzleCard::SetCardState(int32_t state) {
  if (state != kPointedAt) LeavePointerList();
  switch (state) {
    case kTurningDownBack: PlayAnimation(mBack, "DoAnimBackwards"); break;
    case kTurningDownFront: PlayAnimation(mFront, "DoAnimBackwards"); break;
    case kTurningUpBack: PlayAnimation(mBack, "DoAnim"); break;
    case kTurningUpFront: PlayAnimation(mFront, "DoAnim"); break;
    default: break;
  }
  mState = state;
}

void TMemPuzzleCard::SetWinningCard(bool winning) {
  mWinningCard = winning;
  // Frames count from 0, so the last of 12 is frame 11.
  if (winning && mFront) mFront->SetCurrentFrame(mFront->GetFrameCount() - 1);
}

bool TMemPuzzleCard::OnTaskAnimate() {
  TWindowManager* manager = GetWindowManager();
  if (manager) manager->Invalidate();
  TWindowAnim* task = GetAnimTask();
  int32_t now = task ? task->GetTime() : mLastTickTime;
  int32_t delta = now - mLastTickTime;
  // Half a turn ends when its sprite stops playing: the card leaves the pointer list, and after
  // the first half the second one starts.
  struct THalf {
    int32_t state;
    // A reference to the card's own member, which avoids a copy of the shared pointer on each
    // tick. The table must not outlive this call.
    const std::shared_ptr<TAnimatedSprite>& waitsFor;
    int32_t next;
    const std::shared_ptr<TAnimatedSprite>* then;
    const char* function;
  };
  const THalf halves[] = {
      {kTurningUpBack, mBack, kTurningUpFront, &mFront, "DoAnim"},
      {kTurningUpFront, mFront, kFaceUp, nullptr, nullptr},
      {kTurningDownFront, mFront, kTurningDownBack, &mBack, "DoAnimBackwards"},
      {kTurningDownBack, mBack, kFaceDown, nullptr, nullptr},
  };
  // The glow clock runs in the matched state alone and stops at 500, which DrawMatched takes as
  // the sign to switch to the resting picture.
  if (mState == kMatched) mGlowElapsed = std::min(mGlowElapsed + delta, kGlowMs);
  for (const THalf& half : halves) {
    // A row applies when its state is the present one and its sprite has stopped. From state 5
    // with the back stopped, the front starts and the state becomes 6; a later tick finds the
    // front stopped and sets 2.
    if (mState != half.state || IsPlaying(half.waitsFor)) continue;
    LeavePointerList();
    if (half.then) PlayAnimation(*half.then, half.function);
    mState = half.next;
    // One step per tick. Without this, the row for state 6 would be tested straight after the row
    // for state 5 had set it.
    break;
  }
  mLastTickTime = now;
  return true;
}

bool TMemPuzzleCard::HitsBack(const TPoint& p) {
  return mBack && mBack->HitTest(p.x, p.y, mDrawSpec, kHitThreshold, -1);
}

void TMemPuzzleCard::Raise() {
  TWindow* parent = GetParent();
  TWindow* top = parent ? parent->FindChild("topCard", 1) : nullptr;
  // A search that gives back the parent itself counts as no sibling found.
  if (top == parent) top = nullptr;
  PlaceAbove(top);
  SetZOrder(3);
}

// Works out the hover state afresh from the pointer's position, whatever it was before. It may be
// called just in states 0 and 1, since it ends in one of them and would cut short a turn.
bool TMemPuzzleCard::UpdateHover(const TPoint& p) {
  if (mState == kPointedAt) {
    LeavePointerList();
    mState = kFaceDown;
  }
  if (HitsBack(p)) {
    mState = kPointedAt;
    if (TWindowManager* manager = GetWindowManager()) manager->AddMouseOver(this);
    // The card is restacked once per visit: mRaised stays set while the pointer moves over opaque
    // pixels and is cleared when it leaves them.
    if (!mRaised) {
      Raise();
      mRaised = true;
    }
    return true;
  }
  LeavePointerList();
  mState = kFaceDown;
  mRaised = false;
  return true;
}

void TMemPuzzleCard::LeaveHover() {
  LeavePointerList();
  mState = kFaceDown;
  mRaised = false;
}

bool TMemPuzzleCard::OnMouseMove(const TPoint& p) {
  // The other states belong to the puzzle or to a running turn, so a move must not touch them.
  if (mState != kFaceDown && mState != kPointedAt) return false;
  return UpdateHover(p);
}

bool TMemPuzzleCard::OnMouseHover(const TPoint& p) { return OnMouseMove(p); }

bool TMemPuzzleCard::OnMouseLeave() {
  if (mState != kFaceDown && mState != kPointedAt) return false;
  if (mState == kPointedAt) LeaveHover();
  return true;
}

bool TMemPuzzleCard::OnMouseUp(const TPoint& p) {
  switch (mState) {
    case kFaceUp:
    case kTurningDownBack:
    case kTurningUpBack:
    case kMatched: return false;
    default: break;
  }
  // A face-down card under a pointer that never moved over it (it turned back under the pointer,
  // or the pointer jumped onto it) takes the click all the same: every card that may turn turns.
  if (mState == kFaceDown) UpdateHover(p);
  // States 4 and 6 also get this far. They swallow the click with true and do not call the script,
  // while the four states listed above return false.
  if (mState != kPointedAt || !HitsBack(p)) return true;
  // The name goes to the puzzle as a value: a card's name is never part of script text.
  TWindowManager* manager = GetWindowManager();
  if (TWindowScript* script = manager ? manager->GetScript() : nullptr) script->CallGlobal("CardEnabled", {GetName()});
  if (mFlipSound) mFlipSound->Play(false);
  return true;
}

void TMemPuzzleCard::DrawMatched() {
  TRenderer* renderer = TRenderer::Instance();
  if (!mFront) return;
  if (mGlowElapsed < kGlowMs) {
    mFront->Draw(mDrawSpec, -1);
    TDrawSpec glow = mDrawSpec;
    // The extra light follows half a sine wave: none at 0 ms, full at 250 and none again at 500.
    glow.mAlpha = std::sin(static_cast<float>(mGlowElapsed) / kGlowMs * std::numbers::pi_v<float>);
    renderer->SetBlendMode(2);
    mFront->Draw(glow, -1);
    renderer->SetBlendMode(0);
    return;
  }
  if (std::shared_ptr<TAnimatedTexture> texture = mFront->GetAnimatedTexture()) {
    // The silhouette is drawn from the texture directly, so the texture must first be set to the
    // sprite's frame or the two outlines could differ.
    texture->SetCurrentFrame(mFront->GetCurrentFrame());
    TDrawSpec silhouette = mDrawSpec;
    silhouette.mColor = TColor(0, 0, 0, 1);
    texture->Draw(silhouette);
  }
  TDrawSpec dimmed = mDrawSpec;
  // Over the black silhouette, an alpha of 0.5 darkens the card instead of letting the table show
  // through it.
  dimmed.mAlpha = mWinningCard ? 1.0f : kDimmedAlpha;
  mFront->Draw(dimmed, -1);
}

void TMemPuzzleCard::Draw() {
  T2dDrawScope scope;
  // The tick changes the state between the halves of a turn, and that alone swaps the side drawn
  // here: 5 shows the back, 6 the front.
  switch (mState) {
    case kFaceDown:
    case kTurningDownBack:
    case kTurningUpBack:
      if (mBack) mBack->Draw(mDrawSpec, -1);
      break;
    case kPointedAt:
      if (!mBack) break;
      mBack->Draw(mDrawSpec, -1);
      {
        TDrawSpec glow = mDrawSpec;
        glow.mAlpha = kPointedAtGlow;
        TRenderer::Instance()->SetBlendMode(2);
        mBack->Draw(glow, -1);
        TRenderer::Instance()->SetBlendMode(0);
      }
      break;
    case kFaceUp:
    case kTurningDownFront:
    case kTurningUpFront:
      if (mFront) mFront->Draw(mDrawSpec, -1);
      break;
    case kMatched: DrawMatched(); break;
    default: break;
  }
}
