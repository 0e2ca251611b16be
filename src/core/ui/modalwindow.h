// Modal windows: the screens of the modal stack, each with its own task list and clock, a focus
// child, the set of windows that cover it, Enter/Escape buttons and hot keys.
#pragma once

#include <map>
#include <memory>
#include <set>

#include "core/platform/tasks.h"
#include "core/ui/window.h"

class TButton;

// Lower-cased modifiers in the order shift-, ctrl-, alt-, then the last character upper-cased;
// "@x" (a label hot key) stays "@X". An empty text gives an empty key.
TString NormaliseHotKey(const TString& text);

class TModalWindow : public TWindow {
 public:
  TModalWindow();
  ~TModalWindow() override;

  static TWindowClassId ClassId();
  TString GetClassName() const override { return "TModalWindow"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TWindow::IsKindOf(id); }
  bool OnNewParent() override;
  void PostCreate(TWindowStyle& style) override;
  bool OnMessage(TMessage* message) override;
  bool OnChar(uint8_t character) override;
  bool OnKeyDown(uint8_t key, int flags) override;
  void OnSetFocus(TWindow* previous) override;
  virtual void RegisterHotKey(const TString& key, const TString& buttonName);

  void AddTask(TTask* task) { mTasks->Add(task); }
  void RunTasks(int mode) { mTasks->Run(mode); }
  void RemoveAllTasks() { mTasks->RemoveAll(); }
  TTaskList& GetTaskList() { return *mTasks; }
  TClock& GetClock() { return mClock; }

  TWindow* GetFocusWindow() const { return mFocusChild; }
  void SetFocusWindow(TWindow* window);
  void ReportCover(TWindow* window, bool covers);
  void PressButtonByName(const TString& name);
  const std::map<TString, TString>& GetHotKeys() const { return mHotKeys; }

 private:
  std::unique_ptr<TTaskList> mTasks;
  TWindow* mFocusChild = nullptr;
  std::set<TWindow*> mCoverSet;
  TClock mClock;
  std::map<TString, TString> mHotKeys;
};

// Finds the enabled default and cancel buttons of a subtree, depth first.
class TFindDefaultSpider : public TWindowSpider {
 public:
  bool Visit(TWindow* window) override;
  TButton* mDefault = nullptr;
  TButton* mCancel = nullptr;
};
