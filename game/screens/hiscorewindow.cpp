/*
 * Shows the local or the server's score table through a small state machine. "view" or a finished
 * submission asks for the categories (kWaitTables), their arrival leads to the scores of mCategory
 * (kWaitScores), and those end in kGlobal; a failure on the way ends in kFailed. Button messages
 * and the polling in OnTaskAnimate change mState, mCategory, mOffset and mResult, and UpdateText
 * rebuilds the whole display from them. AfterChange adds the call that lets the screen script
 * adjust its buttons.
 */
#include "game/screens/hiscorewindow.h"

#include <algorithm>

#include "core/platform/config.h"
#include "core/platform/platform.h"
#include "core/platform/stringtable.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/script/scriptbind.h"
#include "core/services/qvhiscores.h"
#include "core/ui/image.h"
#include "core/ui/message.h"
#include "core/ui/text.h"
#include "core/ui/windowmanager.h"
#include "game/core/onlinescores.h"
#include "game/core/settings.h"
#include "game/screens/medalswindow.h"

namespace {

constexpr int kMessageSize = 512;
constexpr int kTextSize = 64;
constexpr int kLocalOnlyShift = 130;

bool LaunchPrivacyPolicy() { return OpenPrivacyPolicy(); }

// The local table alone: the local-only edition, or no score server set up on this computer.
bool LocalOnly(const TQvHiscores* hiscores) { return GetGlobalBool("hiscorelocal") || !OnlineScoresSetUp(hiscores); }

// Takes null, so callers can pass a FindChild result straight on, and leaves the other flags as
// they are.
void Show(TWindow* window, bool shown) {
  if (!window) return;
  uint32_t flags = window->GetFlags();
  window->SetFlags(shown ? flags | kWindowShown : flags & ~uint32_t(kWindowShown));
}

template <class T>
T* FindKind(TWindow* parent, const TString& name) {
  // A child of another kind counts as missing, which keeps the cast valid. The parent must not be
  // null.
  TWindow* child = parent->FindChild(name, -1);
  return child && child->IsKindOf(T::ClassId()) ? static_cast<T*>(child) : nullptr;
}

TString StringOf(const char* label, const TString& argument = TString()) {
  TPlatform* platform = GetPlatform();
  TStringTable* strings = platform ? platform->GetStringTable() : nullptr;
  return strings ? strings->GetString(label, argument) : TString();
}

// UpdateText hides these before it shows what the state calls for. A window that is switched on
// there must be listed here or hidden explicitly, or it stays visible after the state changes.
const char* const kSwitched[] = {"eligible", "eligibleasterisk", "server", "error", "info", "category", "empty",
                                 "local", "global", "topplayers", "congratulations", "dnq", "yourrank",
                                 "yourrankglobalinfo", "rankvalue", "scrollup", "scrolldown"};

}  // namespace

THiscore::THiscore() {
  TSettings* settings = TSettings::Get();
  // Fetched once and not owned. It stays null without settings, so its users test it.
  mHiscores = settings ? settings->GetHiscores() : nullptr;
  mBindings = NewWindowSystemBindings();
  mBindings->Member("GetStateH", this, &THiscore::GetStateH);
  mBindings->Member("EligibleScoreAvailable", this, &THiscore::EligibleScoreAvailable);
  mBindings->Member("ScoreAvailable", this, &THiscore::ScoreAvailable);
  mBindings->Member("UpdateText", this, &THiscore::UpdateText);
  mBindings->Member("SubmissionDone", this, &THiscore::SubmissionDone);
  // Needs no window: stays callable when the screen goes.
  if (TScript* script = GetWindowSystemScript()) LuaBindFunction(script->GetState(), "LaunchPrivacyPolicy", &LaunchPrivacyPolicy);
}

THiscore::~THiscore() = default;

void THiscore::PostCreate(TWindowStyle& style) {
  TWindow::PostCreate(style);
  StartAnimation(20, true, true, false);
  for (int r = 0; r < kRows; ++r) {
    TRow& row = mRows[r];
    // Children are numbered from 1: row 0 uses "name1", "score1", "1" and "p1_1". A child the
    // layout lacks stays null and is skipped when the table is filled.
    row.name = FindKind<TText>(this, TString::Format("name%d", r + 1));
    row.score = FindKind<TText>(this, TString::Format("score%d", r + 1));
    row.rank = FindKind<TText>(this, TString::Format("%d", r + 1));
    row.mark = FindKind<TImage>(this, TString::Format("p1_%d", r + 1));
    // Remembered before any fitting, since FitName shrinks the layout's font and must be able to
    // return to this size.
    if (row.name && row.name->GetLayout()) row.fontSize = row.name->GetLayout()->GetFontSize();
  }
  mGameMode = FindKind<TText>(this, "gamemode");
  if (GetGlobalBool("hiscorelocal")) {
    if (TWindow* left = FindChild("leftpanel", -1)) {
      TRect r = left->GetScreenRect();
      // The shift is made in screen pixels and then converted to the parent's: a left edge at 100
      // on the screen goes to 230.
      TPoint at = left->GetParent() ? left->GetParent()->ScreenToClient({r.left + kLocalOnlyShift, r.top})
                                    : TPoint{r.left + kLocalOnlyShift, r.top};
      left->SetPosition(at.x, at.y);
    }
  }
  // Has to come after the lookups above, because UpdateText works on the row pointers and
  // mGameMode.
  AfterChange();
}

void THiscore::AfterChange() {
  // The display is brought up to date first, then the script's buttons, which can ask for the new
  // state through GetStateH.
  UpdateText();
  if (TScript* script = GetWindowSystemScript()) script->CallGlobal("UpdateButtons");
}

// Only the return value matters here, so no rank, name or other output is requested.
bool THiscore::EligibleScoreAvailable() { return mHiscores && mHiscores->GetPlayerScore(0, nullptr, nullptr, nullptr, 0); }

bool THiscore::ScoreAvailable() { return mHiscores && mHiscores->GetPlayerScore(2, nullptr, nullptr, nullptr, 0); }

void THiscore::SubmissionDone(bool qualified) {
  mState = kWaitTables;
  if (mHiscores) mHiscores->RequestCategories();
  // Follows the same path as "view" but keeps the outcome, which UpdateText turns into
  // "congratulations" or "dnq" once the state is kGlobal. It must be set before any refresh in
  // that state.
  mResult = qualified ? kQualified : kNotQualified;
  AfterChange();
}

void THiscore::RequestScores() {
  mState = kWaitScores;
  if (mHiscores) mHiscores->RequestScores(mCategory);
}

bool THiscore::OnMessage(TMessage* message) {
  if (message->GetKind() != kButtonPress) return false;
  const TString& text = message->GetText();
  TSettings* settings = TSettings::Get();
  if (text == "gamemodeleft" || text == "gamemoderight") {
    // Ignored while a request is pending or has failed, so the mode can't change under a running
    // request.
    if (mState != kLocal && mState != kGlobal) return false;
    int mode = settings ? settings->GetCurrentGameMode() : 0;
    // The limit of 1 means a single mode: from 0, left is held at 0 and right wraps to 0.
    if (text == "gamemodeleft")
      mode = std::max(mode - 1, 0);
    else
      mode = mode + 1 < 1 ? mode + 1 : 0;
    if (settings) settings->SetCurrentGameMode(mode);
    if (mState == kGlobal) RequestScores();
    mResult = kNoResult;
    AfterChange();
    return true;
  }
  if (text == "categoryleft" || text == "categoryright") {
    int count = mHiscores ? mHiscores->GetCategoryCount() : 0;
    // Wraps at both ends: with 4 categories, left from 0 gives 3 and right from 3 gives 0.
    if (text == "categoryleft")
      mCategory = mCategory - 1 < 0 ? count - 1 : mCategory - 1;
    else
      mCategory = mCategory + 1 >= count ? 0 : mCategory + 1;
    // With no categories, left gives 0 - 1 = -1; this brings it back to 0.
    if (mCategory < 0) mCategory = 0;
    RequestScores();
    AfterChange();
    return true;
  }
  // The texts from here on are acted on but still reported as not handled, unlike the mode and
  // category buttons.
  if (text == "view") {
    mResult = kNoResult;
    mState = kWaitTables;
    if (mHiscores) mHiscores->RequestCategories();
    AfterChange();
  } else if (text == "viewlocal") {
    mState = kLocal;
    AfterChange();
  } else if (text == "scrollup") {
    // Moves a full page without a check; FillTable, reached through UpdateText, puts the offset
    // back into range.
    mOffset -= kRows;
    UpdateText();
  } else if (text == "scrolldown") {
    mOffset += kRows;
    UpdateText();
  }
  return false;
}

bool THiscore::OnTaskAnimate() {
  if ((mState != kWaitTables && mState != kWaitScores) || !mHiscores) return true;
  char message[kMessageSize] = "";
  int status = mHiscores->GetStatus(message, kMessageSize, nullptr);
  // Nothing changes while the request runs, so the display is left alone until a later poll.
  if (status == TQvHiscores::kStatusRunning) return true;
  if (status == TQvHiscores::kStatusFailed) {
    mErrorText = message;
    mState = kFailed;
  } else if (mState == kWaitTables) {
    // The category request is done, so the second one starts. No refresh is needed, because
    // UpdateText shows the same windows for both waiting states.
    RequestScores();
    return true;
  } else {
    mState = kGlobal;
  }
  AfterChange();
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  return true;
}

void THiscore::FitName(TRow& row) {
  TTextLayout* layout = row.name->GetLayout();
  if (!layout) return;
  // Each name starts again from the window's own size.
  if (row.fontSize > 0 && layout->GetFontSize() != row.fontSize) layout->SetFontSize(row.fontSize);
  // Shrinks the font until the name fits, trying 19 at most and 1 at least. From size 24 the steps
  // are 19, 18, 17 and so on; from 16 they start at 15, because each size must be below the
  // current one. A name that is still too wide at 1 is left so.
  int next = 19;
  for (;;) {
    TRect extent;
    row.name->GetTextExtent(extent);
    bool inside = extent.right < row.name->Width() && extent.top >= 0 && extent.bottom <= row.name->Height();
    if (inside || next < 1) break;
    int size = std::min(next, layout->GetFontSize() - 1);
    if (size < 1) break;
    layout->SetFontSize(size);
    next = size - 1;
  }
}

void THiscore::FillTable() {
  bool localOnly = LocalOnly(mHiscores);
  bool edition = GetGlobalBool("hiscorelocal");
  bool anonymousPlay = GetGlobalBool("hiscoreanon");
  bool global = mState == kGlobal;
  int count = 0;
  if (global) {
    count = mHiscores ? mHiscores->GetScoreCount(false) : 0;
    if (!localOnly) Show(FindChild("global", -1), true);
    // Keeps at least five entries on the last page: with 23 scores, paging down gives 0, 10 and
    // then 18 instead of 20. With 3 scores the limit is -2, so the check against 0 has to come
    // second.
    if (mOffset > count - 5) mOffset = count - 5;
    if (mOffset < 0) mOffset = 0;
    Show(FindChild("scrollup", -1), mOffset > 0);
    Show(FindChild("scrolldown", -1), mOffset + kRows < count);
  } else {
    // The flag selects the local table, as does the first argument of GetScore below; both must
    // agree or the count belongs to the other list.
    count = mHiscores ? mHiscores->GetScoreCount(true) : 0;
    Show(FindChild(edition ? "topplayers" : "local", -1), true);
    Show(FindChild("scrollup", -1), false);
    Show(FindChild("scrolldown", -1), false);
    mOffset = 0;
  }
  // An empty table says so rather than showing a blank panel.
  Show(FindChild("empty", -1), count == 0);
  // A missing mHiscores gives a count of 0, so the loop body can use it without a test. Rows
  // beyond the last score stay hidden, as UpdateText left them.
  for (int r = 0; r < kRows && mOffset + r < count; ++r) {
    int rank = 0, score = 0;
    uint8_t anonymous = 0;
    char name[kTextSize] = "";
    char data[kTextSize] = "";
    if (!mHiscores->GetScore(!global, mOffset + r, &rank, name, kTextSize, &anonymous, &score, data, kTextSize)) break;
    TRow& row = mRows[r];
    if (row.name) {
      Show(row.name, true);
      row.name->SetPlainText(name);
      FitName(row);
    }
    if (row.score) {
      Show(row.score, true);
      row.score->SetText(TString::Format("%d", score));
    }
    if (row.rank) {
      Show(row.rank, true);
      row.rank->SetText(TString::Format("%d.", rank));
    }
    // Marks only rows that are not anonymous, and none at all in local-only use or with
    // "hiscoreanon" set.
    if (row.mark) Show(row.mark, !anonymous && !localOnly && !anonymousPlay);
  }
}

void THiscore::UpdateText() {
  bool localOnly = LocalOnly(mHiscores);
  // Everything is hidden first, so the code below only has to show what the current state needs
  // and nothing is left over from the last one.
  for (TRow& row : mRows) {
    Show(row.name, false);
    Show(row.score, false);
    Show(row.rank, false);
    Show(row.mark, false);
  }
  for (const char* name : kSwitched) Show(FindChild(name, -1), false);

  TSettings* settings = TSettings::Get();
  if (mGameMode) mGameMode->SetText(settings && settings->GetCurrentGameMode() == 0 ? StringOf("gamemode1") : TString());

  TWindow* right = FindChild("rightpanel", -1);
  TWindow* rightSmall = FindChild("rightpanelsmall", -1);
  if (localOnly) {
    Show(right, false);
    Show(rightSmall, false);
  } else {
    // The large panel belongs to the local table and the small one to the other states; local-only
    // use shows neither.
    Show(right, mState == kLocal);
    Show(rightSmall, mState != kLocal);
  }

  if (mState == kLocal || mState == kGlobal) FillTable();
  if (mState == kLocal) {
    if (EligibleScoreAvailable()) {
      Show(FindChild("eligible", -1), true);
      Show(FindChild("eligibleasterisk", -1), true);
    }
    Show(FindChild("info", -1), true);
  }
  if (mState == kGlobal) {
    if (TText* category = FindKind<TText>(this, "category")) {
      Show(category, true);
      char name[kTextSize];
      if (mHiscores && mHiscores->GetCategoryName(mCategory, name, kTextSize)) category->SetPlainText(name);
    }
    TWindow* globalInfo = FindChild("yourrankglobalinfo", -1);
    TText* yourRank = FindKind<TText>(this, "yourrank");
    Show(globalInfo, true);
    int rank = 0;
    // A known rank takes the place of the general rank information.
    if (mHiscores && mHiscores->GetPlayerScore(1, nullptr, &rank, nullptr, 0)) {
      if (yourRank) {
        Show(yourRank, true);
        yourRank->SetText(StringOf("yourrank", TString::Format("%d", rank)));
      }
      Show(globalInfo, false);
    }
    // A fresh submission's result outranks both, so the rank shown just above is hidden again.
    if (mResult == kQualified || mResult == kNotQualified) {
      Show(FindChild(mResult == kQualified ? "congratulations" : "dnq", -1), true);
      Show(globalInfo, false);
      Show(yourRank, false);
    }
  }
  if (mState == kWaitTables || mState == kWaitScores || mState == 3) Show(FindChild("server", -1), true);
  if (mState == kFailed) {
    if (TText* error = FindKind<TText>(this, "error")) {
      Show(error, true);
      error->SetPlainText(mErrorText);
    }
  }
  // Must stay last: it takes back what the kLocal branch has just shown.
  if (localOnly) {
    Show(FindChild("info", -1), false);
    Show(FindChild("eligible", -1), false);
    Show(FindChild("eligibleasterisk", -1), false);
  }
}
