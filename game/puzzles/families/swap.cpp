/*
 * Runs puzzles in which two clicked pieces trade places. TSwapBoard holds the shared play: the
 * first click selects, the second swaps, pieces that reach a final place are taken off after a
 * short flash, and the board is won when none remain. Its subclasses supply the pieces, either
 * from style tables read in InitPuzzle and used in SetupPuzzle, or from script calls in
 * TSwapOrder_3. TPasswordCracker_4 has its own simpler swapping, takes nothing off and judges the
 * arrangement only when DoTest is called.
 */
#include "game/puzzles/families/swap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/audio/sound.h"
#include "core/particles/fxsprite.h"
#include "core/platform/gamestate.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/stringtable.h"
#include "core/render/renderer.h"
#include "core/render/sprite.h"
#include "core/render/sprites/animatedsprite.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/script/windowstyle.h"
#include "core/ui/text.h"
#include "game/core/settings.h"
#include "game/puzzles/puzzlefx.h"

namespace {

constexpr int kOpaque = 255;
constexpr int kWholeRect = -1;
const char* const kRightPlaceSound = "audio/sfx/efx_puzzle_jigsaw_right_place";
constexpr int kSoundGroup = 1000;

// A style number truncated toward zero, kept inside the int range.
int StyleInt(TWindowStyle& style, const char* key, double def) {
  // Truncation drops the fraction on either side of zero: 2.9 gives 2 and -2.9 gives -2.
  double v = std::trunc(style.GetNumber(key, def));
  // NaN has to be caught before the clamp, which would let it through, and converting it to int is
  // undefined.
  if (std::isnan(v)) return 0;
  // A number such as 1e12 becomes the largest int; converting it without the clamp would be
  // undefined.
  v = std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
  return static_cast<int>(v);
}

TDrawSpec FreshSpec() { return TDrawSpec(TVec2(0, 0), 1.0f, 1.0f, 0); }

void SetBlend(int mode) {
  if (TRenderer* renderer = TRenderer::Instance()) renderer->SetBlendMode(mode);
}

// The sprite and its children once more, added over what is drawn, at the alpha.
void DrawAdditive(TPuzzleSprite& piece, float alpha) {
  // The alpha and the blend mode are changed only for this one draw and then set to 1 and to
  // normal blending. The earlier values are not saved, so a piece with another alpha of its own
  // would lose it here.
  std::shared_ptr<TSprite> sprite = piece.GetSprite();
  SetBlend(kBlendAdditive);
  sprite->mSpec.mAlpha = alpha;
  sprite->Draw(FreshSpec(), -1);
  sprite->mSpec.mAlpha = 1.0f;
  SetBlend(kBlendAlpha);
}

// Returns the overlay already playing; the caller attaches it to a piece, and ClearAnimations
// later removes it.
std::shared_ptr<TAnimatedSprite> PlaySelection(TPuzzle& puzzle, const TString& animation) {
  std::shared_ptr<TAnimatedSprite> overlay = puzzle.CreateAnimatedSprite(animation);
  overlay->Play("DoAnim");
  return overlay;
}

// The level being played, for the log lines that tell a watcher (the end-to-end solver) where
// the board stands.
int LevelNumber() {
  if (TSettings* settings = TSettings::Get()) return settings->GetCurrentLevel();
  return GameStateOf("level").ToInt();
}

TString StringOf(const char* label) {
  TPlatform* platform = GetPlatform();
  TStringTable* table = platform ? platform->GetStringTable() : nullptr;
  // Without a platform or a string table the label itself is shown, so the caller still gets a
  // text.
  return table ? table->GetString(label) : TString(label);
}

}  // namespace

// Reads a Lua table of the form name = {x = .., y = ..} into the map and returns how many entries
// were tables; other entries are skipped and not counted. A missing table gives 0 and leaves the
// map alone, and a name already in the map is overwritten.
int ReadSwapPositionTable(TWindowStyle& style, const char* key, std::map<TString, TVec2>& into) {
  std::unique_ptr<TLuaTable> table(style.GetTable(key));
  if (!table) return 0;
  lua_State* L = table->GetState();
  TLuaStackGuard guard(L);
  table->Push();
  int outer = lua_gettop(L);
  int count = 0;
  lua_pushnil(L);
  while (lua_next(L, outer) != 0) {
    if (lua_istable(L, -1)) {
      // The key is converted on a copy: turning a number key into a string in place would change
      // the key that lua_next needs to continue.
      lua_pushvalue(L, -2);
      TString name = LuaToString(L, -1);
      lua_pop(L, 1);
      int inner = lua_gettop(L);
      TVec2 position(0, 0);
      lua_pushnil(L);
      while (lua_next(L, inner) != 0) {
        lua_pushvalue(L, -2);
        // Any key other than "x" is written to y, so an entry should hold nothing but x and y. A
        // coordinate left out stays 0.
        bool isX = LuaToString(L, -1) == TString("x");
        lua_pop(L, 1);
        float value = static_cast<float>(lua_tonumber(L, -1));
        (isX ? position.x : position.y) = value;
        lua_pop(L, 1);
      }
      into[name] = position;
      ++count;
    }
    // Drops the value and leaves the key on the stack, which lua_next takes to find the next
    // entry.
    lua_pop(L, 1);
  }
  return count;
}

// ---------------------------------------------------------------------------------------------
// TSwapBoard

TSwapBoard::TSwapBoard(const TPolicy& policy, bool scriptCheck) : mPolicy(policy) {
  mBindings = NewWindowSystemBindings();
  // A board made with scriptCheck false does not offer the check to the script; TSwapOrder_3 runs
  // it itself at the end of CreateCards.
  if (scriptCheck) mBindings->Member("CheckFirstPositions", this, &TSwapBoard::CheckFirstPositions);
}

TSwapBoard::~TSwapBoard() { mBindings.reset(); }

void TSwapBoard::LoadRightPlaceSound() { mRightPlaceSound = TSound::Get(kRightPlaceSound, true, kSoundGroup); }

// The count returned is used by the callers both as the number of pieces to make and as the number
// still to be placed.
int TSwapBoard::ReadFinalTable(TWindowStyle& style, const char* key) {
  std::map<TString, TVec2> places;
  int count = ReadSwapPositionTable(style, key, places);
  for (const auto& [name, position] : places) SetFinalPosition(name, position);
  return count;
}

void TSwapBoard::AddPiece(const TString& name, const TString& image, bool finalsDefault) {
  auto start = mInitial.find(name);
  // The start position is read once, at creation, so one set later doesn't move the piece. A name
  // without a start begins at (0, 0).
  TVec2 at = start == mInitial.end() ? TVec2(0, 0) : start->second;
  std::shared_ptr<TPuzzleSprite> piece = TPuzzleSprite::Create(name, image, TVec2(0, 0));
  piece->SetPosition(at.x, at.y);
  mPieces.push_back(piece);
  // A piece with no final place could never be taken off and the board never won, so boards that
  // ask for the default get (0, 0) as the place. Places already known are kept.
  if (finalsDefault && mFinals.find(name) == mFinals.end()) SetFinalPosition(name, TVec2(0, 0));
}

void TSwapBoard::MakeHighlight(const TString& image, const TString& startPiece) {
  mHighlight = TPuzzleSprite::Create("mouseover", image, TVec2(0, 0));
  // The frame marks the piece under the pointer or the chosen one, never a piece the player
  // didn't point at: hidden until the pointer comes over a piece.
  SetHighlightVisible(false);
  // The pieces have to be added before this call for the frame to get a starting place; on an
  // empty board it stays at the origin until something moves it.
  if (mPieces.empty()) return;
  const std::vector<TVec2>& finals = GetFinalPositions(startPiece);
  if (!finals.empty()) mHighlight->SetPosition(finals.front().x, finals.front().y);
}

void TSwapBoard::MakeHintEffect(const TString& script) { mHintEffect = TFxSprite::Create(0, script); }

std::shared_ptr<TPuzzleSprite> TSwapBoard::FindPiece(const TString& name) const {
  for (const auto& piece : mPieces)
    if (piece->GetName() == name) return piece;
  return nullptr;
}

const std::vector<TVec2>& TSwapBoard::GetFinalPositions(const TString& name) const {
  // A static empty list lets the method return a reference for an unknown name too.
  static const std::vector<TVec2> kNone;
  auto it = mFinals.find(name);
  return it == mFinals.end() ? kNone : it->second;
}

// A piece may have several final places, and any of them will do. Positions are compared for
// equality, without a snap distance, because a swap only hands over existing positions; the start
// and final tables therefore have to use the same numbers for the same place.
bool TSwapBoard::IsAtFinalPosition(const TPuzzleSprite& piece) const {
  const std::vector<TVec2>& finals = GetFinalPositions(piece.GetName());
  TVec2 at = piece.GetPosition();
  return std::any_of(finals.begin(), finals.end(), [&](const TVec2& p) { return p == at; });
}

// Looks for the first final place of the piece that is not already rightly occupied. If a card may
// lie at A or B and another card that also belongs at A lies there, the target is B. When all are
// occupied the last one is returned, and without any place (0, 0).
TVec2 TSwapBoard::HintTarget(const TPuzzleSprite& piece) const {
  TVec2 target(0, 0);
  for (const TVec2& place : GetFinalPositions(piece.GetName())) {
    target = place;
    bool held = std::any_of(mPieces.begin(), mPieces.end(), [&](const std::shared_ptr<TPuzzleSprite>& other) {
      // A piece that merely lies on the place without belonging there doesn't hold it, since the
      // swap will move it away. Pieces taken off remain in mPieces and so still count as holders.
      if (other->GetName() == piece.GetName() || !(other->GetPosition() == place)) return false;
      const std::vector<TVec2>& its = GetFinalPositions(other->GetName());
      return std::find(its.begin(), its.end(), place) != its.end();
    });
    if (!held) break;
  }
  return target;
}

// mSwapping covers the flash after a swap, when the selection pointers are still in use, and mWon
// the time from the last piece until victory.
bool TSwapBoard::InputBlocked() const { return IsVictory() || IsUILocked() || mSwapping || mWon; }

void TSwapBoard::SetHighlightVisible(bool visible) {
  if (mHighlight) mHighlight->GetSprite()->SetVisible(visible);
}

TVec2 TSwapBoard::FirstActivePosition() const {
  for (const auto& piece : mPieces)
    if (piece->IsActive()) return piece->GetPosition();
  // With no piece left the frame's own position is returned, so moving the frame there changes
  // nothing.
  return mHighlight ? mHighlight->GetPosition() : TVec2(0, 0);
}

// Used by both the first click and the hint, so a hinted piece is chosen exactly as if the player
// had clicked it. The frame must exist by then.
void TSwapBoard::Select(const std::shared_ptr<TPuzzleSprite>& piece) {
  mFirst = piece;
  // The chosen piece wears the frame until the swap: the one clear mark on the board.
  TVec2 at = piece->GetPosition();
  mHighlight->SetPosition(at.x, at.y);
  SetHighlightVisible(true);
  TString animation = mPolicy.selectionOverlay ? SelectionAnimation() : TString();
  if (animation.Length() > 0) piece->AddAnimation(PlaySelection(*this, animation));
}

// The piece stays in mPieces and is only dismissed. Callers must pass a piece once, since each
// call lowers mRemaining.
void TSwapBoard::TakeOff(const std::shared_ptr<TPuzzleSprite>& piece) {
  piece->Dismiss();
  --mRemaining;
  Log("%s: %s placed, %d left (level %d)", GetClassName().CStr(), piece->GetName().CStr(), mRemaining,
      LevelNumber());
}

// Takes off the pieces that already start on a final place. It doesn't start the win even if none
// are left; UpdatePuzzle notices that once the input is unlocked.
void TSwapBoard::CheckFirstPositions() {
  // Pieces already taken off are not counted again.
  for (const auto& piece : mPieces)
    if (piece->IsActive() && IsAtFinalPosition(*piece)) TakeOff(piece);
  if (mHighlight) {
    TVec2 at = FirstActivePosition();
    mHighlight->SetPosition(at.x, at.y);
  }
}

bool TSwapBoard::OnMouseMove(const TPoint& p) {
  if (InputBlocked()) return true;
  // While a piece is chosen the frame stays on it.
  if (mFirst) return true;
  // With hoverHides the frame vanishes when the pointer leaves the pieces; without it the frame
  // stays on the last piece pointed at.
  if (mPolicy.hoverHides) SetHighlightVisible(false);
  for (const auto& piece : mPieces) {
    // The loop runs on after a hit, so among overlapping pieces the last one gets the frame, which
    // is also the one Draw paints on top.
    if (!piece->HitTest(p.x, p.y, kWholeRect)) continue;
    TVec2 at = piece->GetPosition();
    mHighlight->SetPosition(at.x, at.y);
    SetHighlightVisible(true);
  }
  return true;
}

bool TSwapBoard::OnMouseUp(const TPoint& p) {
  if (InputBlocked()) return true;
  // Iterates over a copy, so the loop stays valid even if the list changes while a click is
  // handled.
  TSwapPieceList pieces = mPieces;
  for (const auto& piece : pieces) {
    if (!piece->HitTest(p.x, p.y, kOpaque)) continue;
    TVec2 at = piece->GetPosition();
    mHighlight->SetPosition(at.x, at.y);
    if (!mFirst) {
      Select(piece);
    } else if (!mSecond && piece->GetName() != mFirst->GetName()) {
      mSecond = piece;
      // Both positions are read before either piece moves; otherwise the second would be given the
      // place it already has. With pieces at (10, 10) and (50, 10), the first ends at (50, 10) and
      // the second at (10, 10).
      TVec2 a = mFirst->GetPosition();
      TVec2 b = mSecond->GetPosition();
      mFirst->SetPosition(b.x, b.y);
      mSecond->SetPosition(a.x, a.y);
      // These two pointers tell EndSwapPhase which pieces to take off and Draw which ones to
      // flash. One swap can place both.
      mFirstPlaced = IsAtFinalPosition(*mFirst) ? mFirst : nullptr;
      mSecondPlaced = IsAtFinalPosition(*mSecond) ? mSecond : nullptr;
      // When neither piece came home there is nothing to flash, so the selection is cleared at
      // once and the next click starts a new one. The pieces keep their exchanged positions.
      if (!mFirstPlaced && !mSecondPlaced) {
        mFirst->ClearAnimations();
        mFirst.reset();
        mSecond.reset();
        return true;
      }
      // From here the input is blocked and UpdatePuzzle runs the clock; the pieces are taken off
      // only at the end of the phase, so they remain visible during the flash.
      mSwapping = true;
      mSwapElapsed = 0;
      SetHighlightVisible(false);
    }
    if (mPolicy.clickSounds) {
      if (!mFirstPlaced && !mSecondPlaced)
        PlayErrorSound();
      else
        PlayOkSound(false);
    }
  }
  return true;
}

bool TSwapBoard::UpdatePuzzle(int elapsed) {
  if (!mSwapping) {
    // Every piece was on its place from the start: won without a swap, once the player has the
    // input (after the intro).
    if (!mWon && !mPieces.empty() && mRemaining <= 0 && !IsUILocked()) StartWin();
    return true;
  }
  // The update that brings the clock to kSwapPhaseMs only adds to it; the following one ends the
  // phase.
  if (mSwapElapsed < kSwapPhaseMs) {
    mSwapElapsed += elapsed;
    return true;
  }
  EndSwapPhase();
  return true;
}

void TSwapBoard::EndSwapPhase() {
  mSwapping = false;
  mSwapElapsed = 0;
  // The placed pieces go first, so that FirstActivePosition below skips them and mRemaining is
  // current for the win test.
  if (mFirstPlaced) TakeOff(mFirstPlaced);
  if (mSecondPlaced) TakeOff(mSecondPlaced);
  // Only the first piece can carry a selection overlay, because only Select adds one.
  if (mFirst) mFirst->ClearAnimations();
  mFirst.reset();
  mSecond.reset();
  mFirstPlaced.reset();
  mSecondPlaced.reset();
  TVec2 at = FirstActivePosition();
  mHighlight->SetPosition(at.x, at.y);
  // No frame on a piece nobody chose: it comes back with the pointer over a piece.
  SetHighlightVisible(false);
  if (mRemaining > 0) return;
  StartWin();
}

// mWon is set at once, so neither a later update nor a click can start the win a second time while
// the victory task waits.
void TSwapBoard::StartWin() {
  mWon = true;
  SetHighlightVisible(false);
  SetPuzzleUIlock(true);
  if (mPolicy.okSoundOnWin) PlayOkSound(false);
  StartDelayedTask("victory", kVictoryDelayMs, true);
  Log("%s: solved (level %d)", GetClassName().CStr(), LevelNumber());
}

void TSwapBoard::DoHint() {
  if (InputBlocked()) return;
  // With nothing chosen, the hint selects the first active piece for the player, so the next click
  // on another piece completes a swap. A piece already chosen is kept and only its target is
  // shown.
  if (!mFirst) {
    auto active = std::find_if(mPieces.begin(), mPieces.end(), [](const auto& piece) { return piece->IsActive(); });
    if (active == mPieces.end()) return;
    Select(*active);
  }
  RestartEffectAt(mHintEffect, HintTarget(*mFirst));
}

void TSwapBoard::Draw() {
  T2dDrawScope scope;
  for (const auto& piece : mPieces) piece->Draw();
  if (mHighlight) mHighlight->Draw();
  for (const auto* selection : {&mFirst, &mSecond}) {
    if (!*selection) continue;
    TPuzzleSprite& piece = **selection;
    if (mPolicy.greenSelection) {
      // The tint is a reference into the sprite's own spec, so it has to be set back to white
      // after the extra draw or the piece would stay green.
      TColor& colour = piece.GetSprite()->mSpec.mColor;
      colour = TColor(0, 1, 0, 1);
      piece.Draw();
      colour = TColor(1, 1, 1, 1);
    }
    DrawAdditive(piece, 0.5f);
  }
  // An update can overshoot the phase, and beyond its end the sine would turn negative. The limit
  // equals the value UpdatePuzzle tests for, so capping the clock here doesn't delay the end of
  // the phase.
  mSwapElapsed = std::min(mSwapElapsed, kSwapPhaseMs);
  // Half a sine wave: the flash starts at 0, reaches 1 halfway through the phase and is back at 0
  // when the pieces are taken off.
  float flash = static_cast<float>(std::sin(M_PI * mSwapElapsed / kSwapPhaseMs));
  for (const auto* placed : {&mFirstPlaced, &mSecondPlaced})
    if (*placed) DrawAdditive(**placed, flash);
  if (mHintEffect) mHintEffect->Draw(FreshSpec(), -1);
}

// ---------------------------------------------------------------------------------------------
// Boards named from the style

namespace {
constexpr TSwapBoard::TPolicy kFullPolicy{true, true, true, true, false};
constexpr TSwapBoard::TPolicy kOrderPolicy{true, true, false, true, false};
constexpr TSwapBoard::TPolicy kPlainPolicy{false, false, false, false, true};
}  // namespace

TSwapNamedBoard::TSwapNamedBoard(const char* kind, const char* hintScript, bool okSoundOnWin)
    : TSwapBoard(okSoundOnWin ? kFullPolicy : kOrderPolicy, true), mKind(kind), mHintScript(hintScript) {}

// Has to run before SetupPuzzle, which builds the piece names, image paths and piece count from
// the values read here.
void TSwapNamedBoard::InitPuzzle(TWindowStyle& style) {
  ReadStartTable(style, "pieceInitPos");
  mRemaining = ReadFinalTable(style, "pieceFinalPos");
  // A missing, zero or negative number selects folder 1, and a fraction is cut off, so 2.7 selects
  // folder 2.
  mFolderNumber = std::max(1, StyleInt(style, "swapJigsawNumber", 0));
  mPieceName = style.GetString("pieceName", "");
  LoadRightPlaceSound();
}

void TSwapNamedBoard::SetupPuzzle() {
  // Names are generated from 1 up to the number of final places, so the table keys must run
  // without gaps. With pieceName "piece" and the keys piece1 and piece3, the count of 2 makes
  // piece1 and piece2, and piece2 gets the default place (0, 0).
  for (int i = 1; i <= mRemaining; ++i) AddPiece(PieceName(i), PieceImage(i), true);
  MakeHighlight(TString::Format("puzzles/%s/images/over", ImageFolder().CStr()), PieceName(1));
  MakeHintEffect(mHintScript);
}

// Built from mKind and mFolderNumber and not from ImageFolder, so overriding ImageFolder doesn't
// move the selection animation.
TString TSwapNamedBoard::SelectionAnimation() const {
  return TString::Format("puzzles/%s_%d/anim/anim_selected.xml", mKind, mFolderNumber);
}

// The kind "swapordering" with folder number 2 gives "swapordering_2".
TString TSwapNamedBoard::ImageFolder() const { return TString::Format("%s_%d", mKind, mFolderNumber); }

TString TSwapNamedBoard::PieceName(int i) const { return TString::Format("%s%d", mPieceName.CStr(), i); }

TString TSwapNamedBoard::PieceImage(int i) const {
  return TString::Format("puzzles/%s/images/%s%d", ImageFolder().CStr(), mPieceName.CStr(), i);
}

TSwapJigSaw_1::TSwapJigSaw_1() : TSwapJigSaw_1("puzzles/swapjigsaw_1/fx/hintparticle.lua") {}

TSwapJigSaw_3::TSwapJigSaw_3() : TSwapJigSaw_1("puzzles/swapjigsaw_3/fx/hintparticle.lua") {}

void TSwapJigSaw_3::InitPuzzle(TWindowStyle& style) {
  TSwapJigSaw_1::InitPuzzle(style);
  // A second number, used only for the images; the one the base class read is left as it is.
  mImageFolderNumber = StyleInt(style, "gSwapJigsawNumber", 0);
}

TString TSwapJigSaw_3::ImageFolder() const {
  // Here a missing or non-positive number falls back to folder 3, unlike the base class, which
  // falls back to 1.
  return mImageFolderNumber >= 1 ? TString::Format("swapjigsaw_%d", mImageFolderNumber) : TString("swapjigsaw_3");
}

// The names are fixed, so the style's pieceName plays no part here and the position tables must
// use piece_1, piece_2 and so on as keys.
TString TSwapJigSaw_3::PieceName(int i) const { return TString::Format("piece_%d", i); }

TString TSwapJigSaw_3::PieceImage(int i) const {
  return TString::Format("puzzles/%s/images/piece_%d", ImageFolder().CStr(), i);
}

TSwapOrder_1::TSwapOrder_1() : TSwapNamedBoard("swapordering", "puzzles/swapordering_1/fx/hintparticle.lua", false) {}

// ---------------------------------------------------------------------------------------------
// The plain board

TSwapPlainBoard::TSwapPlainBoard(const TNames& names) : TSwapBoard(kPlainPolicy, true), mNames(names) {}

// The same reading order as in TSwapNamedBoard, but the table keys come from mNames and not from
// fixed strings, so one class serves both pieces and cards.
void TSwapPlainBoard::InitPuzzle(TWindowStyle& style) {
  ReadStartTable(style, mNames.startKey);
  mRemaining = ReadFinalTable(style, mNames.finalKey);
  LoadRightPlaceSound();
}

void TSwapPlainBoard::SetupPuzzle() {
  for (int i = 1; i <= mRemaining; ++i) {
    // The name is also the image's file name: prefix "card" and folder "swapordering_2" give card1
    // and puzzles/swapordering_2/images/card1.
    TString name = TString::Format("%s%d", mNames.prefix, i);
    AddPiece(name, TString::Format("puzzles/%s/images/%s", mNames.folder, name.CStr()), true);
  }
  // Comes after the loop because the frame is placed only if there are pieces.
  MakeHighlight(TString::Format("puzzles/%s/images/over", mNames.folder), TString::Format("%s1", mNames.prefix));
  MakeHintEffect(TString::Format("puzzles/%s/fx/hintparticle.lua", mNames.folder));
}

TSwapJigSaw_2::TSwapJigSaw_2() : TSwapPlainBoard({"pieceInitPos", "pieceFinalPos", "piece", "swapjigsaw_2"}) {}

TSwapOrder_2::TSwapOrder_2() : TSwapPlainBoard({"cardInitPos", "cardFinalPos", "card", "swapordering_2"}) {}

// ---------------------------------------------------------------------------------------------
// Cards from the script

TSwapOrder_3::TSwapOrder_3() : TSwapBoard(kOrderPolicy, false) {
  mCardBindings = NewWindowSystemBindings();
  mCardBindings->Member("AddPos", this, &TSwapOrder_3::AddPos);
  mCardBindings->Member("CreateCards", this, &TSwapOrder_3::CreateCards);
}

TSwapOrder_3::~TSwapOrder_3() { mCardBindings.reset(); }

void TSwapOrder_3::InitPuzzle(TWindowStyle& style) {
  LoadRightPlaceSound();
  mRemaining = StyleInt(style, "cardNumber", 0);
  mCardName = style.GetString("cardName", "");
  mFolderNumber = std::max(1, StyleInt(style, "swapJigsawNumber", 0));
  // AddPos adds to a card's list of final places and doesn't replace it, so the lists are reset
  // here, before the script fills them.
  for (int i = 1; i <= mRemaining; ++i) ResetFinalList(TString::Format("%s%d", mCardName.CStr(), i));
}

void TSwapOrder_3::SetupPuzzle() {
  MakeHighlight(TString::Format("puzzles/swapordering_%d/images/over", mFolderNumber), TString());
  MakeHintEffect("puzzles/swapordering_3/fx/hintparticle.lua");
}

TString TSwapOrder_3::SelectionAnimation() const {
  return TString::Format("puzzles/swapordering_%d/anim/anim_selected.xml", mFolderNumber);
}

// A card can have several final places, one for each call with final set, and is at home on any of
// them. It has a single start position.
void TSwapOrder_3::AddPos(const TString& name, double x, double y, bool final) {
  TVec2 place(static_cast<float>(x), static_cast<float>(y));
  if (final)
    AddFinalPosition(name, place);
  else
    SetStartPosition(name, place);
}

// The script calls this after its AddPos calls, since AddPiece reads the start position at
// creation. A second call would add every card again under the same name while mRemaining stayed
// unchanged, hence the guard.
void TSwapOrder_3::CreateCards() {
  if (mCardsMade) {
    Log("CreateCards: the cards are made already; the call is ignored");
    return;
  }
  mCardsMade = true;
  for (int i = 1; i <= mRemaining; ++i) {
    TString name = TString::Format("%s%d", mCardName.CStr(), i);
    // No default place is given: a card for which the script added no final place never counts as
    // placed.
    AddPiece(name,
             TString::Format("puzzles/swapordering_%d/images/%s", mFolderNumber, name.CStr()), false);
  }
  // The frame is made in SetupPuzzle and may not exist yet when the script calls.
  if (GetHighlight()) GetHighlight()->GetSprite()->SetVisible(false);
  CheckFirstPositions();
}

// ---------------------------------------------------------------------------------------------
// TPasswordCracker_4

TPasswordCracker_4::TPasswordCracker_4() {
  mBindings = NewWindowSystemBindings();
  mBindings->Member("CheckFirstPositions", this, &TPasswordCracker_4::CheckFirstPositions);
  mBindings->Member("DoTest", this, &TPasswordCracker_4::DoTest);
}

TPasswordCracker_4::~TPasswordCracker_4() { mBindings.reset(); }

void TPasswordCracker_4::InitPuzzle(TWindowStyle& style) {
  ReadSwapPositionTable(style, "pieceInitPos", mInitial);
  // The number of final places decides how many pieces SetupPuzzle makes, so the keys must be
  // piece_1 up to that number.
  mPieceCount = ReadSwapPositionTable(style, "pieceFinalPos", mFinals);
}

void TPasswordCracker_4::SetupPuzzle() {
  for (int i = 1; i <= mPieceCount; ++i) {
    TString name = TString::Format("piece_%d", i);
    auto start = mInitial.find(name);
    TVec2 at = start == mInitial.end() ? TVec2(0, 0) : start->second;
    auto piece = TPuzzleSprite::Create(name, TString::Format("puzzles/passwordcrack_4/images/piece_%d", i), TVec2(0, 0));
    piece->SetPosition(at.x, at.y);
    mPieces.push_back(piece);
  }
  mHighlight = TPuzzleSprite::Create("mouseover", "puzzles/passwordcrack_4/images/over", TVec2(0, 0));
  if (!mPieces.empty()) {
    auto first = mFinals.find("piece_1");
    TVec2 at = first == mFinals.end() ? TVec2(0, 0) : first->second;
    mHighlight->SetPosition(at.x, at.y);
  }
  mHintEffect = TFxSprite::Create(0, "puzzles/passwordcrack_4/fx/hintparticle.lua");
}

bool TPasswordCracker_4::InputBlocked() const { return IsVictory() || IsUILocked(); }

bool TPasswordCracker_4::InPlace(const TPuzzleSprite& piece) const {
  auto it = mFinals.find(piece.GetName());
  // A piece without an entry in the final table belongs at (0, 0).
  return piece.GetPosition() == (it == mFinals.end() ? TVec2(0, 0) : it->second);
}

int TPasswordCracker_4::CountInPlace() const {
  return static_cast<int>(std::count_if(mPieces.begin(), mPieces.end(), [this](const auto& p) { return InPlace(*p); }));
}

TText* TPasswordCracker_4::ResultWindow() {
  // Looked up on each use, so no pointer is kept to a window that may go away. A window of another
  // kind counts as missing, and the callers do without the display.
  TWindow* window = FindChild("test_number", -1);
  return window && window->IsKindOf(TText::ClassId()) ? static_cast<TText*>(window) : nullptr;
}

void TPasswordCracker_4::SelectPiece(const std::shared_ptr<TPuzzleSprite>& piece) {
  mSelected = piece;
  piece->AddAnimation(PlaySelection(*this, "puzzles/passwordcrack_4/anim/anim_selected.xml"));
}

bool TPasswordCracker_4::OnMouseMove(const TPoint& p) {
  if (InputBlocked()) return true;
  // The frame follows the pointer even while a piece is selected; the selected piece is marked by
  // its overlay and the additive draw instead.
  mHighlight->GetSprite()->SetVisible(false);
  for (const auto& piece : mPieces) {
    if (!piece->HitTest(p.x, p.y, kWholeRect)) continue;
    mHighlight->GetSprite()->SetVisible(true);
    TVec2 at = piece->GetPosition();
    mHighlight->SetPosition(at.x, at.y);
  }
  return true;
}

bool TPasswordCracker_4::OnMouseUp(const TPoint& p) {
  if (InputBlocked()) return true;
  // Only the first piece hit is handled, so one click can't both select a piece and swap it with
  // another one below the same point.
  auto hit = std::find_if(mPieces.begin(), mPieces.end(),
                          [&](const auto& piece) { return piece->HitTest(p.x, p.y, kWholeRect); });
  if (hit == mPieces.end()) return true;
  std::shared_ptr<TPuzzleSprite> piece = *hit;
  TVec2 at = piece->GetPosition();
  mHighlight->SetPosition(at.x, at.y);
  if (!mSelected) {
    SelectPiece(piece);
    PlayOkSound(true);
  } else if (mSelected->GetName() != piece->GetName()) {
    // Both positions, at and other, are known before either piece moves. Clicking the selected
    // piece again matches neither branch and leaves it selected.
    TVec2 other = mSelected->GetPosition();
    mSelected->SetPosition(at.x, at.y);
    piece->SetPosition(other.x, other.y);
    mSelected->ClearAnimations();
    mSelected.reset();
    PlayOkSound(true);
  }
  return true;
}

// Only puts the frame on the first piece. Unlike the swap board's method of this name it takes
// nothing off, and pieces that start in place show up only in DoTest.
void TPasswordCracker_4::CheckFirstPositions() {
  if (mPieces.empty()) return;
  TVec2 at = mPieces.front()->GetPosition();
  mHighlight->SetPosition(at.x, at.y);
}

void TPasswordCracker_4::DoTest() {
  // The code is open: further tests change nothing.
  if (mSolved) return;
  // Counts how many pieces are in place but never shows which ones: with 3 of 4 right the display
  // gets its label followed by 3, and the error sound plays.
  int right = CountInPlace();
  TText* result = ResultWindow();
  if (result) {
    result->SetText(TString::Format("%s%d", StringOf("puzzle_30_display_number").CStr(), right));
    mBlinking = true;
    // Setting the clock back to zero gives each test a full blink period, even if the previous one
    // was still blinking.
    mBlinkClock = 0;
  }
  // The test for an empty list matters because 0 of 0 pieces would otherwise count as solved.
  if (!mPieces.empty() && right == static_cast<int>(mPieces.size())) {
    mSolved = true;
    mHighlight->GetSprite()->SetVisible(false);
    SetPuzzleUIlock(true);
    if (result) result->SetText(StringOf("puzzle_30_display_granted"));
    PlayOkSound(false);
    StartDelayedTask("victory", kVictoryDelayMs, true);
    Log("TPasswordCracker_4: access granted (level %d)", LevelNumber());
    return;
  }
  PlayErrorSound();
}

void TPasswordCracker_4::DoHint() {
  if (InputBlocked()) return;
  // An earlier selection is dropped first, so that the piece the hint selects is the only one
  // marked.
  if (mSelected) {
    mSelected->ClearAnimations();
    mSelected.reset();
  }
  auto misplaced = std::find_if(mPieces.begin(), mPieces.end(), [this](const auto& p) { return !InPlace(*p); });
  TVec2 target(0, 0);
  if (misplaced != mPieces.end()) {
    SelectPiece(*misplaced);
    auto it = mFinals.find((*misplaced)->GetName());
    // Once all pieces are in place the remaining step is the test itself, so the hint points at
    // the button. If there is no such window the target stays (0, 0).
    if (it != mFinals.end()) target = it->second;
  } else if (TWindow* button = FindChild("test_button", -1)) {
    TRect r = button->GetScreenRect();
    TRect self = GetScreenRect();
    // The button's centre is converted from screen to puzzle window coordinates: with the button
    // from 500 to 600 and this window starting at 100, x is 450.
    target = TVec2(static_cast<float>(r.left - self.left + (r.right - r.left) / 2),
                   static_cast<float>(r.top - self.top + (r.bottom - r.top) / 2));
  }
  RestartEffectAt(mHintEffect, target);
}

bool TPasswordCracker_4::UpdatePuzzle(int elapsed) {
  if (!mBlinking) return true;
  TText* result = ResultWindow();
  if (!result) {
    mBlinking = false;
    return true;
  }
  if (mBlinkClock > kBlinkMs) {
    mBlinkClock = kBlinkMs;
    // The blink may stop in a hidden half, so the window is shown explicitly before the blinking
    // ends.
    result->SetFlags(result->GetFlags() | kWindowShown);
    mBlinking = false;
    return true;
  }
  TWindowAnim* task = GetAnimTask();
  int t = task ? task->GetTime() : 0;
  // The double remainder keeps the phase within the cycle even for a negative time: -1 becomes the
  // last millisecond of a cycle. The window task's time drives the phase, while mBlinkClock only
  // limits how long the blinking lasts.
  bool shown = ((t % kBlinkCycleMs) + kBlinkCycleMs) % kBlinkCycleMs < kBlinkShownMs;
  // Changes the shown bit alone and keeps the window's other flags.
  result->SetFlags(shown ? result->GetFlags() | kWindowShown : result->GetFlags() & ~uint32_t(kWindowShown));
  mBlinkClock += elapsed;
  return true;
}

void TPasswordCracker_4::Draw() {
  T2dDrawScope scope;
  for (const auto& piece : mPieces) piece->Draw();
  if (mHighlight) mHighlight->Draw();
  // The selected piece is drawn a second time at half strength after the frame, so its brightening
  // also lies over the frame.
  if (mSelected) DrawAdditive(*mSelected, 0.5f);
}

void TPasswordCracker_4::PostDraw() {
  // The base's hint-button particle is not drawn in this puzzle.
  T2dDrawScope scope;
  if (mHintEffect) mHintEffect->Draw(FreshSpec(), -1);
}
