// The guess-who puzzles:
//   TGuessWho_1  twelve portraits in a fixed grid, one of them wanted (p7); five question bars slide
//                an answer panel in and out; clicking a portrait rules it out or brings it back.
//                The wanted one left alone wins (its picture glides in, victory 4000 ms later); a
//                wrong last one shows the wrong-person panel until it is clicked.
//   TGuessWho_2  the persons come from the level's script ("AddPerson"); ruled-out persons are
//                drawn faded; the wanted one left alone wins 2500 ms later, a wrong one shows the
//                script's window "oopstext" and the next click brings everyone back.
// Each change of the field writes one log line ("TGuessWho_1: 3 of 12 left") for a watcher.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/platform/tstring.h"
#include "core/platform/vecmath.h"
#include "game/puzzles/puzzle.h"

class TFxSprite;
class TGameElement;
class TLuaBindingSet;
class TPuzzleSprite;
class TSound;
class TSprite;
class TTextLayout;
class TTexture;

class TGuessWho_1 : public TPuzzle {
 public:
  static constexpr int kPortraitCount = 12;
  static constexpr int kWantedPortrait = 7;  // p7, 1-based
  static constexpr int kQuestionCount = 5;
  static constexpr uint32_t kPanelMs = 3000;
  static constexpr uint32_t kRevealMs = 2000;
  static constexpr int kVictoryDelayMs = 4000;
  static constexpr int kQuestionW = 420, kQuestionH = 30;
  static constexpr int kAnswerW = 353, kAnswerH = 327;
  static constexpr float kHandDx = -304, kHandDy = 330;
  static const TVec2 kRevealStart, kRevealEnd, kCoverAt, kWrongPanelAt;

  struct TQuestion {
    TVec2 position;
    bool hovered = false;
    std::shared_ptr<TTexture> over;
    std::shared_ptr<TTexture> normal;
    TString labelKey;
    TVec2 panelStart;
    TVec2 panelEnd;
    TString answerKey;
    int index = 0;
  };

  TGuessWho_1();
  ~TGuessWho_1() override;

  LF_WINDOW_CLASS(TGuessWho_1, TPuzzle)

  void Draw() override;
  bool OnMouseUp(const TPoint& p) override;
  bool OnMouseMove(const TPoint& p) override;
  void InitPuzzle(TWindowStyle& style) override;
  bool UpdatePuzzle(int elapsed) override;
  void SetupPuzzle() override;
  void DoHint() override;
  void OnRestoreAssets() override;

  void AddQuestion(int index, const TString& labelKey, const TVec2& position, const TString& answerKey,
                   const TVec2& panelStart, const TVec2& panelEnd);
  void ShowAnswer(const TQuestion& question);
  void CheckSolution();
  void ResetSuspects();

  // State, for the tests and the debug view.
  const std::vector<std::shared_ptr<TGameElement>>& GetPortraits() const { return mPortraits; }
  int PortraitsLeft() const;
  bool IsWrongPanelShown() const;
  bool IsVictoryPending() const { return mVictoryPending; }
  bool IsRevealShown() const;
  uint32_t GetPanelTimer() const { return mPanelTimer; }
  int GetCurrentQuestion() const { return mCurrentQuestion; }
  TVec2 GetPanelPosition() const;
  TVec2 GetHandPosition() const;
  bool IsSelectionShown() const;
  TVec2 GetSelectionPosition() const;
  const std::shared_ptr<TTexture>& GetAnswerPanel() const { return mAnswerPanel; }
  std::shared_ptr<TTexture> GetWrongPanelTexture() const;
  const std::map<int, TQuestion>& GetQuestions() const { return mQuestions; }
  const std::shared_ptr<TFxSprite>& GetHintEffect() const { return mHintEffect; }

 private:
  bool HoverTest(const TQuestion& question, const TPoint& p) const;
  void PaintQuestion(TQuestion& question);
  void PaintAnswer(const TQuestion& question);
  void PaintWrongPanel();
  void DrawQuestions();
  void RuleOut(const std::shared_ptr<TGameElement>& portrait, bool out);
  void LogField() const;

  std::shared_ptr<TGameElement> mReveal;
  std::shared_ptr<TTexture> mCover;
  uint32_t mRevealElapsed = 0;
  std::vector<std::shared_ptr<TGameElement>> mPortraits;
  std::shared_ptr<TGameElement> mSelection;
  std::shared_ptr<TGameElement> mHand;
  std::shared_ptr<TGameElement> mWrongPanel;
  std::map<int, TQuestion> mQuestions;
  std::shared_ptr<TTexture> mAnswerPanel;
  int mCurrentQuestion = 0;
  TVec2 mPanelStart, mPanelEnd;
  uint32_t mPanelTimer = kPanelMs;
  std::shared_ptr<TFxSprite> mHintEffect;
  std::shared_ptr<TSound> mEliminatedSound;
  bool mVictoryPending = false;
  struct TLayoutDeleter {
    void operator()(TTextLayout* layout) const;
  };
  // The title and the instructions, laid out once.
  std::unique_ptr<TTextLayout, TLayoutDeleter> mTitle, mInstructions;
};

class TGuessWho_2 : public TPuzzle {
 public:
  static constexpr int kVictoryDelayMs = 2500;
  static constexpr int kHitThreshold = 20;
  static constexpr float kActiveAlpha = 1.0f;
  static constexpr float kOutAlpha = 0.1f;

  TGuessWho_2();
  ~TGuessWho_2() override;

  LF_WINDOW_CLASS(TGuessWho_2, TPuzzle)

  void Draw() override;
  bool OnMouseUp(const TPoint& p) override;
  bool OnMouseMove(const TPoint& p) override;
  void InitPuzzle(TWindowStyle& style) override;
  void DoHint() override;

  // Script function: the image's top-left corner at (x, y); the wanted person when the flag is set.
  void AddPerson(const TString& image, float x, float y, bool wanted);
  static void SetPersonActive(TPuzzleSprite& person, bool active);
  static bool IsPersonActive(const TPuzzleSprite& person);
  void ResetPersons();
  void ShowOops(bool shown);
  void CheckSolution();

  // State, for the tests and the solver's log.
  const std::vector<std::shared_ptr<TPuzzleSprite>>& GetPersons() const { return mPersons; }
  int PersonsLeft() const;
  bool IsOopsShown() const { return mOopsShown; }
  const std::shared_ptr<TSprite>& GetHoverCopy() const { return mHoverCopy; }
  const std::shared_ptr<TFxSprite>& GetHintEffect() const { return mHintEffect; }

 private:
  std::shared_ptr<TPuzzleSprite> PersonAt(const TPoint& p) const;
  void LogField() const;

  bool mOopsShown = false;
  std::shared_ptr<TSprite> mHoverCopy;
  std::vector<std::shared_ptr<TPuzzleSprite>> mPersons;
  std::shared_ptr<TFxSprite> mHintEffect;
  std::shared_ptr<TSound> mEliminatedSound;
  std::unique_ptr<TLuaBindingSet> mBindings;
};
