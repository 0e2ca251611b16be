/*
 * Runs the stack of modal windows, top first, where each pushed modal becomes a child of the one
 * below. HandleEvent is the way in: it deletes the windows waiting for deletion, passes the event
 * to the windows concerned, then works off the message queue; idle and redraw events also draw a
 * frame. Focus, hover, mouse-over list, queue and stack hold bare window pointers, so a dying
 * window must pass through ForgetWindow. Deletion is put off until a later event because a handler
 * may close the very window it runs in.
 */
#include "core/ui/windowmanager.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>

#include "core/platform/commandline.h"
#include "core/platform/config.h"
#include "core/platform/event.h"
#include "core/platform/platform.h"
#include "core/platform/platformtime.h"
#include "core/platform/sysmessage.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/script/gamestatescript.h"
#include "core/script/scriptbind.h"
#include "core/ui/message.h"
#include "core/ui/modalwindow.h"
#include "core/ui/uistate.h"
#include "core/ui/windowscript.h"

TWindowManager* GetWindowManager() { return UiState().windowManager; }

int TWindowManagerHost::GetTime() {
  if (TPlatform* platform = GetPlatform()) return platform->GetTimer();
  return PlatformTimer();
}

// Without a platform the answer is true. A platform in the background gets slow frames, unless it
// runs in a container or is hosted.
bool TWindowManagerHost::IsFastFrames() {
  TPlatform* platform = GetPlatform();
  if (!platform) return true;
  return platform->IsForeground() || IsContainerMode() || platform->IsHosted();
}

// The environment is read once, so changing the variable later has no effect on this host.
TWindowManagerHost::TWindowManagerHost() : mFastFrameMs(FastFrameMsAsked(std::getenv("LF_FRAME_MS"))) {}

// Null, empty or text with anything after the number gives 12; other values are held to 12-200.
// "16" gives 16, "5" gives 12, "500" gives 200 and "16ms" gives 12.
int TWindowManagerHost::FastFrameMsAsked(const char* asked) {
  constexpr long kFast = 12, kSlow = 200;
  if (!asked || !*asked) return int(kFast);
  char* end = nullptr;
  long ms = std::strtol(asked, &end, 10);
  return *end ? int(kFast) : int(std::clamp(ms, kFast, kSlow));
}

int TWindowManagerHost::FastFrameMs() { return mFastFrameMs; }

bool TWindowManagerHost::IsPresentDone() {
  TPlatform* platform = GetPlatform();
  return platform ? platform->IsPresentDone() : true;
}

bool TWindowManagerHost::IsDisplayReady() {
  TDisplayService* display = GetDisplayService();
  // With no display service, the display counts as ready only if there is no platform either.
  return display ? display->IsReady() : GetPlatform() == nullptr;
}

void TWindowManagerHost::Quit(int exitCode) {
  if (TPlatform* platform = GetPlatform())
    platform->Quit(exitCode);
  else
    PostQuit(exitCode);
}

TTaskList* TWindowManagerHost::GetPlatformTasks() {
  TPlatform* platform = GetPlatform();
  return platform ? &platform->GetTaskList() : nullptr;
}

// Asks the C library to give unused heap memory back to the system.
void TWindowManagerHost::ReleaseFreedMemory() { malloc_trim(0); }

TWindowManager::TWindowManager() { UiState().windowManager = this; }

TWindowManager::~TWindowManager() {
  while (!mModals.empty()) PopModal();
  // PopModal only queues its window, so the real deletion happens here.
  DeletePending();
  for (TMessage* message : mQueue) delete message;
  mQueue.clear();
  mRenderTarget.reset();
  if (mScript) {
    // The script is taken out of the platform's tasks and the global pointer before it is deleted,
    // so neither keeps a dead pointer.
    if (TPlatform* platform = GetPlatform()) platform->RemoveTask(mScript);
    if (GetWindowSystemScript() == mScript) SetWindowSystemScript(nullptr);
    delete mScript;
    mScript = nullptr;
  }
  // Unregistered last, because the window destructors above reach ForgetWindow through this
  // pointer. A manager registered since then is left in place.
  if (UiState().windowManager == this) UiState().windowManager = nullptr;
}

// Null brings back the built-in host, so mHost is not null after this call.
void TWindowManager::SetHost(TWindowManagerHost* host) { mHost = host ? host : &mDefaultHost; }

// The manager owns the script from here and deletes it in its destructor. A modal window pushed
// earlier becomes the script's current window.
void TWindowManager::InitScript(TWindowScript* script) {
  mScript = script;
  if (!script) return;
  if (TModalWindow* top = GetTopModal()) script->PushWindow(top);
  LuaBindMember(script->GetState(), "SetTopModalOnly", this, &TWindowManager::SetTopModalOnly);
  if (TPlatform* platform = GetPlatform()) platform->AddTask(script);
}

void TWindowManager::SetBaseWindow(TModalWindow* modal) {
  mBaseWindow = modal;
  // Stays set after the base window is gone: it lets HandleEvent tell an emptied stack, which
  // quits, from one not yet filled.
  mBaseWindowSet = true;
  PushModal(modal);
  TRect viewport;
  TRenderer::Instance()->GetViewport(viewport);
  modal->SetSize(viewport.Width(), viewport.Height());
  // A second call after the one in PushModal, now that the window has the viewport's size.
  modal->OnNewParent();
}

void TWindowManager::MouseLeaveAll() {
  std::list<TWindow*> windows;
  // The list is emptied before the handlers run, so they can change mMouseOver without disturbing
  // this walk.
  windows.swap(mMouseOver);
  for (TWindow* window : windows) window->OnMouseLeave();
}

void TWindowManager::PushModal(TModalWindow* modal) {
  mHover = nullptr;
  if (!mMouseOver.empty()) MouseLeaveAll();
  TModalWindow* previous = GetTopModal();
  mModals.push_front(modal);
  if (previous) {
    // Added without notice because OnNewParent is called below, once focus and script stack are
    // set. The clock below stays paused until DoPopModal resumes it.
    previous->AddChild(modal, false);
    previous->GetClock().Pause();
  }
  SetFocus(modal);
  if (mScript) mScript->ResetWindowStack(modal);
  modal->OnNewParent();
  // A modal window that still has no width takes the size of the modal below.
  if (modal->Width() == 0 && modal->GetParent())
    modal->SetSize(modal->GetParent()->Width(), modal->GetParent()->Height());
  Invalidate();
}

// Takes the top modal off the stack but leaves it alive until DeletePending, since the call may
// come from one of its own handlers. The clock of the modal below is not resumed here; DoPopModal
// does that.
void TWindowManager::PopModal() {
  if (mModals.empty()) return;
  TModalWindow* modal = mModals.front();
  if (TWindow* parent = modal->GetParent()) parent->RemoveChild(modal);
  DeleteLater(modal);
  mModals.pop_front();
  modal->RemoveAllTasks();
  if (!mModals.empty()) {
    TModalWindow* top = mModals.front();
    if (mScript) mScript->ResetWindowStack(top);
    SetFocus(top);
  } else if (mScript) {
    mScript->ResetWindowStack(nullptr);
  }
  TModalPoppedSpider spider;
  // Visits the descendants only; the popped modal itself does not get OnModalPopped from this
  // walk.
  modal->VisitChildren(spider, false);
  Invalidate();
  // Tells a DrawModals in progress that the stack has changed under it; DrawFrame resets it.
  mPopped = 1;
}

void TWindowManager::DoPopModal(const TString& target) {
  mHover = nullptr;
  bool found = false;
  // Looks for the target first, so an unknown name pops nothing. The parent links lead from the
  // top modal down through the stack.
  for (TWindow* w = GetTopModal(); w; w = w->GetParent()) {
    if (w->GetName() == target || w->GetIdString() == target) {
      found = true;
      break;
    }
  }
  if (found) {
    // Pops everything above the target and the target too: with A, B, C and C on top, target B
    // leaves A, whose clock then resumes.
    while (TModalWindow* top = GetTopModal()) {
      bool last = top->GetName() == target || top->GetIdString() == target;
      PopModal();
      if (last) break;
    }
  }
  if (TModalWindow* top = GetTopModal()) top->GetClock().Resume();
}

// Compares addresses only, so it can be asked about a window that has since been deleted.
bool TWindowManager::IsLive(const TWindow* window) const {
  return std::find(mMouseOver.begin(), mMouseOver.end(), window) != mMouseOver.end();
}

void TWindowManager::HandleEvent(const TEvent& event) {
  if (event.type == kEventNothing) return;
  if (event.type == kEventDisplayReady) mRenderTarget.reset();
  if (event.type == kEventClose && mScript) mScript->ResumeForClose();
  switch (event.type) {
    case kEventKeyDown:
    case kEventKeyUp:
    case kEventLeftDown:
    case kEventMouseButton:
    case kEventLeftUp:
      // A new key or button event ends the wait for the hot key's character, which would otherwise
      // swallow a later one.
      SetHotKeySwallow(false);
      break;
    default:
      break;
  }
  // Done before the event reaches a window. It can empty the stack, so the stack is checked
  // afterwards.
  DeletePending();
  if (mModals.empty()) {
    if (mBaseWindowSet) mHost->Quit(0);
    return;
  }
  TModalWindow* top = mModals.front();
  if (!top) {
    mHost->Quit(0);
    return;
  }
  switch (event.type) {
    case kEventIdle:
      // Messages posted by the tasks are handled before drawing, and those posted by the frame
      // right after it.
      top->RunTasks(0);
      ProcessMessages();
      DrawFrame();
      ProcessMessages();
      break;
    case kEventRedraw:
      // Marks the screen as changed, as DrawFrame otherwise returns early; its limit on the frame
      // rate still holds.
      Invalidate();
      ProcessMessages();
      DrawFrame();
      ProcessMessages();
      break;
    case kEventLeftDown:
    case kEventMouseButton:
    case kEventLeftUp:
    case kEventMouseMove:
    case kEventMouseHover:
      RouteMouse(event);
      ProcessMessages();
      break;
    case kEventMouseLeave: {
      if (mMouseOver.empty()) {
        ProcessMessages();
        return;
      }
      mMouseOverChanged = 0;
      // Walks a copy, since a handler may change the list; windows that have left it are skipped,
      // and a new top modal ends the walk.
      std::vector<TWindow*> windows(mMouseOver.begin(), mMouseOver.end());
      for (TWindow* window : windows) {
        if (!IsLive(window)) continue;
        window->OnMouseLeave();
        if (GetTopModal() != top) break;
      }
      ProcessMessages();
      break;
    }
    // Keys and characters go to the focus window, or to the top modal when there is none, and
    // climb from there.
    case kEventKeyDown:
    case kEventKeyUp:
    case kEventChar:
    case kEventUnicodeChar:
      (mFocus ? mFocus : top)->DispatchEvent(event, false);
      ProcessMessages();
      break;
    case kEventActivate:
      break;
    default:
      ProcessMessages();
      // The top is read again because the messages just handled may have pushed or popped a modal.
      if (TModalWindow* now = GetTopModal()) now->DispatchEvent(event, false);
      break;
  }
}

void TWindowManager::RouteMouse(const TEvent& event) {
  TPoint screen{event.x, event.y};
  TModalWindow* top = GetTopModal();
  // While windows are in the mouse-over list, they get the mouse events directly and no hit test
  // is made.
  if (!mMouseOver.empty()) {
    mMouseOverChanged = 0;
    // Walk a snapshot; a window that left the list meanwhile is skipped.
    std::vector<TWindow*> windows(mMouseOver.begin(), mMouseOver.end());
    for (TWindow* window : windows) {
      if (!IsLive(window)) continue;
      if (!RectContains(window->GetScreenRect(), screen)) {
        // The handler may take the window off the list. One that stays listed still gets the
        // event, even with the pointer outside it.
        window->OnMouseLeave();
        if (!IsLive(window)) {
          if (GetTopModal() != top) return;
          continue;
        }
      }
      TPoint local = window->ScreenToClient(screen);
      TEvent moved = event;
      moved.x = local.x;
      moved.y = local.y;
      window->DispatchEvent(moved, false);
      if (GetTopModal() != top) return;
    }
    return;
  }
  // Finds at least the top modal itself, so hit is not null.
  TWindow* hit = top->FindWindowAtPoint(top->ScreenToClient(screen), -1);
  mHover = hit;
  TPoint local = hit->ScreenToClient(screen);
  TEvent moved = event;
  moved.x = local.x;
  moved.y = local.y;
  if (hit->DispatchEvent(moved, false)) return;
  // Completes the modal case in DispatchEvent, which posts this message only with the setting off,
  // so a release does not post it twice.
  if (GetGlobalBool("overlaymouse")) {
    if (event.type == kEventLeftUp) PostMessage(new TMessage(kPressAnyKey, "mouse:up", nullptr));
  }
}

bool TWindowManager::IsResting() {
  // Resting means that nothing waits to be drawn and the last frame is at least kRestAfterMs old;
  // before a first frame the answer is false.
  return !mInvalidated && mDrewFrame && mHost->GetTime() - mLastFrameTime >= kRestAfterMs;
}

void TWindowManager::DrawFrame() {
  mPopped = 0;
  if (mMovieLock || !mInvalidated || !mHost->IsPresentDone()) return;
  int now = mHost->GetTime();
  int interval = mHost->IsFastFrames() ? mHost->FastFrameMs() : 200;
  // With an interval of 12, a frame at 1000 allows the next from 1012. Returning early leaves
  // mInvalidated set, so the change is drawn later.
  if (mDrewFrame && now < mLastFrameTime + interval) return;
  mDrewFrame = true;
  mLastFrameTime = now;
  if (!mModals.empty()) {
    TWindow* base = mModals.back();
    // The marks of the last frame are cleared from the bottom modal up; the modals above are its
    // descendants, so one walk reaches them.
    TWindowClearFlags clear(~static_cast<uint32_t>(kWindowDrawnInTarget), true);
    clear.Visit(base);
  }
  TModalWindow* top = GetTopModal();
  if (!top) return;
  if (mHost->IsPresentDone()) {
    if (TTaskList* tasks = mHost->GetPlatformTasks()) tasks->Run(1);
    // Tasks may pop modals, so the top is read again before its own tasks run.
    if (TModalWindow* now = GetTopModal()) now->RunTasks(1);
  }
  TRenderer* renderer = TRenderer::Instance();
  if (mRenderTarget) {
    // Three steps: the target pass, the base window in the normal way, then the parts of the top
    // modal that the target pass did not draw.
    if (renderer->BeginRenderTarget(mRenderTarget, 0)) {
      DrawModals(1);
      renderer->EndRenderTarget();
    }
    if (!renderer->BeginDraw(false)) return;
    mInvalidated = 0;
    if (!mModals.empty()) mModals.back()->DrawTree(0);
    DrawModals(2);
  } else {
    if (!renderer->BeginDraw(false)) return;
    // Cleared only once drawing has begun, so a failed BeginDraw is tried again, and before the
    // windows draw, so an Invalidate from within them asks for another frame.
    mInvalidated = 0;
    DrawModals(0);
  }
  renderer->EndDraw(true);
}

void TWindowManager::DrawModals(int mode) {
  if (mPopped || mModals.empty() || !mHost->IsDisplayReady()) return;
  if (mode == 2 || mTopModalOnly) {
    mModals.front()->DrawTree(mode);
    return;
  }
  TWindow* base = mModals.back();
  // Starts at the bottom unless a shown, opaque modal of the base's size hides what is below. With
  // A, B, C from the bottom and B covering, only B and C are drawn.
  auto start = std::prev(mModals.end());
  for (auto it = mModals.begin(); it != mModals.end(); ++it) {
    TModalWindow* m = *it;
    if (m->HasFlag(kWindowShown) && m->HasFlag(kWindowOpaque) && m->Width() == base->Width() &&
        m->Height() == base->Height()) {
      start = it;
      break;
    }
  }
  // From the start up to the top (the list runs top first).
  std::vector<TModalWindow*> order;
  for (auto it = start;; --it) {
    order.push_back(*it);
    if (it == mModals.begin()) break;
  }
  TModalWindow* top = mModals.front();
  for (TModalWindow* m : order) {
    if (!mHost->IsDisplayReady()) break;
    // The top modal is left out of the target pass; DrawFrame draws it afterwards with mode 2.
    if (mode == 1 && m == top) continue;
    m->DrawTree(mode);
    // After a pop, the copied order may hold modals no longer on the stack.
    if (mPopped) break;
  }
}

void TWindowManager::DeleteLater(TWindow* window) {
  mHover = nullptr;
  if (!window) return;
  // A window is queued once, however often its deletion is asked for.
  if (std::find(mPending.begin(), mPending.end(), window) == mPending.end()) mPending.push_back(window);
  // Messages for the window or anything inside it lose their target; SendMessage then gives them
  // to the focus window or the top modal.
  for (TMessage* message : mQueue)
    if (message->GetTarget() && message->GetTarget()->IsInside(window)) message->SetTarget(nullptr);
  mMouseOver.remove(window);
}

void TWindowManager::DeletePending() {
  // A release owed from a hold that has ended is given back on the next pass.
  if (mPending.empty() && !(mReleaseOwed && mReleaseHolds == 0)) return;
  mHover = nullptr;
  while (!mPending.empty()) {
    TWindow* window = mPending.front();
    // Taken off before the delete, and the front is read anew each turn, because deleting a window
    // can also remove its queued children from this list.
    mPending.erase(mPending.begin());
    if (TWindow* parent = window->GetParent()) parent->RemoveChild(window);
    delete window;
  }
  // While a hold is on, the release is only noted as owed; once the count is back to 0, the next
  // call gets past the check above even with nothing to delete.
  mReleaseOwed = mReleaseHolds > 0;
  if (!mReleaseOwed) mHost->ReleaseFreedMemory();
  Invalidate();
}

void TWindowManager::HoldMemoryRelease(bool hold) {
  // Holds are counted, so each needs its own release; a surplus release leaves the count at 0.
  mReleaseHolds += hold ? 1 : (mReleaseHolds > 0 ? -1 : 0);
}

void TWindowManager::AddMouseOver(TWindow* window) {
  if (!IsLive(window)) mMouseOver.push_back(window);
}

void TWindowManager::RemoveMouseOver(TWindow* window) {
  auto it = std::find(mMouseOver.begin(), mMouseOver.end(), window);
  if (it != mMouseOver.end()) mMouseOver.erase(it);
  mMouseOverChanged = 1;
}

bool TWindowManager::IsMouseOver(const TWindow* window) const { return IsLive(window); }

void TWindowManager::SetFocus(TWindow* window) {
  TWindow* previous = mFocus;
  // Set before the call, so the handler already finds the new focus; previous may be null.
  mFocus = window;
  if (window) window->OnSetFocus(previous);
}

// Called from the window's base destructor, when its parent link is cut and its derived part is
// gone. The window is therefore matched by address, and IsInside climbs from the other windows to
// it.
void TWindowManager::ForgetWindow(TWindow* window) {
  mHover = nullptr;
  if (mFocus && mFocus->IsInside(window)) mFocus = nullptr;
  mMouseOver.remove(window);
  for (TMessage* message : mQueue)
    if (message->GetTarget() && message->GetTarget()->IsInside(window)) message->SetTarget(nullptr);
  for (auto it = std::find(mPending.begin(), mPending.end(), window); it != mPending.end();
       it = std::find(mPending.begin(), mPending.end(), window))
    mPending.erase(it);
  mModals.remove_if([window](TModalWindow* m) { return static_cast<TWindow*>(m) == window; });
  for (TModalWindow* modal : mModals)
    if (modal->GetFocusWindow() == window) modal->SetFocusWindow(nullptr);
  if (mBaseWindow == window) mBaseWindow = nullptr;
  if (mScript) mScript->ForgetWindow(window);
}

// Takes ownership of the message; null is ignored.
void TWindowManager::PostMessage(TMessage* message) {
  if (message) mQueue.push_back(message);
}

void TWindowManager::ProcessMessages() {
  while (!mQueue.empty()) {
    TMessage* message = mQueue.front();
    // Taken off before it is sent, as handlers may post more; those are handled in this same loop.
    mQueue.pop_front();
    SendMessage(message);
  }
}

void TWindowManager::SendMessage(TMessage* message) {
  if (!message) return;
  if (message->GetDelivered()->GetKind() == kQuitNow) {
    delete message;
    mHost->Quit(0);
    return;
  }
  TWindow* target = message->GetTarget();
  // A message without a target starts at the focus window, else at the top modal, and is deleted
  // if there is neither.
  if (!target) target = mFocus ? mFocus : GetTopModal();
  if (!target) {
    delete message;
    return;
  }
  target->BubbleMessage(message);
}

// Takes ownership of both message and command: the script gets them, or they are deleted here when
// there is none.
void TWindowManager::SendToScript(TMessage* message, TLuaFunction* command) {
  if (mScript) {
    mScript->DeliverMessage(message, command);
    return;
  }
  delete message;
  delete command;
}

void TWindowManager::AddWindowType(const TString& name, TWindowCreator creator) {
  if (mScript) mScript->AddWindowType(name, creator);
}

void TWindowManager::DoLuaStringInWindow(TWindow* window, const TString& text) {
  if (!mScript) return;
  // The window is the script's current one only while the text runs; the pop restores the earlier
  // stack.
  mScript->PushWindow(window);
  mScript->DoLuaString(text);
  mScript->PopWindow();
}

bool TWindowManager::SetLocalizeLabels(bool on) { return mScript ? mScript->SetLocalizeLabels(on) : false; }

void TWindowManager::AbortMovie() {
  if (mScript) mScript->AbortMovie();
}
