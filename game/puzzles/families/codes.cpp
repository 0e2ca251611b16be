/*
 * Runs four code-breaking puzzles. In the first, pieces are dragged into slots and tested against
 * a random order; in the second, the window script enters digits that are compared with a random
 * code; the last two share the placing of named pieces on named targets and check themselves once
 * every target is covered. Input handlers and script calls change the state, UpdatePuzzle advances
 * the clocks of the first two, and the draw methods only read it. A win starts the delayed
 * "victory" task and locks the puzzle's UI. The script must supply the second puzzle's code and
 * the last two's pieces and targets before play.
 */
#include "game/puzzles/families/codes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>

#include "core/particles/fxsprite.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/render/color.h"
#include "core/render/rect.h"
#include "core/render/renderer.h"
#include "core/render/sprite.h"
#include "core/render/textlayout.h"
#include "core/render/texture.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/ui/text.h"
#include "game/core/gameelement.h"
#include "game/core/windowmovement.h"
#include "game/puzzles/puzzlefx.h"
#include "game/puzzles/puzzlesprite.h"

namespace {

const char kCorrectSound[] = "audio/sfx/efx_puzzle_password_correct";
const char kWrongSound[] = "audio/sfx/efx_puzzle_password_wrong";
const char kTestSound[] = "audio/sfx/efx_puzzle_password_test";

std::shared_ptr<TSound> EffectSound(const char* name) { return TSound::Get(name, true, 1000); }

// A null sound is skipped, so the puzzles play on silently when a sound was not obtained.
void Play(const std::shared_ptr<TSound>& sound) {
  if (sound) sound->Play(false);
}

// Calls a function of the window script with values (never pasted into script text).
void CallScript(const char* name, std::initializer_list<TScriptArg> args) {
  // Without a window script the call is dropped, so callers can't tell whether the function ran.
  if (TScript* script = GetWindowSystemScript()) script->CallGlobal(name, args);
}

void ShowWindow(const char* name, bool on) { CallScript("EnableWindow", {name, on}); }

// The centre of a child window's rectangle, when the child exists.
bool ChildCentre(TWindow* window, const char* name, TVec2& out) {
  // When the child is missing, out keeps what the caller put in it; both hint routines rely on
  // this by setting a fallback point first.
  TWindow* child = window->FindChild(name, -1);
  if (!child) return false;
  const TRect& r = child->GetRect();
  out = TVec2(static_cast<float>(r.left + r.right) / 2, static_cast<float>(r.top + r.bottom) / 2);
  return true;
}

// A text child shows the text; anything else (or nothing) by that name is left alone.
void SetChildText(TWindow* window, const char* name, const TString& text) {
  TWindow* child = window ? window->FindChild(name, -1) : nullptr;
  if (child && child->IsKindOf(TText::ClassId())) static_cast<TText*>(child)->SetText(text);
}

float Distance(const TVec2& a, const TVec2& b) { return (a - b).Length(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPasswordCracker_1

const std::array<TVec2, TPasswordCracker_1::kSlotCount> TPasswordCracker_1::kHomes = {
    TVec2(431.5f, 192.5f), TVec2(551.5f, 192.5f), TVec2(671.5f, 192.5f), TVec2(791.5f, 192.5f)};
// The slots lie about 103 px apart from left to right, and slot i expects the piece whose id is
// mCode[i].
const std::array<TVec2, TPasswordCracker_1::kSlotCount> TPasswordCracker_1::kSlotCentres = {
    TVec2(454.5f, 341.5f), TVec2(557.5f, 341.5f), TVec2(661.5f, 341.5f), TVec2(764.5f, 341.5f)};

TPasswordCracker_1::TPasswordCracker_1() {
  mBindings = NewWindowSystemBindings();
  mBindings->Member("DoTest", this, &TPasswordCracker_1::DoTest);
}

// The bindings hold this object's address, so they are dropped first, while the other members
// still exist.
TPasswordCracker_1::~TPasswordCracker_1() { mBindings.reset(); }

void TPasswordCracker_1::InitPuzzle(TWindowStyle& style) {
  (void)style;
  mDragged.reset();
  mHovered.reset();
  mFlash.reset();
  mHintPiece.reset();
  mHintClock = 0;
  mFlashClock = 0;
  mAllSlotsFilled = false;
  mHintEffect = TFxSprite::Create(0, "puzzles/passwordcrack_1/fx/hintparticle.lua");
  // An occupant of -1 means an empty slot; otherwise it is the id of the piece lying there.
  for (int i = 0; i < kSlotCount; ++i) mSlots[static_cast<size_t>(i)] = TSlot{kSlotCentres[static_cast<size_t>(i)], -1};
  mPieces.clear();
  // The id runs from 0 and serves three uses: index into mHomes, value in mCode and occupant of a
  // slot. Only the image names count from 1, so id 0 shows piece1.
  for (int id = 0; id < kSlotCount; ++id) {
    const TVec2& home = kHomes[static_cast<size_t>(id)];
    mPieces.push_back(
        CreateGameElement(id, home.x, home.y, TString::Format("puzzles/passwordcrack_1/images/piece%d", id + 1)));
    mHomes[static_cast<size_t>(id)] = home;
  }
  // A shuffle of the four pieces in which slot 0 never takes piece 0.
  auto draw = [] { return static_cast<int>(RandomRange(0, kSlotCount)); };
  // Each slot draws again until its piece differs from those before it, so mCode ends as a
  // permutation. Draws of 2, 2, 0, 3, 1 give 2 0 3 1: the second 2 is rejected because slot 0 has
  // it.
  do mCode[0] = draw();
  while (mCode[0] == 0);
  do mCode[1] = draw();
  while (mCode[1] == mCode[0]);
  do mCode[2] = draw();
  while (mCode[2] == mCode[0] || mCode[2] == mCode[1]);
  do mCode[3] = draw();
  while (mCode[3] == mCode[0] || mCode[3] == mCode[1] || mCode[3] == mCode[2]);
  mCorrectSound = EffectSound(kCorrectSound);
  mWrongSound = EffectSound(kWrongSound);
  mTestSound = EffectSound(kTestSound);
}

void TPasswordCracker_1::SetupPuzzle() {
  for (const auto& piece : mPieces) piece->Load();
}

// Searches by id because mPieces is reordered during play, so a piece's index in it says nothing
// about which piece it is.
std::shared_ptr<TGameElement> TPasswordCracker_1::GetPiece(int id) const {
  for (const auto& piece : mPieces)
    if (piece->GetId() == id) return piece;
  return nullptr;
}

// PostDraw paints in this order, so the last id is the piece on top.
std::vector<int> TPasswordCracker_1::GetDrawOrder() const {
  std::vector<int> ids;
  for (const auto& piece : mPieces) ids.push_back(piece->GetId());
  return ids;
}

int TPasswordCracker_1::GetHintPiece() const { return mHintPiece ? mHintPiece->GetId() : -1; }
int TPasswordCracker_1::GetDraggedPiece() const { return mDragged ? mDragged->GetId() : -1; }
int TPasswordCracker_1::GetHoveredPiece() const { return mHovered ? mHovered->GetId() : -1; }

// A running hint blocks the mouse until UpdatePuzzle releases mHintPiece; a hint that only points
// at the test button sets no piece and blocks nothing.
bool TPasswordCracker_1::InputBlocked() const { return IsVictory() || IsUILocked() || mHintPiece != nullptr; }

// Walks the pieces backwards, against the drawing order, so that where pieces overlap the topmost
// one is hit.
std::shared_ptr<TGameElement> TPasswordCracker_1::PieceAt(const TPoint& p) const {
  for (auto it = mPieces.rbegin(); it != mPieces.rend(); ++it)
    if ((*it)->HitTest(p, 255)) return *it;
  return nullptr;
}

// The rotation keeps the other pieces in their order: with B moved, A B C D becomes A C D B. A
// piece not in the list changes nothing.
void TPasswordCracker_1::MoveToEnd(const std::shared_ptr<TGameElement>& piece) {
  auto it = std::find(mPieces.begin(), mPieces.end(), piece);
  if (it != mPieces.end()) std::rotate(it, it + 1, mPieces.end());
}

// The mirror of MoveToEnd: with C moved, A B C D becomes C A B D, which puts C beneath the rest.
void TPasswordCracker_1::MoveToFront(const std::shared_ptr<TGameElement>& piece) {
  auto it = std::find(mPieces.begin(), mPieces.end(), piece);
  if (it != mPieces.end()) std::rotate(mPieces.begin(), it, it + 1);
}

void TPasswordCracker_1::SetPiecePosition(int piece, float x, float y) {
  if (std::shared_ptr<TGameElement> element = GetPiece(piece)) element->SetPosition(x, y);
}

// Frees the slot that holds the piece and returns its index, or -1 if the piece lay in none. The
// piece itself doesn't move; placing it is the caller's job.
int TPasswordCracker_1::TakePieceFromSlot(int piece) {
  for (int i = 0; i < kSlotCount; ++i) {
    TSlot& slot = mSlots[static_cast<size_t>(i)];
    if (slot.occupant == piece) {
      slot.occupant = -1;
      return i;
    }
  }
  return -1;
}

// Swaps or evicts. If piece 2 comes from slot 0 and goes to slot 3, where piece 1 lies, piece 1
// moves to slot 0; if piece 2 came from outside the slots, piece 1 goes home. The piece leaves its
// old slot first, so that dropping it back on that slot finds it empty instead of swapping the
// piece with itself.
void TPasswordCracker_1::PlacePieceInSlot(int slot, int piece) {
  int from = TakePieceFromSlot(piece);
  TSlot& target = mSlots[static_cast<size_t>(slot)];
  int occupant = target.occupant;
  if (occupant != -1) {
    if (from == -1) {
      const TVec2& home = mHomes[static_cast<size_t>(occupant)];
      SetPiecePosition(occupant, home.x, home.y);
    } else {
      TSlot& source = mSlots[static_cast<size_t>(from)];
      source.occupant = occupant;
      SetPiecePosition(occupant, source.centre.x, source.centre.y);
    }
  }
  target.occupant = piece;
  SetPiecePosition(piece, target.centre.x, target.centre.y);
}

// The first slot nearer than kSnapDistance takes the piece, so if two were in reach the lower
// index would win. False leaves the piece and slots untouched.
bool TPasswordCracker_1::DropOnSlot(const std::shared_ptr<TGameElement>& piece) {
  TVec2 at(piece->GetX(), piece->GetY());
  for (int i = 0; i < kSlotCount; ++i) {
    if (Distance(mSlots[static_cast<size_t>(i)].centre, at) < kSnapDistance) {
      PlacePieceInSlot(i, piece->GetId());
      return true;
    }
  }
  return false;
}

void TPasswordCracker_1::MoveDraggedPiece(const TPoint& p) {
  if (!mDragged) return;
  const std::shared_ptr<TTexture>& texture = mDragged->GetTexture();
  float w = texture ? static_cast<float>(texture->GetWidth()) : 0.0f;
  float h = texture ? static_cast<float>(texture->GetHeight()) : 0.0f;
  // The position is the piece's centre, so the limits are drawn in by half its size to keep its
  // edges inside the drag area. The std::max keeps the upper limit from falling below the lower
  // one for an oversized piece, which std::clamp doesn't allow.
  float x = std::clamp(static_cast<float>(p.x), kDragLeft + w / 2, std::max(kDragLeft + w / 2, kDragRight - w / 2));
  float y = std::clamp(static_cast<float>(p.y), kDragTop + h / 2, std::max(kDragTop + h / 2, kDragBottom - h / 2));
  mDragged->SetPosition(x, y);
}

void TPasswordCracker_1::EnableTestButton(bool on) { ShowWindow("test_button", on); }

// The slot the piece is lifted from stays marked as its own until the release, because
// PlacePieceInSlot needs to know where it came from to swap. MoveToEnd draws the held piece over
// the others.
bool TPasswordCracker_1::OnMouseDown(const TPoint& p) {
  if (InputBlocked()) return true;
  mDragged.reset();
  if (std::shared_ptr<TGameElement> piece = PieceAt(p)) {
    mDragged = piece;
    MoveDraggedPiece(p);
    MoveToEnd(piece);
    PlayOkSound(false);
    // The last test's count spoke of the pieces as they lay: once one moves it no longer holds.
    if (mCountShown) SetChildText(this, "test_number", "-");
    mCountShown = false;
  }
  return true;
}

bool TPasswordCracker_1::OnMouseMove(const TPoint& p) {
  if (InputBlocked()) return true;
  mHovered.reset();
  if (mDragged) {
    MoveDraggedPiece(p);
  } else if (std::shared_ptr<TGameElement> piece = PieceAt(p)) {
    // The hovered piece is raised as well, so its enlarged picture isn't covered by a neighbour
    // and the next hit test finds it first.
    mHovered = piece;
    MoveToEnd(piece);
  }
  RouteMouseMove(p);
  return true;
}

bool TPasswordCracker_1::OnMouseUp(const TPoint& p) {
  (void)p;
  if (InputBlocked()) return true;
  if (mDragged) {
    if (DropOnSlot(mDragged)) {
      // A placed piece goes to the bottom of the drawing order, so that the loose pieces show
      // above it and are picked first.
      MoveToFront(mDragged);
      PlayOkSound(false);
    } else {
      // Released away from every slot, the piece gives up the slot it was lifted from and returns
      // home, so a slot is emptied by dragging its piece off the board's places.
      TakePieceFromSlot(mDragged->GetId());
      const TVec2& home = mHomes[static_cast<size_t>(mDragged->GetId())];
      mDragged->SetPosition(home.x, home.y);
      PlayErrorSound();
    }
  }
  mDragged.reset();
  // Worked out again on each release that isn't blocked, even with nothing held; it governs both
  // the test button and whether DoTest will count.
  mAllSlotsFilled = std::none_of(mSlots.begin(), mSlots.end(), [](const TSlot& s) { return s.occupant == -1; });
  EnableTestButton(mAllSlotsFilled);
  return true;
}

// Does what a release away from the slots does, but without the sound. With nothing held it does
// nothing.
void TPasswordCracker_1::CancelDrag() {
  if (!mDragged) return;
  TakePieceFromSlot(mDragged->GetId());
  const TVec2& home = mHomes[static_cast<size_t>(mDragged->GetId())];
  mDragged->SetPosition(home.x, home.y);
  mDragged.reset();
}

// Counts the slots whose piece agrees with mCode: with code 2 0 3 1 and slots 2 1 3 0 the count is
// 2. It returns true only when solved; with a slot reported empty it returns false and shows no
// count.
bool TPasswordCracker_1::DoTest() {
  // Once solved the lock stays open: a second test changes nothing.
  if (mSolved) return true;
  if (!mAllSlotsFilled) return false;
  int correct = 0;
  for (int i = 0; i < kSlotCount; ++i)
    if (mSlots[static_cast<size_t>(i)].occupant == mCode[static_cast<size_t>(i)]) ++correct;
  SetChildText(this, "test_number", TString::Format("%d", correct));
  mCountShown = true;
  Log("TPasswordCracker_1: test, %d of %d right", correct, kSlotCount);
  Play(mTestSound);
  if (correct == kSlotCount) {
    mSolved = true;
    Play(mCorrectSound);
    // The pieces are hidden and made unhittable for the wait before "victory", as the lock alone
    // is no part of their own state.
    for (const auto& piece : mPieces) {
      piece->SetVisible(false);
      piece->SetHitWhenHidden(false);
    }
    StartDelayedTask("victory", kVictoryDelayMs, true);
    SetPuzzleUIlock(true);
    return true;
  }
  Play(mWrongSound);
  // Holding a texture in mFlash is what starts the flash: PostDraw shows it over all four slots
  // until UpdatePuzzle lets it go.
  mFlash = TTexture::Get("puzzles/passwordcrack_1/images/test", 0);
  mFlashClock = 0;
  return false;
}

// Points out the first slot, from the left, without its right piece. That piece pulses where it
// lies and again at the slot, but isn't moved. If every slot is right, the effect goes to the test
// button instead.
void TPasswordCracker_1::DoHint() {
  // A piece held while a hint begins goes back first: the hint blocks the release.
  CancelDrag();
  for (int i = 0; i < kSlotCount; ++i) {
    const TSlot& slot = mSlots[static_cast<size_t>(i)];
    int wanted = mCode[static_cast<size_t>(i)];
    if (slot.occupant != wanted) {
      mHintPiece = GetPiece(wanted);
      mHintClock = 0;
      mHintTarget = slot.centre;
      MoveToEnd(mHintPiece);
      RestartEffectAt(mHintEffect, slot.centre);
      return;
    }
  }
  TVec2 button(0, 0);
  ChildCentre(this, "test_button", button);
  RestartEffectAt(mHintEffect, button);
}

bool TPasswordCracker_1::UpdatePuzzle(int elapsed) {
  // The clock stops at exactly kHintMs and the piece is released only on the following update, so
  // a frame can be drawn at the end value, where the glow has faded to nothing. The flash below
  // ends the same way.
  if (mHintPiece) {
    if (mHintClock >= kHintMs)
      mHintPiece.reset();
    else
      mHintClock = std::min(mHintClock + elapsed, kHintMs);
  }
  if (mFlash) {
    if (mFlashClock >= kFlashMs)
      mFlash.reset();
    else
      mFlashClock = std::min(mFlashClock + elapsed, kFlashMs);
  }
  return true;
}

// Scale swells once in the first half of the hint: at t = 0.25 the sine is 1, giving 1.4, and
// whenever the sum falls under 1 the piece keeps its natural size. The glow rises from 0 to full
// at t = 0.5 and back. Alpha blending is restored at the end because the pieces drawn next expect
// it.
void TPasswordCracker_1::DrawPulsing(const std::shared_ptr<TGameElement>& piece, float x, float y) const {
  float t = static_cast<float>(mHintClock) / kHintMs;
  float scale = std::max(std::sin(2 * std::numbers::pi_v<float> * t) + 0.4f, 1.0f);
  float glow = std::sin(std::numbers::pi_v<float> * t);
  TRenderer* renderer = TRenderer::Instance();
  piece->Draw(x, y, 1.0f, scale, 0.0f, 0);
  renderer->SetBlendMode(kBlendAdditive);
  piece->Draw(x, y, glow, scale, 0.0f, 0);
  renderer->SetBlendMode(kBlendAlpha);
}

void TPasswordCracker_1::PostDraw() {
  if (IsVictory() || IsUILocked()) return;
  TPuzzle::PostDraw();
  T2dDrawScope scope;
  if (!scope.IsActive()) return;
  TRenderer* renderer = TRenderer::Instance();
  for (const auto& piece : mPieces) {
    float x = piece->GetX(), y = piece->GetY();
    if (mHintPiece) {
      if (piece == mHintPiece) {
        DrawPulsing(piece, x, y);
      } else {
        // A solid black copy with the piece at half alpha over it gives a darkened piece that is
        // still opaque, so the hinted one stands out.
        TDrawSpec dark(TVec2(x, y), 1.0f, 1.0f, 0);
        dark.mColor = TColor{0, 0, 0, 1};
        piece->Draw(dark);
        piece->Draw(x, y, 0.5f, 1.0f, 0.0f, 0);
      }
    } else if (piece == mHovered) {
      piece->Draw(TDrawSpec(TVec2(x, y), 1.0f, 1.1f, 0));
      renderer->SetBlendMode(kBlendAdditive);
      piece->Draw(TDrawSpec(TVec2(x, y), 0.2f, 1.1f, 0));
      renderer->SetBlendMode(kBlendAlpha);
    } else if (piece == mDragged) {
      piece->Draw(x, y, 0.7f, 1.0f, 0.0f, 0);
    } else {
      piece->Draw();
    }
  }
  if (mHintPiece) DrawPulsing(mHintPiece, mHintTarget.x, mHintTarget.y);
  if (mFlash) {
    // Half a sine wave: the flash starts at nothing, is full halfway through kFlashMs and ends at
    // nothing.
    float alpha = std::sin(std::numbers::pi_v<float> * static_cast<float>(mFlashClock) / kFlashMs);
    for (const TSlot& slot : mSlots) mFlash->DrawAt(slot.centre.x, slot.centre.y, alpha, 1.0f, 0.0f, 0);
  }
  DrawEffect(mHintEffect);
}

// ---------------------------------------------------------------------------------------------
// TPasswordCracker_2

TPasswordCracker_2::TPasswordCracker_2() {
  mBindings = NewWindowSystemBindings();
  mBindings->Member("DoTest", this, &TPasswordCracker_2::DoTest);
  mBindings->Member("FillDigit", this, &TPasswordCracker_2::FillDigit);
  mBindings->Member("GetNextUnfilledDigit", this, &TPasswordCracker_2::GetNextUnfilledDigit);
  mBindings->Member("ResetDigits", this, &TPasswordCracker_2::ResetDigits);
  mBindings->Member("CreateVictoryPannel", this, &TPasswordCracker_2::CreateVictoryPannel);
}

TPasswordCracker_2::~TPasswordCracker_2() { mBindings.reset(); }

// Only the effect and sounds are prepared here; the code stays empty until the script calls
// CreateVictoryPannel, and an empty code can't be solved.
void TPasswordCracker_2::InitPuzzle(TWindowStyle& style) {
  (void)style;
  mHintEffect = TFxSprite::Create(0, "puzzles/passwordcrack_2/fx/hintparticle.lua");
  mCorrectSound = EffectSound(kCorrectSound);
  mWrongSound = EffectSound(kWrongSound);
  mTestSound = EffectSound(kTestSound);
}

// Asking for a position outside the code adds it with digit 0. As DoTest needs mCode.size() right
// digits, such a call makes the code longer; use find where the code must stay as it is.
int TPasswordCracker_2::CodeDigit(int position) { return mCode.try_emplace(position, 0).first->second; }

TString TPasswordCracker_2::GetDigitText(int position) const {
  auto it = mDisplay.find(position);
  return it == mDisplay.end() ? TString() : it->second;
}

// The text is kept in mDisplay even if the window lacks the matching child, so ResetDigits still
// knows the position.
void TPasswordCracker_2::SetDigitText(int position, const TString& text) {
  mDisplay[position] = text;
  TWindow* display = FindChild("hintdisplay", -1);
  SetChildText(display, TString::Format("hintdigit%d", position).CStr(), text);
}

void TPasswordCracker_2::CreateVictoryPannel(int count, int lowest, int highest) {
  if (count < 1 || highest < lowest) {
    Log("TPasswordCracker_2: CreateVictoryPannel(%d, %d, %d) refused: it needs a count of 1 or more and "
        "lowest <= highest",
        count, lowest, highest);
    return;
  }
  if (count > kMaxDigits) {
    Log("TPasswordCracker_2: CreateVictoryPannel count %d cut to %d", count, kMaxDigits);
    count = kMaxDigits;
  }
  // A digit from lowest to highest: lowest + random mod (highest - lowest + 1), without overflow.
  int64_t span = int64_t(highest) - lowest + 1;
  for (int i = 1; i <= count; ++i) {
    uint32_t r = RandomRange(0, static_cast<uint32_t>(std::min<int64_t>(span, UINT32_MAX)));
    mCode[i] = static_cast<int>(lowest + static_cast<int64_t>(r));
    mDisplay[i] = "#";
  }
  ResetDigits();
}

void TPasswordCracker_2::ResetDigits() {
  mEntered.clear();
  // The positions are copied out first, since SetDigitText writes to the map that would otherwise
  // be walked. The code itself is kept, so the player tries the same one again.
  std::vector<int> positions;
  for (const auto& [position, text] : mDisplay) positions.push_back(position);
  for (int position : positions) SetDigitText(position, "#");
}

// Every entry is recorded, but only a right digit is shown; a wrong one leaves the display as it
// was. A second entry at a position replaces the first.
void TPasswordCracker_2::FillDigit(int position, int digit) {
  mEntered[position] = digit;
  if (digit == CodeDigit(position)) SetDigitText(position, TString::Format("%d", digit));
}

// Counts entries, so it relies on positions being filled in order from 1: with 1 and 2 entered it
// gives 3. With a full code it gives one past the last position.
int TPasswordCracker_2::GetNextUnfilledDigit() { return static_cast<int>(mEntered.size()) + 1; }

bool TPasswordCracker_2::DoTest() {
  // Once solved the door stays open: a second test neither sounds nor slides it again.
  if (mSolved) return true;
  int right = 0;
  for (const auto& [position, digit] : mEntered)
    if (digit == CodeDigit(position)) ++right;
  SetChildText(this, "rightdigitsnumber", TString::Format("%d", right));
  Log("TPasswordCracker_2: test, %d of %d right", right, static_cast<int>(mCode.size()));
  Play(mTestSound);
  // An empty code is never cracked.
  if (!mCode.empty() && right == static_cast<int>(mCode.size())) {
    mSolved = true;
    Play(mCorrectSound);
    if (TWindow* door = FindChild("door", -1)) {
      // The door keeps its height and moves kDoorSlide to the left of where it stands now. Without
      // a door child or a platform the puzzle is still won, just without the slide.
      const TRect& r = door->GetRect();
      if (TPlatform* platform = GetPlatform())
        platform->AddTask(new TGenericWindowMovement(GetAliveFlag(), door, r.left, r.top, r.left - kDoorSlide, r.top,
                                                     kDoorMs, 0, std::numbers::pi_v<float> / 2));
    }
    StartDelayedTask("victory", kVictoryDelayMs, true);
    SetPuzzleUIlock(true);
    return true;
  }
  Play(mWrongSound);
  return false;
}

// Finds the position to reveal: the first wrong entry, or the one after the last entry if none is
// wrong. With code 4 7 2 and entries 4 9 it reveals the 7 at position 2; with only the 4 entered,
// also position 2; with nothing entered, position 1. The loop runs on past a wrong entry because
// right must count them all.
void TPasswordCracker_2::DoHint() {
  TVec2 effect(kHintEffectX, kHintEffectY);
  int right = 0;
  int hint = 0;
  bool wrongMet = false;
  for (const auto& [position, digit] : mEntered) {
    bool isRight = digit == CodeDigit(position);
    if (isRight) ++right;
    if (wrongMet) continue;
    hint = position;
    if (!isRight) wrongMet = true;
  }
  if (right == static_cast<int>(mCode.size())) {
    ChildCentre(this, "test_button", effect);
  } else {
    if (!wrongMet) {
      hint += 1;
      // A gap in the entries must not grow the code: reveal the first position not entered right.
      if (mCode.find(hint) == mCode.end()) {
        for (const auto& [position, digit] : mCode) {
          auto entered = mEntered.find(position);
          if (entered == mEntered.end() || entered->second != digit) {
            hint = position;
            break;
          }
        }
      }
    }
    // Only the display changes: mEntered is left alone, so the player still has to enter the
    // revealed digit.
    SetDigitText(hint, TString::Format("%d", CodeDigit(hint)));
    RunWindowSystemText("OnHint(true)");
    mHintClock = 0;
    mHintActive = true;
  }
  RestartEffectAt(mHintEffect, effect);
}

// Reads the place back from the effect's transform, whose third row holds the offset; before
// InitPuzzle has made an effect it gives the default vector.
TVec2 TPasswordCracker_2::GetHintEffectPosition() const {
  if (!mHintEffect) return TVec2();
  return TVec2(mHintEffect->mSpec.mTransform.m[2][0], mHintEffect->mSpec.mTransform.m[2][1]);
}

bool TPasswordCracker_2::UpdatePuzzle(int elapsed) {
  if (!mHintActive) return true;
  if (mHintClock > kHintMs) {
    mHintClock = kHintMs;
    RunWindowSystemText("OnHint(false)");
    mHintActive = false;
  } else {
    TWindowAnim* task = GetAnimTask();
    int t = task ? task->GetTime() : 0;
    // The second modulo keeps the phase from going negative: a time of -1 gives kBlinkCycleMs - 1,
    // where a plain remainder would give -1 and count as shown. The blink follows the window's
    // animation time, while mHintClock alone decides when the hint ends.
    int phase = ((t % kBlinkCycleMs) + kBlinkCycleMs) % kBlinkCycleMs;
    ShowWindow("hintdisplay", phase < kBlinkShownMs);
    mHintClock += elapsed;
  }
  return true;
}

TString TPasswordCracker_2::GetDebugText() const {
  TString digits;
  // Digits 4 and 7 come out as ". 4 .. 7 .".
  for (const auto& [position, digit] : mCode) digits += TString::Format(". %d .", digit);
  return TString::Format("Right Sequence: {%s}", digits.CStr());
}

void TPasswordCracker_2::PostDraw() {
  T2dDrawScope scope;
  if (!scope.IsActive()) return;
  DrawEffect(mHintEffect);
  if (!IsDebugOverlay()) return;
  TRenderer::Instance()->FillRect(TRect(774, 0, 1024, 20), TColor{1, 1, 1, 1}, nullptr);
  if (TTextLayout* layout =
          TTextLayout::Create(GetDebugText(), 250, 12, 5, "fonts/komika.mvec", 10, TColor{0, 0, 0, 1})) {
    layout->Draw(TVec2(774, 0), 20, 1.0f, 0, 1.0f, nullptr);
    // The layout is made anew for each frame of the overlay, so it must be deleted here or every
    // frame would leave one behind.
    TTextLayout::Delete(layout);
  }
}

// ---------------------------------------------------------------------------------------------
// TPasswordCracker_3

// Held chips look lifted: half seen and a fifth larger; the ghost of a hint is half seen too.
TPasswordCracker_3::TPasswordCracker_3() : TDragPuzzle(TDragBoard::TLook{0.5f, 1.2f, std::nullopt, 0.5f}) {
  mBindings = NewWindowSystemBindings();
  mBindings->Member("DoHint", this, &TPasswordCracker_3::ScriptDoHint);
  mBindings->Member("AddVictoryPosition", this, &TPasswordCracker_3::AddVictoryPosition);
  mBindings->Member("AddPiece", this, &TPasswordCracker_3::AddPiece);
  mBindings->Member("SetPlaceMark", this, &TPasswordCracker_3::SetPlaceMark);
}

TPasswordCracker_3::~TPasswordCracker_3() { mBindings.reset(); }

void TPasswordCracker_3::InitPuzzle(TWindowStyle& style) {
  (void)style;
  mBoard.SetHintEffect(TFxSprite::Create(0, "puzzles/jigsaw_1/fx/hintparticle.lua"));
  mPlacementSound = EffectSound("audio/sfx/efx_puzzle_jigsaw_right_place");
}

// The name ties a target to its piece: a piece is right when its own name equals the target's. The
// checks count names numbered from 1, "chip1" or "chair1" and on, so a target named otherwise can
// never count as right. Adding a name again moves its target.
void TPasswordCracker_3::AddVictoryPosition(const TString& name, float x, float y) { mTargets[name] = TVec2(x, y); }

// Half sizes below zero become zero, so the range tests in OnPlaceMark are never turned inside out
// by them. Without this call only the distance to the target counts.
void TPasswordCracker_3::SetPlaceMark(float below, float halfWidth, float halfHeight) {
  mMark = TPlaceMark{below, std::max(halfWidth, 0.0f), std::max(halfHeight, 0.0f)};
}

void TPasswordCracker_3::AddPiece(const TString& name, const TString& image, float x, float y) {
  std::shared_ptr<TPuzzleSprite> piece = TPuzzleSprite::Create(name, image, TVec2(x, y));
  std::shared_ptr<TTexture> texture = piece->GetSprite()->GetSharedMember();
  float w = texture ? static_cast<float>(texture->GetWidth()) : 0.0f;
  float h = texture ? static_cast<float>(texture->GetHeight()) : 0.0f;
  // The script gives the top left corner, but positions here are centres: a 40 by 20 image at
  // (100, 50) is centred, and has its home, at (120, 60). Without a texture the point is used as
  // it is.
  piece->SetPosition(x + w / 2, y + h / 2);
  piece->SetHomePosition(x + w / 2, y + h / 2);
  mBoard.Pieces().push_back(piece);
}

// The exact comparison works because DropDragged sets a placed piece to the target's own
// coordinates. A piece merely close to the point is not found.
std::shared_ptr<TPuzzleSprite> TPasswordCracker_3::PieceAt(const TVec2& position) const {
  for (const auto& piece : mBoard.Pieces())
    if (piece->GetPosition() == position) return piece;
  return nullptr;
}

TString TPasswordCracker_3::PieceNameAt(const TVec2& position) const {
  std::shared_ptr<TPuzzleSprite> piece = PieceAt(position);
  return piece ? piece->GetName() : TString();
}

bool TPasswordCracker_3::OnPlaceMark(const TVec2& target, const TVec2& at) const {
  // The mark as wide as it is drawn, from the target down to the mark's lower edge: a piece
  // released on the mark, or standing over it, is where the board shows its place.
  if (!mMark) return false;
  // With the target at (100, 100), below 50 and half sizes 30 and 10, a piece counts from x 70 to
  // 130 and y 100 to 160.
  return std::abs(at.x - target.x) <= mMark->halfWidth && at.y >= target.y &&
         at.y <= target.y + mMark->below + mMark->halfHeight;
}

// Gives the first target in reach, not the nearest. The pointer leads into mTargets, so it must
// not be kept beyond a change to that map.
const TVec2* TPasswordCracker_3::TargetNear(const TPuzzleSprite& piece) const {
  TVec2 at = piece.GetPosition();
  for (const auto& [name, centre] : mTargets)
    if (Distance(centre, at) < kReach || OnPlaceMark(centre, at)) return &centre;
  return nullptr;
}

bool TPasswordCracker_3::IsNearTarget() const {
  const std::shared_ptr<TPuzzleSprite>& held = mBoard.GetHeld();
  return held && TargetNear(*held) != nullptr;
}

// Unlike the first puzzle there is no swap: a named piece already on the target is sent home. An
// unnamed one is left there, as the check for full targets treats it as nothing. The dropped piece
// may itself be found at the target, and is then simply placed again.
void TPasswordCracker_3::DropDragged() {
  std::shared_ptr<TPuzzleSprite> dropped = mBoard.Release();
  if (!dropped) return;
  if (const TVec2* target = TargetNear(*dropped)) {
    TVec2 at = *target;
    std::shared_ptr<TPuzzleSprite> there = PieceAt(at);
    if (there && there != dropped && there->GetName().Length() > 0) there->ReturnHome();
    dropped->SetPosition(at.x, at.y);
    Play(mPlacementSound);
  } else {
    dropped->ReturnHome();
  }
}

void TPasswordCracker_3::CheckWhenFull() {
  // With no targets there is nothing to place: no check, no win.
  if (mTargets.empty()) return;
  for (const auto& [name, centre] : mTargets) {
    if (PieceNameAt(centre).Length() == 0) {
      mBoard.ClearHover();
      return;
    }
  }
  CheckPlacement();
}

bool TPasswordCracker_3::OnMouseUp(const TPoint& p) {
  (void)p;
  if (IsVictory()) return true;
  if (IsUILocked() || mBoard.IsHintRunning()) return true;
  // The order matters: the drop settles the board, the old lights go out, and only then does the
  // check switch on those that hold now.
  DropDragged();
  RunWindowSystemText("DisableLights()");
  CheckWhenFull();
  return true;
}

// The lights vector needs at least one element more than there are targets, since it is indexed by
// the number in the name and element 0 stays unused. Entries are only ever set to true here, so
// the caller passes it filled with false.
int TPasswordCracker_3::CountInPlace(const char* pattern, std::vector<bool>& lights) const {
  int right = 0;
  int count = static_cast<int>(mTargets.size());
  for (int i = 1; i <= count; ++i) {
    TString name = TString::Format(pattern, i);
    // find, never [], so a name that is no target stays no target
    auto target = mTargets.find(name);
    if (target != mTargets.end() && PieceNameAt(target->second) == name) {
      ++right;
      lights[static_cast<size_t>(i)] = true;
    }
  }
  return right;
}

void TPasswordCracker_3::Win() {
  mSolved = true;
  StartDelayedTask("victory", kVictoryDelayMs, true);
  SetPuzzleUIlock(true);
  PlayOkSound(false);
}

void TPasswordCracker_3::CheckPlacement() {
  int count = static_cast<int>(mTargets.size());
  // Large enough for both uses: the chips are numbered up to the count of targets, while the chain
  // indexes the lights by its own numbers even if there are fewer targets.
  int lightCount = std::max(count, static_cast<int>(kChain.size()));
  std::vector<bool> lights(static_cast<size_t>(lightCount) + 1, false);
  int right = CountInPlace("chip%d", lights);
  // A chip's light holds only if the one before it in the chain is lit. With the second of four
  // misplaced, the first stays lit and the other three go dark, even if rightly placed. The walk
  // must go forward so that a break carries on; the win uses right, which was counted before this.
  for (size_t i = 1; i < kChain.size(); ++i)
    lights[static_cast<size_t>(kChain[i])] = lights[static_cast<size_t>(kChain[i - 1])] && lights[static_cast<size_t>(kChain[i])];
  for (int j = 1; j <= lightCount; ++j)
    if (lights[static_cast<size_t>(j)]) CallScript("EnableLight", {TString::Format("chip%d", j), true});
  Log("TPasswordCracker_3: check, %d of %d in place", right, count);
  if (right == count)
    Win();
  else
    PlayErrorSound();
}

// Picks the first target without its own piece, raises that piece and starts the hint with both.
// If no piece bears the name, the hint runs with the target alone; if all are in place, with
// neither.
void TPasswordCracker_3::DoHint() {
  if (mBoard.IsHintRunning()) return;
  // A held chip goes home first, so that it counts where it rests.
  mBoard.Cancel();
  for (const auto& [name, centre] : mTargets) {
    if (PieceNameAt(centre) != name) {
      std::shared_ptr<TPuzzleSprite> piece = FindPiece(name);
      if (piece) mBoard.Raise(piece);
      mBoard.StartHint(piece, centre);
      return;
    }
  }
  mBoard.StartHint(nullptr, std::nullopt);
}

// Shared by both board puzzles, this one calling it from PostDraw and TPasswordCracker_5 from
// Draw. The board is told whether the held piece would be taken by a target if released now.
void TPasswordCracker_3::DrawBoard() {
  TPuzzle::PostDraw();
  T2dDrawScope scope;
  if (!scope.IsActive()) return;
  mBoard.Draw(IsNearTarget());
}

void TPasswordCracker_3::PostDraw() { DrawBoard(); }

// ---------------------------------------------------------------------------------------------
// TPasswordCracker_5

void TPasswordCracker_5::Draw() { DrawBoard(); }

bool TPasswordCracker_5::OnMouseUp(const TPoint& p) {
  (void)p;
  if (IsVictory()) return true;
  // The pop-up is hidden before the lock and hint tests, so a click clears it even when the board
  // doesn't accept the drop.
  ShowWindow("error_pop", false);
  if (IsUILocked() || mBoard.IsHintRunning()) return true;
  DropDragged();
  CheckWhenFull();
  return true;
}

void TPasswordCracker_5::DoHint() {
  ShowWindow("error_pop", false);
  TPasswordCracker_3::DoHint();
}

void TPasswordCracker_5::CheckPlacement() {
  int count = static_cast<int>(mTargets.size());
  // Needed only because CountInPlace writes to it; the chairs have no lights, so the marks are not
  // read.
  std::vector<bool> inPlace(static_cast<size_t>(count) + 1, false);
  int right = CountInPlace("chair%d", inPlace);
  Log("TPasswordCracker_5: check, %d of %d in place", right, count);
  if (right == count) {
    Win();
    return;
  }
  CallScript("EnableError", {right});
  // Counts the "error_message" tasks still to end. After two failed checks in quick succession it
  // is 2; the first end brings it to 1 and the pop-up stays, the second to 0 and it goes.
  ++mPendingErrors;
  StartDelayedTask("error_message", kErrorMs, true);
  PlayErrorSound();
}

void TPasswordCracker_5::OnDelayedTask(TString name) {
  // The base class sees every task first, including the "victory" that Win starts and that isn't
  // handled here.
  TPuzzle::OnDelayedTask(name);
  if (name == TString("error_message")) {
    // Only the last failed check's time hides the pop-up it showed.
    if (mPendingErrors > 0) --mPendingErrors;
    if (mPendingErrors == 0) ShowWindow("error_pop", false);
  }
}
