#include "game/puzzles/families/memory.h"

#include "core/audio/sound.h"
#include "core/particles/fxsprite.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/render/renderer.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "game/core/windowmovement.h"
#include "game/puzzles/memcard.h"
#include "game/puzzles/puzzlefx.h"

namespace {

// The most cards a table may name: the count bounds the searches for "card_1" to "card_N".
constexpr int kMaxCards = 1024;

int32_t GlobalInt(const char* name, int high) {
  TScript* script = GetWindowSystemScript();
  return script ? script->GetGlobalInt(name, 0, high) : 0;
}

void PlayOnce(const std::shared_ptr<TSound>& sound) {
  if (sound) sound->Play(false);
}

// The centre of a card on the screen.
TVec2 CentreOf(const TMemPuzzleCard& card) {
  const TRect& r = card.GetRect();
  return TVec2(static_cast<float>(r.left) + static_cast<float>(card.Width()) / 2,
               static_cast<float>(r.top) + static_cast<float>(card.Height()) / 2);
}

}  // namespace

TMemGame::TMemGame() {
  mBindings = NewWindowSystemBindings();
  mBindings->Member("CardEnabled", this, &TMemGame::CardEnabled);
}

TMemGame::~TMemGame() {
  mBindings.reset();
  mHintA.reset();
  mHintB.reset();
}

void TMemGame::PostCreate(TWindowStyle& style) {
  TWindow::PostCreate(style);
  mPairsToWin = GlobalInt("PairsToWin", kMaxCards / 2);
  mTotalCards = GlobalInt("totalCardNumber", kMaxCards);
}

void TMemGame::InitPuzzle(TWindowStyle& style) {
  (void)style;
  mFirstCard = nullptr;
  mSecondCard = nullptr;
  mCompareTimer = kCompareMs;
  mCorrectSound = TSound::Get("audio/sfx/efx_puzzle_memory_correct", true, 1000);
  mWrongSound = TSound::Get("audio/sfx/efx_puzzle_memory_wrong", true, 1000);
}

void TMemGame::SetupPuzzle() {
  mHintA = TFxSprite::Create(0, kHintParticle);
  mHintB = TFxSprite::Create(0, kHintParticle);
}

void TMemGame::PostDraw() {
  TPuzzle::PostDraw();
  T2dDrawScope scope;
  TDrawSpec spec(TVec2(0, 0), 1.0f, 1.0f, 0);
  for (const std::shared_ptr<TFxSprite>& particle : {mHintA, mHintB})
    if (particle) particle->Draw(spec, -1);
}

TMemPuzzleCard* TMemGame::FindCard(const TString& name) {
  TWindow* window = FindChild(name, -1);
  if (!window || !window->IsKindOf(TMemPuzzleCard::ClassId())) return nullptr;
  return static_cast<TMemPuzzleCard*>(window);
}

void TMemGame::CardEnabled(const TString& name) {
  // No card turns while the input is locked: before the intro's Start (a click that lands as the
  // puzzle comes in would turn a card under the intro) and whenever a script locks it again.
  if (IsUILocked()) return;
  DoFirstUsefulClick();
  // Once the last pair is found the cards are done with.
  if (mGameOver) return;
  if (mFirstCard && mSecondCard) return;
  TMemPuzzleCard* card = FindCard(name);
  if (!card) return;
  if (!mFirstCard) {
    mFirstCard = card;
  } else {
    mSecondCard = card;
    mCompareTimer = 0;
  }
  card->SetCardState(TMemPuzzleCard::kTurningUpBack);
  Log("%s: %s turned, pair %d", GetClassName().CStr(), name.CStr(), card->GetPairId());
}

bool TMemGame::UpdatePuzzle(int elapsed) {
  if (!mFirstCard || !mSecondCard) return true;
  mCompareTimer += static_cast<uint32_t>(elapsed);
  if (mCompareTimer <= kCompareMs) return true;
  // A slow machine may still be turning a card: the pair is judged once both faces are up, so a
  // found card never stops half turned and a wrong one turns back from its whole face.
  if (mFirstCard->GetState() != TMemPuzzleCard::kFaceUp || mSecondCard->GetState() != TMemPuzzleCard::kFaceUp)
    return true;
  bool match = mFirstCard->GetPairId() == mSecondCard->GetPairId();
  Log("%s: %s and %s %s", GetClassName().CStr(), mFirstCard->GetName().CStr(), mSecondCard->GetName().CStr(),
      match ? "match" : "don't match");
  if (match) {
    mFirstCard->SetCardState(TMemPuzzleCard::kMatched);
    mSecondCard->SetCardState(TMemPuzzleCard::kMatched);
    PlayOnce(mCorrectSound);
    --mPairsToWin;
    if (mPairsToWin <= 0 && !mGameOver) {
      mGameOver = true;
      EndGame();
    }
  } else {
    mFirstCard->SetCardState(TMemPuzzleCard::kTurningDownFront);
    mSecondCard->SetCardState(TMemPuzzleCard::kTurningDownFront);
    // The wrong sound answers a wrong pair only: a found pair has its own.
    PlayOnce(mWrongSound);
  }
  mFirstCard = nullptr;
  mSecondCard = nullptr;
  return true;
}

TString TMemGame::WinningCardName() {
  TScript* script = GetWindowSystemScript();
  return script ? script->GetGlobalString("winningCardId") : TString();
}

TMemPuzzleCard* TMemGame::FindPartner(const TString& name, int32_t pairId) {
  for (int32_t i = 1; i <= mTotalCards; ++i) {
    TMemPuzzleCard* card = FindCard(TString::Format("card_%d", i));
    if (card && card->GetPairId() == pairId && card->GetName() != name) return card;
  }
  return nullptr;
}

TMemPuzzleCard* TMemGame::HintTarget() {
  TString winning = WinningCardName();
  if (mFirstCard &&
      (!mSecondCard || (mFirstCard->GetPairId() != mSecondCard->GetPairId() && mFirstCard->GetName() != winning)))
    return mFirstCard;
  if (mFirstCard && mSecondCard && mFirstCard->GetName() == winning) return mSecondCard;
  for (int32_t i = 1; i <= mTotalCards; ++i) {
    TMemPuzzleCard* card = FindCard(TString::Format("card_%d", i));
    if (card && card->GetName() != winning && card->GetState() == TMemPuzzleCard::kFaceDown) return card;
  }
  return nullptr;
}

void TMemGame::DoHint() {
  TMemPuzzleCard* target = HintTarget();
  if (!target) return;
  RestartEffectAt(mHintA, CentreOf(*target));
  if (TMemPuzzleCard* partner = FindPartner(target->GetName(), target->GetPairId())) RestartEffectAt(mHintB, CentreOf(*partner));
}

void TMemGame_1::EndGame() {
  // Without its winning card the game still ends: only the flight is left out.
  if (TMemPuzzleCard* winner = FindCard(WinningCardName())) {
    winner->SetCardState(TMemPuzzleCard::kMatched);
    winner->SetWinningCard(true);
    winner->PlaceAbove(FindChild("topCard", -1));
    const TRect& r = winner->GetRect();
    int x = Width() / 2 - winner->Width() / 2;
    int y = Height() / 2 - winner->Height() / 2;
    if (TPlatform* platform = GetPlatform())
      platform->AddTask(new TGenericWindowMovement(GetAliveFlag(), winner, r.left, r.top, x, y, kFlightMs, 0,
                                                   kFlightAngle));
  }
  StartDelayedTask("victory", kFinishMs, false);
  DisableHintButton();
  PlayOkSound(false);
}

void TMemGame_2::EndGame() {
  StartDelayedTask("victory", kFinishMs, false);
  DisableHintButton();
}
