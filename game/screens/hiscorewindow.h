// The high-score screen's window ("HiscoreWindow"): ten rows of the local table of the current
// game mode or a page of the score server's list, the requests for the server's tables and
// scores polled every 20 ms, the categories, the player's rank and a submission's result. The
// screen script owns the buttons; the window calls its "UpdateButtons" after changes.
#pragma once

#include <memory>

#include "core/ui/window.h"

class TImage;
class TLuaBindingSet;
class TQvHiscores;
class TText;

class THiscore : public TWindow {
 public:
  LF_WINDOW_CLASS(THiscore, TWindow)
  enum { kLocal = 0, kWaitTables = 1, kWaitScores = 2, kGlobal = 4, kFailed = 5 };
  enum { kNoResult = 0, kQualified = 1, kNotQualified = 2 };
  static constexpr int kRows = 10;

  THiscore();
  ~THiscore() override;

  void PostCreate(TWindowStyle& style) override;
  bool OnMessage(TMessage* message) override;
  bool OnTaskAnimate() override;

  void UpdateText();
  int GetState() const { return mState; }
  int GetOffset() const { return mOffset; }
  int GetCategory() const { return mCategory; }
  const TString& GetErrorText() const { return mErrorText; }

 private:
  struct TRow {
    TText* name = nullptr;
    TText* score = nullptr;
    TText* rank = nullptr;
    TImage* mark = nullptr;
    int fontSize = 0;  // the name's own size, before fitting
  };

  void FillTable();
  void FitName(TRow& row);
  void SubmissionDone(bool qualified);
  bool EligibleScoreAvailable();
  bool ScoreAvailable();
  int GetStateH() { return mState; }
  void AfterChange();
  void RequestScores();

  int mState = kLocal;
  int mResult = kNoResult;
  TQvHiscores* mHiscores = nullptr;
  TString mErrorText;
  int mCategory = 0;
  int mOffset = 0;
  TRow mRows[kRows];
  TText* mGameMode = nullptr;
  std::unique_ptr<TLuaBindingSet> mBindings;
};
