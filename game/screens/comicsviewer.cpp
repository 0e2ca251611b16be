/*
 * Shows comic pages by copying one at a time into a single screen-sized texture, which is all that
 * Draw paints. Init binds the script functions and loads the pages; it has to come before
 * PostCreate, which sets the buttons by the page count. NextPage and PreviousPage adjust the
 * buttons and leave the copying to ShowPage, which the restore task also uses to refill the
 * texture.
 */
#include "game/screens/comicsviewer.h"

#include "core/audio/sound.h"
#include "core/platform/gamestate.h"
#include "core/platform/platform.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"
#include "game/core/gameglobals.h"
#include "game/core/settings.h"

namespace {

int CurrentLevel() {
  return GameStateOf("level").ToInt();
}

}  // namespace

// Four levels have a single chapter page and the last level has three; every other level falls
// back to the two pages of chapter 1. Level 17, for example, gives just
// "comics/chapter3/page1?slow".
std::vector<TString> ComicsPageNames(int level) {
  auto pages = [](const char* folder, int count) {
    std::vector<TString> names;
    for (int page = 1; page <= count; ++page) names.push_back(TString::Format("comics/%s/page%d?slow", folder, page));
    return names;
  };
  switch (level) {
    case 9: return pages("chapter2", 1);
    case 17: return pages("chapter3", 1);
    case 25: return pages("chapter4", 1);
    case 33: return pages("chapter5", 1);
    case kLevelCount: return pages("final", 3);
    default: return pages("chapter1", 2);
  }
}

bool ComicsViewer::TRestoreTask::Run() {
  mViewer->ShowPage(mViewer->mCurrentPage);
  return true;
}

ComicsViewer::ComicsViewer() {
  if (TPlatform* platform = GetPlatform()) {
    mRestore = new TRestoreTask(this);
    // The task is registered before any page is loaded. If it runs that early, ShowPage finds
    // index 0 outside an empty list and returns.
    platform->AddRestoreTask(mRestore);
  }
  SetGameStateOf("ComicScreenTime", 1);
}

ComicsViewer::~ComicsViewer() {
  if (TPlatform* platform = GetPlatform(); platform && mRestore) {
    // The task points back at this window, so it leaves the platform's list before it is deleted
    // and before the window goes.
    platform->RemoveRestoreTask(mRestore);
    delete mRestore;
  }
  SetGameStateOf("ComicScreenTime", 0);
  mBindings.reset();
}

void ComicsViewer::Init(TWindowStyle& style) {
  (void)style;
  mBindings = NewWindowSystemBindings();
  mBindings->Member("NextPage", this, &ComicsViewer::NextPage);
  mBindings->Member("PreviousPage", this, &ComicsViewer::PreviousPage);
  mBindings->Member("FinishCurrentComics", this, &ComicsViewer::FinishCurrentComics);
  mBindings->Member("ComicsShowLastComics", this, &ComicsViewer::ComicsShowLastComics);
  if (TModalWindow* modal = GetModalParent()) modal->SetFocusWindow(this);
  LoadPages();
}

void ComicsViewer::LoadPages() {
  for (const TString& name : ComicsPageNames(CurrentLevel()))
    mPages.push_back(TTexture::Get(name, TTexture::kGetNoAlpha));
  // The target must exist before ShowPage(0), which would otherwise set the index without copying
  // a picture.
  mPageTarget = TTexture::Create(kScreenWidth, kScreenHeight, false);
  ShowPage(0);
}

void ComicsViewer::SetButtonShown(TWindow* button, bool shown) {
  if (button == nullptr) return;
  // Only the shown bit changes; the button's other flags are kept. A button the screen lacks
  // arrives as null and is skipped above.
  button->SetFlags(shown ? button->GetFlags() | kWindowShown : button->GetFlags() & ~kWindowShown);
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

void ComicsViewer::PostCreate(TWindowStyle& style) {
  if (TWindow* inner = FindChild("comicsViewerInner", -1)) {
    mPrev = inner->FindChild("prev", -1);
    mNext = inner->FindChild("next", -1);
    mContinue = inner->FindChild("continue", -1);
  }
  SetButtonShown(mPrev, false);
  SetButtonShown(mContinue, false);
  // A single page is first and last at once, so "continue" takes the place of "next" from the
  // start.
  if (GetPageCount() == 1) {
    SetButtonShown(mNext, false);
    SetButtonShown(mContinue, true);
  }
  TWindow::PostCreate(style);
  mMusic = TSound::Get("audio/music/lf_mus_comic", false, 1001);
  if (mMusic) mMusic->Play(true);
}

void ComicsViewer::ShowPage(int index) {
  // An index out of range leaves both the picture and mCurrentPage as they were.
  if (index < 0 || index >= GetPageCount()) return;
  if (mPages[index] && mPageTarget) mPages[index]->CopyRect(0, 0, nullptr, mPageTarget.get());
  mCurrentPage = index;
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

void ComicsViewer::NextPage() {
  int a = mCurrentPage;
  // True when the page about to be shown is the last: with three pages this happens on leaving
  // index 1, as 1 + 2 == 3.
  if (a + 2 == GetPageCount()) {
    SetButtonShown(mNext, false);
    SetButtonShown(mContinue, true);
  }
  SetButtonShown(mPrev, true);
  ShowPage(a + 1);
}

void ComicsViewer::PreviousPage() {
  int a = mCurrentPage;
  if (a < GetPageCount()) {
    SetButtonShown(mContinue, false);
    SetButtonShown(mNext, true);
  }
  // From index 2 the step leads to 1 and "prev" stays; from 1 or 0 it ends on the first page,
  // where "prev" is hidden.
  if (a >= 2) {
    ShowPage(a - 1);
  } else {
    SetButtonShown(mPrev, false);
    ShowPage(0);
  }
}

void ComicsViewer::FinishCurrentComics() {
  if (TSettings* settings = TSettings::Get()) settings->SetShowComics(CurrentLevel(), false);
}

bool ComicsViewer::ComicsShowLastComics() { return CurrentLevel() == GetLevelCount(); }

void ComicsViewer::Draw() {
  if (!mPageTarget) return;
  T2dDrawScope scope;
  mPageTarget->DrawAt(kScreenWidth / 2.0f, kScreenHeight / 2.0f, 1, 1, 0, 0);
}
