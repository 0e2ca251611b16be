/*
 * Runs two puzzles in which a face is put together from hair, eyes, nose and mouth, plus a button
 * that draws a child's picture. TSwapFaces_1 keeps the face itself: the script binding changes a
 * part, a test compares it with the wanted face from the style, and the update clock drives marks
 * drawn over the chosen buttons. Its start face is set in InitPuzzle but checked against the
 * wanted one in PostCreate, so InitPuzzle has to run first. TSwapFaces_2 leaves the face to the
 * script and handles sounds, hints and the victory message.
 */
#include "game/puzzles/families/swapfaces.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>

#include "core/particles/fxsprite.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/render/renderer.h"
#include "core/render/sprite.h"
#include "core/render/sprites/animatedsprite.h"
#include "core/render/texture.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/luawrapper.h"
#include "core/script/script.h"
#include "core/script/windowstyle.h"
#include "core/ui/image.h"
#include "game/puzzles/puzzlefx.h"

namespace {

const char kMarkImage[] = "puzzles/swapfaces_1/images/mark";

// A script number truncated toward zero; NaN and values outside the int range give the sentinel.
int Truncated(double value, int sentinel) {
  // NaN is caught first because its comparisons are false, so it would pass the range test below;
  // casting it or an out-of-range value to int is undefined. 2.9 gives 2 and -0.5 gives 0.
  if (std::isnan(value)) return sentinel;
  double t = std::trunc(value);
  if (t < std::numeric_limits<int>::min() || t > std::numeric_limits<int>::max()) return sentinel;
  return static_cast<int>(t);
}

// Window names count elements from 1, while the centre keys below count from 0: element 0 of a
// part has a button ending in _1 and a key ending in _0.
TString ButtonName(int part, int n) { return TString::Format("button_%s_%d", TSwapFaces_1::kPartNames[part], n); }
TString CentreKey(int part, int element) {
  return TString::Format("%s_%d", TSwapFaces_1::kPartNames[part], element);
}

// Without a window system script the call is dropped silently.
void CallScript(const char* name, std::initializer_list<TScriptArg> args) {
  if (TScript* script = GetWindowSystemScript()) script->CallGlobal(name, args);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSwapFaces_1

TSwapFaces_1::TSwapFaces_1() {
  mBindings = NewWindowSystemBindings();
  mBindings->Member("ChangeElement", this, &TSwapFaces_1::ChangeElement);
  mBindings->Member("TestFace", this, &TSwapFaces_1::TestFace);
  mBindings->Member("SetPart", this, &TSwapFaces_1::SetPart);
}

// The bindings hold this object's pointer, so they go before the other members are destroyed.
TSwapFaces_1::~TSwapFaces_1() { mBindings.reset(); }

// Builds a start face that differs from the wanted one. The nose always starts at 1; the other
// parts are taken modulo 3. Draws of 5, 3 and 4 give {2, 0, 1, 1}; if that is the wanted face, the
// hair moves on to 0 and the puzzle cannot start solved.
TSwapFaces_1::TFace TSwapFaces_1::StartFace(uint32_t hair, uint32_t eyes, uint32_t mouth, const TFace& wanted) {
  TFace face{static_cast<int>(hair % 3), static_cast<int>(eyes % 3), 1, static_cast<int>(mouth % 3)};
  if (face == wanted) face[0] = (face[0] + 1) % 3;
  return face;
}

void TSwapFaces_1::InitPuzzle(TWindowStyle& style) {
  (void)style;
  mEyes = CreateAnimatedSprite("puzzles/swapfaces_1/images/anim_eyes");
  mNose = CreateAnimatedSprite("puzzles/swapfaces_1/images/anim_nose");
  mMouth = CreateAnimatedSprite("puzzles/swapfaces_1/images/anim_mouth");
  for (int i = 0; i < kElements; ++i)
    mHairImages[static_cast<size_t>(i)] = TString::Format("puzzles/swapfaces_1/images/hair%d", i + 1);
  // Separate locals fix the order of the three draws; as call arguments their order would be
  // unspecified.
  uint32_t hair = PlatformRandom();
  uint32_t eyes = PlatformRandom();
  uint32_t mouth = PlatformRandom();
  // The wanted face is read after the children exist; until then no face is wanted.
  TFace start = StartFace(hair, eyes, mouth, TFace{-1, -1, -1, -1});
  // The sprites must exist by now, since SetElement does nothing for a part whose sprite is
  // missing.
  for (int part = 0; part < kParts; ++part) SetElement(part, start[static_cast<size_t>(part)]);
  mMarkTime = 0;
  mHintEffect = TFxSprite::Create(0, "puzzles/swapfaces_1/fx/hintparticle.lua");
}

void TSwapFaces_1::PostCreate(TWindowStyle& style) {
  TPuzzle::PostCreate(style);
  const char* keys[kParts][2] = {{"hairX", "hairY"}, {"eyeX", "eyeY"}, {"noseX", "noseY"}, {"mouthX", "mouthY"}};
  for (int part = 0; part < kParts; ++part)
    mAnchors[static_cast<size_t>(part)] = TVec2(static_cast<float>(style.GetNumber(keys[part][0], 0)),
                                                static_cast<float>(style.GetNumber(keys[part][1], 0)));
  mWanted = TFace{};
  // The key must match the style's spelling exactly. The unique_ptr owns the returned table;
  // without one, the zeros set above stay.
  std::unique_ptr<TLuaTable> wanted(style.GetTable("CondictionsOfvictory"));
  if (!wanted) Log("TSwapFaces_1: no CondictionsOfvictory table; the wanted face is the first of each part");
  for (int part = 0; wanted && part < kParts; ++part) {
    // NaN and huge numbers become -1 and so fall into the same correction to 0 as other values
    // outside the elements.
    int value = Truncated(wanted->GetNumber(kPartNames[part], 0), -1);
    if (value < 0 || value >= kElements) {
      Log("TSwapFaces_1: wanted %s %g is no element; 0 taken", kPartNames[part], wanted->GetNumber(kPartNames[part], 0));
      value = 0;
    }
    mWanted[static_cast<size_t>(part)] = value;
  }
  // Runs the start rule again now that the wanted face is known. Values already in 0..2 pass
  // through the modulo unchanged, so this changes the hair when the random face happens to be the
  // wanted one and otherwise leaves it alone.
  TFace face = GetFace();
  TFace start = StartFace(static_cast<uint32_t>(face[0]), static_cast<uint32_t>(face[1]),
                          static_cast<uint32_t>(face[3]), mWanted);
  if (start != face) SetElement(0, start[0]);
  mGrid = ReadGrid();
}

// Works out the button centres from three windows: the first hair button gives the origin, the
// second the column step, the first eye button the row step. With the first at 100..140 by 50..90,
// the second's left at 160 and the eye button's top at 110, the steps are 60 and 60, and part 2,
// element 1 lies at (180, 190). The buttons must therefore stand in an even grid. On failure the
// map stays empty.
bool TSwapFaces_1::ReadGrid() {
  mButtonCentres.clear();
  TWindow* b1 = FindChild("button_hair_1", -1);
  TWindow* b2 = FindChild("button_hair_2", -1);
  TWindow* b3 = FindChild("button_eye_1", -1);
  if (!b1 || !b2 || !b3) {
    Log("TSwapFaces_1: the button grid needs button_hair_1, button_hair_2 and button_eye_1; no marks or hints");
    return false;
  }
  const TRect &r1 = b1->GetRect(), &r2 = b2->GetRect(), &r3 = b3->GetRect();
  float dx = static_cast<float>(r2.left - r1.left), dy = static_cast<float>(r3.top - r1.top);
  TVec2 c(static_cast<float>(r1.left) + static_cast<float>(r1.right - r1.left) * 0.5f,
          static_cast<float>(r1.top) + static_cast<float>(r1.bottom - r1.top) * 0.5f);
  for (int i = 0; i < kElements; ++i)
    for (int part = 0; part < kParts; ++part)
      mButtonCentres[CentreKey(part, i)] = TVec2(c.x + static_cast<float>(i) * dx, c.y + static_cast<float>(part) * dy);
  return true;
}

// On failure the output is left untouched; DoHint relies on this to keep its default target.
bool TSwapFaces_1::GetButtonCentre(int part, int element, TVec2& out) const {
  if (part < 0 || part >= kParts) return false;
  auto it = mButtonCentres.find(CentreKey(part, element));
  if (it == mButtonCentres.end()) return false;
  out = it->second;
  return true;
}

std::shared_ptr<TAnimatedSprite> TSwapFaces_1::PartSprite(int part) const {
  switch (part) {
    case 1: return mEyes;
    case 2: return mNose;
    case 3: return mMouth;
    default: return nullptr;
  }
}

// A part without a sprite reads as element 0, so GetFace gives a complete face even when an image
// failed to load.
int TSwapFaces_1::Element(int part) const {
  if (part == 0) return mHair;
  std::shared_ptr<TAnimatedSprite> sprite = PartSprite(part);
  return sprite ? sprite->GetCurrentFrame() : 0;
}

void TSwapFaces_1::SetElement(int part, int element) {
  if (part == 0) {
    mHair = element;
    return;
  }
  if (std::shared_ptr<TAnimatedSprite> sprite = PartSprite(part)) sprite->SetCurrentFrame(element);
}

TSwapFaces_1::TFace TSwapFaces_1::GetFace() const { return TFace{Element(0), Element(1), Element(2), Element(3)}; }

void TSwapFaces_1::SetPart(const TString& name, double n) {
  int part = -1;
  for (int i = 0; i < kParts; ++i)
    if (name == kPartNames[i]) part = i;
  if (part < 0) return;
  // The script counts from 1: 2.9 becomes element 1. NaN becomes 0 and then -1, which the range
  // test refuses.
  int element = Truncated(n, 0) - 1;
  int count = part == 0 ? kElements : (PartSprite(part) ? PartSprite(part)->GetFrameCount() : 0);
  if (element < 0 || element >= count) {
    Log("TSwapFaces_1: SetPart(\"%s\", %g) skipped: no such element", name.CStr(), n);
    return;
  }
  SetElement(part, element);
}

// Steps a part one element on or back, wrapping at both ends: with three elements, forward from 2
// gives 0 and back from 0 gives 2. Here the part number counts from 0, unlike the element number
// in SetPart. A won puzzle no longer changes.
void TSwapFaces_1::ChangeElement(double kind, bool forward) {
  if (IsVictory()) return;
  int part = Truncated(kind, -1);
  if (part < 0 || part >= kParts) {
    Log("TSwapFaces_1: ChangeElement(%g) skipped: no such part", kind);
    return;
  }
  int last = part == 0 ? kElements - 1 : (PartSprite(part) ? PartSprite(part)->GetFrameCount() - 1 : -1);
  // A missing sprite or one without frames leaves nothing to step through.
  if (last < 0) return;
  int element = Element(part) + (forward ? 1 : -1);
  if (element > last) element = 0;
  if (element < 0) element = last;
  SetElement(part, element);
}

// Leaves the button of the given element as it is and clears the shown flag of its neighbours in
// the row; element 1 keeps the button ending in _2. Nothing here sets the flag again.
void TSwapFaces_1::HideOtherButtons(int part, int element) {
  for (int n = 1; n <= kElements; ++n) {
    if (n == element + 1) continue;
    TWindow* button = FindChild(ButtonName(part, n), -1);
    if (!button) {
      Log("TSwapFaces_1: no window %s to hide", ButtonName(part, n).CStr());
      continue;
    }
    button->SetFlags(button->GetFlags() & ~static_cast<uint32_t>(kWindowShown));
  }
}

// Compares the face with the wanted one part by part. Parts that are right lose their other
// buttons even when the test as a whole fails, so a wrong answer still narrows the choice. After
// victory it answers true at once, without a second sound.
bool TSwapFaces_1::TestFace() {
  if (IsVictory()) return true;
  // Restarts the flash of the marks that PostDraw shows.
  mMarkTime = 0;
  TFace face = GetFace();
  int right = 0;
  for (int part = 0; part < kParts; ++part) {
    if (face[static_cast<size_t>(part)] != mWanted[static_cast<size_t>(part)]) continue;
    HideOtherButtons(part, face[static_cast<size_t>(part)]);
    ++right;
  }
  Log("TSwapFaces_1: test, %d of %d right", right, kParts);
  if (right == kParts) {
    PlayOkSound(false);
    SetVictory(true);
    return true;
  }
  PlayErrorSound();
  return false;
}

// Points at the wanted button of the first wrong part, in the order hair, eyes, nose, mouth; with
// the face complete it points at the submit window instead. If the place is not found, the target
// stays (0, 0).
void TSwapFaces_1::DoHint() {
  TFace face = GetFace();
  TVec2 target(0, 0);
  int part = 0;
  while (part < kParts && face[static_cast<size_t>(part)] == mWanted[static_cast<size_t>(part)]) ++part;
  if (part < kParts) {
    GetButtonCentre(part, mWanted[static_cast<size_t>(part)], target);
  } else if (TWindow* submit = FindChild("submit", -1)) {
    const TRect& r = submit->GetRect();
    target = TVec2(static_cast<float>(r.left + (r.right - r.left) / 2), static_cast<float>(r.top + (r.bottom - r.top) / 2));
  }
  RestartEffectAt(mHintEffect, target);
}

bool TSwapFaces_1::UpdatePuzzle(int elapsed) {
  // Stopping at kMarkMs marks the end of the flash, and the clock stays there until a test resets
  // it. A negative elapsed time counts as zero.
  mMarkTime = std::min(mMarkTime + std::max(elapsed, 0), kMarkMs);
  return true;
}

void TSwapFaces_1::Draw() {
  T2dDrawScope scope;
  auto drawPart = [this](const std::shared_ptr<TAnimatedSprite>& sprite, int part) {
    if (sprite) sprite->Draw(TDrawSpec(mAnchors[static_cast<size_t>(part)], 1.0f, 1.0f, 0), -1);
  };
  // The order is the layering: hair covers the eyes, and nose and mouth come over both.
  drawPart(mEyes, 1);
  if (mHair >= 0 && mHair < kElements) {
    if (std::shared_ptr<TTexture> hair = TTexture::Get(mHairImages[static_cast<size_t>(mHair)], 0))
      hair->Draw(TDrawSpec(mAnchors[0], 1.0f, 1.0f, 0));
  }
  drawPart(mNose, 2);
  drawPart(mMouth, 3);
}

void TSwapFaces_1::PostDraw() {
  if (IsVictory()) return;
  T2dDrawScope scope;
  TRenderer* renderer = TRenderer::Instance();
  bool flashing = mMarkTime < kMarkMs;
  // Half a sine wave: alpha is 0 at the start, 1 at half of kMarkMs and back near 0 at the end.
  // Afterwards the marks stand at full alpha.
  float alpha = flashing ? static_cast<float>(std::sin(std::numbers::pi * mMarkTime / kMarkMs)) : 1.0f;
  if (flashing && renderer) renderer->SetBlendMode(kBlendMultiply);
  if (std::shared_ptr<TTexture> mark = TTexture::Get(kMarkImage, 0)) {
    TFace face = GetFace();
    for (int part = 0; part < kParts; ++part) {
      TVec2 at;
      if (GetButtonCentre(part, face[static_cast<size_t>(part)], at)) mark->Draw(TDrawSpec(at, alpha, 1.0f, 0));
    }
  }
  // The blend mode is put back before the hint effect, which would otherwise be drawn multiplied.
  if (flashing && renderer) renderer->SetBlendMode(kBlendAlpha);
  DrawEffect(mHintEffect);
}

// ---------------------------------------------------------------------------------------------
// TSwapFaces_2

TSwapFaces_2::TSwapFaces_2() {
  // The same script names as in TSwapFaces_1 are bound, so shared script calls find a function
  // here too, though the part changes do nothing.
  mBindings = NewWindowSystemBindings();
  mBindings->Member("ChangeElement", this, &TSwapFaces_2::ChangeElement);
  mBindings->Member("TestFace", this, &TSwapFaces_2::TestFace);
  mBindings->Member("SetPart", this, &TSwapFaces_2::SetPart);
  mBindings->Member("PlaySwapAudio", this, &TSwapFaces_2::PlaySwapAudio);
}

TSwapFaces_2::~TSwapFaces_2() { mBindings.reset(); }

void TSwapFaces_2::ChangeElement(double kind, bool forward) {
  (void)kind;
  (void)forward;
}

// Reports the victory state without testing; the win arrives through SendPuzzleGameMessage.
bool TSwapFaces_2::TestFace() { return IsVictory(); }

void TSwapFaces_2::SetPart(const TString& name, double n) {
  (void)name;
  (void)n;
}

void TSwapFaces_2::PlaySwapAudio(bool ok) {
  Log("TSwapFaces_2: the script's test, %s", ok ? "right" : "wrong");
  if (ok)
    PlayOkSound(false);
  else
    PlayErrorSound();
}

// The script shows the hint; the delayed task switches it off again after kHintMs through
// OnDelayedTask, which matches the same "endhint" name.
void TSwapFaces_2::DoHint() {
  CallScript("EnableHint", {true});
  StartDelayedTask("endhint", kHintMs, true);
}

void TSwapFaces_2::OnDelayedTask(TString name) {
  if (name == "endhint") CallScript("EnableHint", {false});
  TPuzzle::OnDelayedTask(name);
}

// Victory is set before the message goes on, so the base class handles "swapvictory" with the
// puzzle already won. Other messages pass straight through.
void TSwapFaces_2::SendPuzzleGameMessage(const TString& message) {
  if (message == "swapvictory") {
    Log("TSwapFaces_2: the wanted face built");
    SetVictory(true);
  }
  TPuzzle::SendPuzzleGameMessage(message);
}

void TSwapFaces_2::PostDraw() {
  if (!IsVictory()) TPuzzle::PostDraw();
}

// ---------------------------------------------------------------------------------------------
// TSwapImageButton

TSwapImageButton::TSwapImageButton() = default;
TSwapImageButton::~TSwapImageButton() = default;

void TSwapImageButton::PostCreate(TWindowStyle& style) {
  TButton::PostCreate(style);
  float alpha = static_cast<float>(style.GetNumber("mouseOverAlpha", 0));
  mBackColor = style.GetColor("mouseOverBackColor", TColor{0, 0, 0, 1});
  TWindow* child = FindChild("image2", -1);
  // The class is checked before the cast, since a child of another class under that name would
  // make the static_cast invalid. The pointer does not own the child.
  mImage2 = child && child->IsKindOf(TImage::ClassId()) ? static_cast<TImage*>(child) : nullptr;
  if (!mImage2) {
    Log("SwapImageButton %s: no image2 picture; it draws none", GetName().CStr());
    return;
  }
  // Without "mouseOverAlpha" in the style the picture gets alpha 0.
  mImage2->SetAlpha(alpha);
}

// Replaces the button's drawing with the child's texture in mBackColor; TButton::Draw is not
// called. The position is half the texture's size, so an 80 by 40 picture is placed at (40, 20).
// Without a picture or texture nothing is drawn.
void TSwapImageButton::Draw() {
  std::shared_ptr<TTexture> texture = mImage2 ? mImage2->GetTexture() : nullptr;
  if (!texture) return;
  T2dDrawScope scope;
  TDrawSpec spec(TVec2(static_cast<float>(texture->GetWidth()) * 0.5f, static_cast<float>(texture->GetHeight()) * 0.5f),
                 1.0f, 1.0f, 0);
  spec.mColor = mBackColor;
  texture->Draw(spec);
}
