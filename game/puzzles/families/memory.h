// The memory puzzles: the pairs game over the "MemPuzzleCard" windows "card_1" to "card_N" that the
// level's script lays out. The player turns two cards; more than 1000 ms after the second, once
// both show their faces, a pair stays up as matched and any other two turn back (each judgement
// and each card turned goes to the log, which the end-to-end solver reads). When the last pair to find is found the game
// ends, once: `TMemGame_1` flies its winning card (script global "winningCardId") to the centre and
// wins 4000 ms later, `TMemGame_2` wins 3000 ms later. A hint sparkles over a pair: the card in hand
// or a face-down one, and its partner, never the winning card.
//
// Script globals read: "PairsToWin" and "totalCardNumber" when the window is made, "winningCardId"
// by the hint and by `TMemGame_1` at the end. Script function: "CardEnabled(name)".
#pragma once

#include <cstdint>
#include <memory>

#include "game/puzzles/puzzle.h"

class TFxSprite;
class TLuaBindingSet;
class TMemPuzzleCard;
class TSound;

// What both memory puzzles share; each variant supplies the end of its game.
class TMemGame : public TPuzzle {
 public:
  static constexpr uint32_t kCompareMs = 1000;
  static constexpr const char* kHintParticle = "assets/puzzles/memory_1/fx/hintparticle.lua";

  TMemGame();
  ~TMemGame() override;

  void PostCreate(TWindowStyle& style) override;
  void PostDraw() override;
  void InitPuzzle(TWindowStyle& style) override;
  bool UpdatePuzzle(int elapsed) override;
  void SetupPuzzle() override;
  void DoHint() override;

  // Script function: the card of that name was clicked face down (ignored while the input is locked).
  void CardEnabled(const TString& name);
  // The first of "card_1".."card_N" with that pair id and another name, or null.
  TMemPuzzleCard* FindPartner(const TString& name, int32_t pairId);

  int32_t GetPairsToWin() const { return mPairsToWin; }
  int32_t GetTotalCards() const { return mTotalCards; }
  uint32_t GetCompareTimer() const { return mCompareTimer; }
  TMemPuzzleCard* GetFirstCard() const { return mFirstCard; }
  TMemPuzzleCard* GetSecondCard() const { return mSecondCard; }
  bool IsGameOver() const { return mGameOver; }
  const std::shared_ptr<TFxSprite>& GetHintParticleA() const { return mHintA; }
  const std::shared_ptr<TFxSprite>& GetHintParticleB() const { return mHintB; }
  const std::shared_ptr<TSound>& GetCorrectSound() const { return mCorrectSound; }
  const std::shared_ptr<TSound>& GetWrongSound() const { return mWrongSound; }

 protected:
  // The last pair was found; runs once.
  virtual void EndGame() = 0;
  // The descendant of that name when it is a card, else null.
  TMemPuzzleCard* FindCard(const TString& name);
  // The script global "winningCardId".
  TString WinningCardName();

 private:
  TMemPuzzleCard* HintTarget();

  int32_t mPairsToWin = 0;
  int32_t mTotalCards = 0;
  uint32_t mCompareTimer = kCompareMs;
  TMemPuzzleCard* mFirstCard = nullptr;   // a child of this window
  TMemPuzzleCard* mSecondCard = nullptr;  // a child of this window
  bool mGameOver = false;
  std::shared_ptr<TFxSprite> mHintA;
  std::shared_ptr<TFxSprite> mHintB;
  std::shared_ptr<TSound> mCorrectSound;
  std::shared_ptr<TSound> mWrongSound;
  std::unique_ptr<TLuaBindingSet> mBindings;
};

// The variant with a winning card that flies to the centre of the puzzle at the end.
class TMemGame_1 : public TMemGame {
 public:
  static constexpr int kFinishMs = 4000;
  static constexpr int kFlightMs = 1500;
  static constexpr float kFlightAngle = 1.9634955f;  // 5 pi / 8: past the centre and back

  LF_WINDOW_CLASS(TMemGame_1, TMemGame)

 protected:
  void EndGame() override;
};

// The variant without a winning card.
class TMemGame_2 : public TMemGame {
 public:
  static constexpr int kFinishMs = 3000;

  LF_WINDOW_CLASS(TMemGame_2, TMemGame)

 protected:
  void EndGame() override;
};
