// The comics screen's window ("ComicsViewer"): the pages of the level in "level", one at a time
// full screen, paged by the script's "prev", "next" and "continue" buttons, with the comic music.
#pragma once

#include <memory>
#include <vector>

#include "core/platform/tasks.h"
#include "core/ui/window.h"

class TTexture;
class TSound;
class TLuaBindingSet;

// The page names shown after a level, in reading order.
std::vector<TString> ComicsPageNames(int level);

class ComicsViewer : public TWindow {
 public:
  LF_WINDOW_CLASS(ComicsViewer, TWindow)
  ComicsViewer();
  ~ComicsViewer() override;

  void Init(TWindowStyle& style) override;
  void PostCreate(TWindowStyle& style) override;
  void Draw() override;

  virtual void LoadPages();
  virtual void NextPage();
  virtual void PreviousPage();
  virtual void ShowPage(int index);

  int GetCurrentPage() const { return mCurrentPage; }
  int GetPageCount() const { return static_cast<int>(mPages.size()); }
  const std::shared_ptr<TTexture>& GetPageTarget() const { return mPageTarget; }

 private:
  // Draws the page on show again once the display device is back.
  class TRestoreTask : public TAnimTask {
   public:
    explicit TRestoreTask(ComicsViewer* viewer) : mViewer(viewer) {}
    bool Ready(int) override { return true; }
    bool Run() override;
    bool Animate() override { return true; }

   private:
    ComicsViewer* mViewer;
  };

  void FinishCurrentComics();
  bool ComicsShowLastComics();
  void SetButtonShown(TWindow* button, bool shown);

  std::vector<std::shared_ptr<TTexture>> mPages;
  std::shared_ptr<TTexture> mPageTarget;
  int mCurrentPage = 0;
  TWindow* mPrev = nullptr;
  TWindow* mContinue = nullptr;
  TWindow* mNext = nullptr;
  std::shared_ptr<TSound> mMusic;
  TRestoreTask* mRestore = nullptr;  // owned by the platform's restore list
  std::unique_ptr<TLuaBindingSet> mBindings;
};
