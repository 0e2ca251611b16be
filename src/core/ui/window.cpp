/*
 * Carries the window tree: links between parent and children, rectangles kept relative to the
 * parent, events, drawing, messages and layout. A child list runs front to back, so hit tests walk
 * it forwards and drawing walks it backwards. An event a window does not handle goes to what lies
 * behind it, then to its parent, until a modal window ends the climb. Changes of flags or size are
 * also reported to the modal window above, which keeps track of what covers it. A window deletes
 * its remaining children, and the window manager is told of each window that dies.
 */
#include "core/ui/window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "core/platform/config.h"
#include "core/platform/event.h"
#include "core/platform/log.h"
#include "core/render/renderer.h"
#include "core/script/windowstyle.h"
#include "core/ui/message.h"
#include "core/ui/modalwindow.h"
#include "core/ui/uistate.h"
#include "core/ui/windowmanager.h"

namespace {

// Does nothing without a window manager, so windows can be made and destroyed before or after one
// exists.
void InvalidateScreen() {
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

int ClampToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// The window holds a bare pointer to its task. Clearing it here lets GetAnimTask make a new one
// later; after Detach there is no window left to tell.
TWindowAnim::~TWindowAnim() {
  if (mWindow) mWindow->ForgetAnimTask();
}

bool TWindowAnim::Animate() { return mWindow ? mWindow->OnTaskAnimate() : false; }

void SetHotKeySwallow(bool on) { UiState().hotKeySwallow = on; }

bool IsHotKeySwallow() { return UiState().hotKeySwallow; }

// Serials count up from 0 in the order windows are constructed.
TWindow::TWindow() : mSerial(UiState().nextSerial++) {}

TWindow* TWindow::Create() { return new TWindow(); }

TWindow::~TWindow() {
  // The task stays in the modal window's list, so it is cut loose first; otherwise a later run
  // would call into a deleted window.
  if (mAnimTask) {
    mAnimTask->Detach();
    mAnimTask = nullptr;
  }
  InvalidateScreen();
  // This has to come before the parent link is cut, because GetModalParent climbs through mParent.
  if (TModalWindow* modal = GetModalParent()) modal->ReportCover(this, false);
  if (mParent) {
    if (mParent->HasChild(this)) mParent->RemoveChild(this);
    mParent = nullptr;
  }
  // Each child is taken off the list and loses its parent link before it is deleted, so its own
  // destructor does not reach back into this list.
  while (!mChildren.empty()) {
    TWindow* child = mChildren.front();
    mChildren.pop_front();
    child->mParent = nullptr;
    delete child;
  }
  // By now the children are gone and have been forgotten one by one; the manager drops its
  // remaining pointers to this window.
  if (TWindowManager* manager = GetWindowManager()) manager->ForgetWindow(this);
}

// Padded on the left with spaces to eight characters: serial 26 gives six spaces and "1a".
TString TWindow::GetIdString() const { return TString::Format("%8x", static_cast<unsigned>(mSerial)); }

void TWindow::SetFlags(uint32_t value) {
  uint32_t old = mFlags;
  // Bits above 15 are dropped. With old flags 0x102 and value 0x800 the result is 0x802: the class
  // bit 0x2 stays, the shown bit goes.
  mFlags = (value & 0xFF00) | (old & 0xFF);
  if ((old ^ mFlags) & kWindowShown) InvalidateScreen();
  // Reported on each call, so hiding the window or clearing its opaque bit also withdraws an
  // earlier cover.
  if (TModalWindow* modal = GetModalParent()) {
    bool covers = HasFlag(kWindowShown) && HasFlag(kWindowOpaque) && Width() == modal->Width() && Height() == modal->Height();
    modal->ReportCover(this, covers);
  }
}

void TWindow::SetPosition(int x, int y) {
  mRect = TRect(x, y, x + mRect.Width(), y + mRect.Height());
  InvalidateScreen();
}

void TWindow::SetSize(int w, int h) {
  mRect.right = mRect.left + w;
  mRect.bottom = mRect.top + h;
  InvalidateScreen();
  // A window with no manager or no base window to measure against is reported as not covering.
  if (TModalWindow* modal = GetModalParent()) {
    TWindowManager* manager = GetWindowManager();
    TWindow* base = manager ? manager->GetBaseWindow() : nullptr;
    bool covers = base && HasFlag(kWindowShown) && HasFlag(kWindowOpaque) && w == base->Width() && h == base->Height();
    modal->ReportCover(this, covers);
  }
}

// mRect is relative to the parent, so the left and top of each ancestor are added: a window at
// (10, 5) in a parent at (100, 50) whose own parent is at (0, 0) starts at (110, 55).
TRect TWindow::GetScreenRect() const {
  TRect r = mRect;
  for (const TWindow* w = mParent; w; w = w->mParent) {
    r.left += w->mRect.left;
    r.right += w->mRect.left;
    r.top += w->mRect.top;
    r.bottom += w->mRect.top;
  }
  return r;
}

TPoint TWindow::ClientToScreen(TPoint p) const {
  TRect r = GetScreenRect();
  return {p.x + r.left, p.y + r.top};
}

TPoint TWindow::ScreenToClient(TPoint p) const {
  TRect r = GetScreenRect();
  return {p.x - r.left, p.y - r.top};
}

bool TWindow::HasChild(const TWindow* child) const {
  return std::find(mChildren.begin(), mChildren.end(), child) != mChildren.end();
}

// A new child goes to the front; one already in the list keeps its place. Only this window's list
// changes, so a child of another parent has to be removed there first.
bool TWindow::AddChild(TWindow* child, bool notify) {
  if (!child) return false;
  if (!HasChild(child)) mChildren.push_front(child);
  child->mParent = this;
  // When the child refuses its parent, the link is undone and the child stays with the caller.
  // With the parent gone, setting the unchanged size only invalidates the screen.
  if (notify && !child->OnNewParent()) {
    mChildren.remove(child);
    child->mParent = nullptr;
    child->SetSize(child->Width(), child->Height());
    return false;
  }
  return true;
}

// Unlinks without deleting: the child belongs to the caller afterwards.
void TWindow::RemoveChild(TWindow* child) {
  if (!child || !HasChild(child)) return;
  mChildren.remove(child);
  InvalidateScreen();
  // The cover is withdrawn while the child still has its parent link, which GetModalParent needs.
  if (TModalWindow* modal = child->GetModalParent()) modal->ReportCover(child, false);
  child->mParent = nullptr;
}

// The list front is the topmost window. From A, B, C, mode 2 on C gives A, C, B and mode 3 on A
// gives B, A, C; a window already at that end stays where it is.
void TWindow::SetZOrder(int mode) {
  if (!mParent) return;
  std::list<TWindow*>& list = mParent->mChildren;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  switch (mode) {
    case 0:
      list.erase(it);
      list.push_front(this);
      break;
    case 1:
      list.erase(it);
      list.push_back(this);
      break;
    case 2:
      if (it != list.begin()) std::iter_swap(it, std::prev(it));
      break;
    case 3:
      if (std::next(it) != list.end()) std::iter_swap(it, std::next(it));
      break;
    default:
      return;
  }
  InvalidateScreen();
}

// Inserting before the sibling puts this window directly in front of it: in A, B, C, placing C
// above B gives A, C, B. With a null sibling, itself, or a window that is not in the list, it goes
// to the back.
void TWindow::PlaceAbove(TWindow* sibling) {
  if (!mParent) return;
  std::list<TWindow*>& list = mParent->mChildren;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  auto at = sibling && sibling != this ? std::find(list.begin(), list.end(), sibling) : list.end();
  list.insert(at, this);
}

// Depth first, front children first, with this window tested before them. Depth 0 tests this
// window alone; a negative depth moves away from 0 and so sets no limit.
TWindow* TWindow::FindChild(const TString& name, int depth) {
  if (mName == name) return this;
  if (depth == 0) return nullptr;
  for (TWindow* child : mChildren)
    if (TWindow* found = child->FindChild(name, depth - 1)) return found;
  return nullptr;
}

// Starts at the parent, so a modal window gets the one above it, not itself. The first window with
// the modal flag ends the search, even if it is of another class and the result is null.
TModalWindow* TWindow::GetModalParent() const {
  for (TWindow* w = mParent; w; w = w->mParent)
    if (w->HasFlag(kWindowModal))
      return w->IsKindOf(TModalWindow::ClassId()) ? static_cast<TModalWindow*>(w) : nullptr;
  return nullptr;
}

// Each window up to the nearest modal must be shown. A chain that ends without a modal window
// counts as disabled, whereas EffectivelyShown accepts it.
bool TWindow::IsEnabled() const {
  for (const TWindow* w = this; w; w = w->mParent) {
    if (!w->HasFlag(kWindowShown)) return false;
    if (w->HasFlag(kWindowModal)) return true;
  }
  return false;
}

bool TWindow::IsInside(const TWindow* ancestor) const {
  for (const TWindow* w = this; w; w = w->mParent)
    if (w == ancestor) return true;
  return false;
}

namespace {

// Shown, with every ancestor up to its nearest modal window shown too.
bool EffectivelyShown(const TWindow* w) {
  for (; w; w = w->GetParent()) {
    if (!w->HasFlag(kWindowShown)) return false;
    if (w->HasFlag(kWindowModal)) return true;
  }
  return true;
}

}  // namespace

// The point is in this window's coordinates, as the children's rectangles are. Returning this
// window itself means that no child was hit, which callers test for.
TWindow* TWindow::ChildAt(const TPoint& p, std::list<TWindow*>::const_iterator from) const {
  for (auto it = from; it != mChildren.end(); ++it)
    if (EffectivelyShown(*it) && RectContains((*it)->mRect, p)) return *it;
  return const_cast<TWindow*>(this);
}

// Goes down one level per turn, moving the point into each child's coordinates. Depth 0 stops at
// the direct child; -1 goes down to the deepest window.
TWindow* TWindow::FindWindowAtPoint(TPoint p, int depth) {
  TWindow* w = this;
  for (;;) {
    TWindow* child = w->ChildAt(p);
    if (child == w || depth == 0) return child;
    p = child->ParentToClient(p);
    w = child;
    --depth;
  }
}

bool TGetLargestSpider::Visit(TWindow* window) {
  mMaxX = std::max(mMaxX, window->GetRect().right);
  mMaxY = std::max(mMaxY, window->GetRect().bottom);
  return true;
}

// Only grows: a window of 100 x 50 with a child reaching (120, 40) becomes 120 x 50.
void TWindow::FitToChildren() {
  TGetLargestSpider largest;
  VisitChildren(largest, false);
  SetSize(std::max(Width(), largest.mMaxX), std::max(Height(), largest.mMaxY));
}

bool TChildrenDeleteSpider::Visit(TWindow* window) {
  // Unlinked first, so this window no longer lists the child while it waits for deletion.
  // VisitChildren allows the child being visited to be removed.
  mWindow->RemoveChild(window);
  if (TWindowManager* manager = GetWindowManager())
    manager->DeleteLater(window);
  else
    delete window;
  return true;
}

void TWindow::DeleteChildren() {
  TChildrenDeleteSpider spider(this);
  VisitChildren(spider, false);
}

bool TWindowClearFlags::Visit(TWindow* window) {
  // SetFlags keeps the low byte, so a mask can clear bits 8-15 but not the class bits.
  window->SetFlags(window->GetFlags() & mMask);
  if (mRecursive) window->VisitChildren(*this, false);
  return true;
}

bool TModalPoppedSpider::Visit(TWindow* window) {
  window->VisitChildren(*this, false);
  window->OnModalPopped();
  return true;
}

void TWindow::VisitChildren(TWindowSpider& spider, bool backToFront) {
  if (backToFront) {
    for (auto it = mChildren.rbegin(); it != mChildren.rend();) {
      TWindow* child = *it;
      ++it;
      auto next = it == mChildren.rend() ? nullptr : *it;
      if (!spider.Visit(child)) return;
      if (next) {
        auto found = std::find(mChildren.rbegin(), mChildren.rend(), next);
        if (found == mChildren.rend()) return;
        it = found;
      }
    }
  } else {
    for (auto it = mChildren.begin(); it != mChildren.end();) {
      TWindow* child = *it;
      // Stepping on and noting the next child come before Visit, since the visitor may remove the
      // current child and so invalidate its iterator.
      ++it;
      TWindow* next = it == mChildren.end() ? nullptr : *it;
      if (!spider.Visit(child)) return;
      if (next) {
        // The next child is looked up again by address, as the visitor may have reordered the
        // list; if it is gone, the walk ends.
        it = std::find(mChildren.begin(), mChildren.end(), next);
        if (it == mChildren.end()) return;
      }
    }
  }
}

// Made on first use and timed by the clock of the modal window whose list holds it. A modal window
// uses its own clock and list. Null when there is no modal window to run the task.
TWindowAnim* TWindow::GetAnimTask() {
  if (mAnimTask) return mAnimTask;
  TModalWindow* modal = IsKindOf(TModalWindow::ClassId()) ? static_cast<TModalWindow*>(this) : GetModalParent();
  if (!modal) return nullptr;
  mAnimTask = new TWindowAnim(this, &modal->GetClock());
  modal->AddTask(mAnimTask);
  return mAnimTask;
}

void TWindow::StartAnimation(int delay, bool repeat, bool fromNow, bool catchUp) {
  TWindowAnim* task = GetAnimTask();
  if (!task) {
    Log("StartAnimation: window '%s' has no modal window above it", mName.CStr());
    return;
  }
  task->Schedule(delay, repeat, fromNow, catchUp);
}

// The task is not deleted here, only detached, after which its Animate returns false. A later
// StartAnimation makes a new one.
void TWindow::StopAnimation() {
  if (!mAnimTask) return;
  mAnimTask->Detach();
  mAnimTask = nullptr;
}

// Mouse coordinates arrive in this window's own space. The result says whether some window handled
// the event; focusDone says that this press has already chosen the focus.
bool TWindow::DispatchEvent(const TEvent& event, bool focusDone) {
  TPoint point{event.x, event.y};
  bool handled = false;
  switch (event.type) {
    case kEventLeftDown:
      handled = OnMouseDown(point);
      break;
    case kEventMouseButton:
      handled = OnMouseButton(point, event.code);
      break;
    case kEventLeftUp:
      handled = OnMouseUp(point);
      break;
    case kEventMouseMove:
      handled = OnMouseMove(point);
      break;
    case kEventMouseHover:
      handled = OnMouseHover(point);
      break;
    case kEventKeyDown:
      handled = OnKeyDown(static_cast<uint8_t>(event.code & 0xFF), event.flags);
      break;
    case kEventKeyUp:
      handled = OnKeyUp(static_cast<uint8_t>(event.code & 0xFF));
      break;
    case kEventChar:
    case kEventUnicodeChar:
      // One character event uses up the flag and counts as handled, so no window further up sees
      // it.
      if (UiState().hotKeySwallow) {
        UiState().hotKeySwallow = false;
        return true;
      }
      if (event.type == kEventChar) {
        handled = OnChar(static_cast<uint8_t>(event.code & 0xFF));
      } else {
        // The code point is offered as text first; only a text of length 1 that nobody took falls
        // back to the single-byte handler.
        TString text = TString::FromCodePoint(static_cast<uint32_t>(event.code));
        handled = OnCharUtf8(text);
        if (!handled && text.Length() == 1) handled = OnChar(static_cast<uint8_t>(event.code & 0xFF));
      }
      break;
    default:
      break;
  }

  TWindowManager* manager = GetWindowManager();
  // Runs after the handler, even if that took the press. The nearest window upwards that takes
  // focus gets it, and focusDone stops windows further along the route from choosing again.
  if (event.type == kEventLeftDown && !focusDone) {
    for (TWindow* w = this; w; w = w->mParent) {
      if (w->HasFlag(kWindowTakesFocus)) {
        if (manager) manager->SetFocus(w);
        break;
      }
    }
    focusDone = true;
  }
  if (handled) return true;

  // The climb ends here. An unhandled left release or key press becomes a kPressAnyKey message,
  // unless "overlaymouse" is on; RouteMouse then posts the one for the release.
  if (HasFlag(kWindowModal)) {
    if (manager && !GetGlobalBool("overlaymouse")) {
      char key = static_cast<char>(event.code & 0xFF);
      if (event.type == kEventLeftUp)
        manager->PostMessage(new TMessage(kPressAnyKey, "mouse:up", nullptr));
      else if (event.type == kEventKeyDown)
        manager->PostMessage(new TMessage(
            kPressAnyKey, TString("raw:") + TString(&key, 1), nullptr));
    }
    return false;
  }

  TEvent copy = event;
  bool mouse = event.type == kEventLeftDown || event.type == kEventMouseButton || event.type == kEventLeftUp ||
               event.type == kEventMouseMove || event.type == kEventMouseHover;
  // From here on the point is in the parent's space: (5, 5) in a window at (10, 10) becomes (15,
  // 15).
  if (mouse) {
    copy.x += mRect.left;
    copy.y += mRect.top;
  }
  if (!mParent) return false;
  auto self = std::find(mParent->mChildren.begin(), mParent->mChildren.end(), this);
  if (self != mParent->mChildren.end()) {
    TPoint p{copy.x, copy.y};
    // Only siblings behind this one are searched, so the event does not return to one it has
    // already passed.
    TWindow* sibling = mParent->ChildAt(p, std::next(self));
    if (sibling != mParent) {
      TPoint screen = mParent->ClientToScreen(p);
      TWindow* target = sibling->FindWindowAtPoint(sibling->ParentToClient(p), -1);
      TEvent moved = copy;
      if (mouse) {
        // The target may lie several levels below the sibling, so its local point is worked out
        // from the screen point.
        TPoint local = target->ScreenToClient(screen);
        moved.x = local.x;
        moved.y = local.y;
      }
      return target->DispatchEvent(moved, focusDone);
    }
  }
  return mParent->DispatchEvent(copy, focusDone);
}

bool TWindow::DrawTree(int kind) {
  if (!HasFlag(kWindowShown)) return false;
  if (kind == 1) {
    // A window joins the target pass only if its parent has joined it; the mark set here lets its
    // children in and makes kind 2 skip it.
    if (!HasFlag(kWindowTargetPass) || !mParent || !mParent->HasFlag(kWindowDrawnInTarget)) return false;
    mFlags |= kWindowDrawnInTarget;
  } else if (kind == 2 && HasFlag(kWindowDrawnInTarget)) {
    return false;
  }
  TRenderer* renderer = TRenderer::Instance();
  TRect screen = GetScreenRect();
  // Cutting with the current clip also limits children to their parent's visible part; if nothing
  // is left, the whole subtree is skipped.
  TRect visible = Intersect(screen, renderer->GetClipRect());
  if (visible.IsEmpty()) return true;
  renderer->PushViewport(screen);
  renderer->PushClipRect(visible);
  Draw();
  for (auto it = mChildren.rbegin(); it != mChildren.rend();) {
    TWindow* child = *it;
    ++it;
    // Modal children are left out because the window manager draws modal windows itself.
    if (!child->HasFlag(kWindowModal)) child->DrawTree(kind);
  }
  // Runs after the children, so what it draws lies over them, still inside this window's viewport
  // and clip.
  PostDraw();
  renderer->PopViewport();
  renderer->PopClipRect();
  return true;
}

void TWindow::BubbleMessage(TMessage* message) {
  TMessage* delivered = message->GetDelivered();
  TWindow* w = this;
  while (w) {
    if (w->OnMessage(delivered)) {
      delete message;
      return;
    }
    // Leaves the loop with w at the modal window, which has already declined. If the tree ends
    // without one, w is null and the message is dropped.
    if (w->HasFlag(kWindowModal)) break;
    w = w->mParent;
  }
  if (!w) {
    delete message;
    return;
  }
  if (w->IsKindOf(TModalWindow::ClassId())) {
    TWindow* focus = static_cast<TModalWindow*>(w)->GetFocusWindow();
    if (focus && focus->OnMessage(delivered)) {
      delete message;
      return;
    }
  }
  if (TWindowManager* manager = GetWindowManager())
    manager->SendToScript(message, nullptr);
  else
    delete message;
}

// Worked out in 64 bits and held to the int range: no position or extent overflows it.
int TWindow::ResolveCoordinate(int pos, int size, int parentExtent, bool keepNegative) {
  const int64_t p = pos, extent = parentExtent;
  // Measured from the far edge: 159990 in an extent of 800 gives 790.
  if (pos > 106666) return ClampToInt(extent + p - kLayoutMax);
  // Measured from the centre: 80010 with size 100 in an extent of 800 gives 400 - 50 + 10 = 360.
  if (pos > 40000) return ClampToInt((extent / 2 - size / 2) + (p - kLayoutCenter));
  // A negative position counts back from the far edge, -20 in 800 giving 780, unless the style
  // gave an alignment.
  if (pos < 0 && !keepNegative) return ClampToInt(extent + p);
  return pos;
}

bool TWindow::ResolveAxis(int& pos, int& size, bool vertical, bool centre, bool far, bool keepNegative) const {
  // Centre codes are left alone, since ResolveCoordinate takes off half the size itself. Otherwise
  // position 100 with size 40 becomes 80 when centred and 60 when far.
  if (pos < 40000 || pos > 106666) {
    if (centre) {
      if (size == 0) return false;
      pos = ClampToInt(int64_t{pos} - size / 2);
    } else if (far) {
      if (size == 0) return false;
      pos = ClampToInt(int64_t{pos} - size);
    }
  }
  if (!mParent) return true;
  const int extent = vertical ? mParent->Height() : mParent->Width();
  const int64_t e = extent;
  if (size >= 0 && size <= 80000) {
    pos = ResolveCoordinate(pos, size, extent, keepNegative);
  } else if (size > 80000 && pos <= 40000) {
    pos = ResolveCoordinate(pos, size, extent, keepNegative);
    // Size kLayoutMax - n ends n before the far edge: position 10 and size 159980 in 800 give 770,
    // so the window ends at 780.
    size = ClampToInt(e - pos - (kLayoutMax - int64_t{size}));
  } else if (size < 0 && -int64_t{size} <= 80000) {
    // A negative size means the window ends at the position: 300 with size -100 becomes 200 with
    // size 100.
    size = -size;
    pos = ClampToInt(int64_t{ResolveCoordinate(pos, size, extent, keepNegative)} - size);
  } else if (size > 80000) {
    // kMax - n at a centred or far position d from the centre: from 2d (0 when d < 0) to n before
    // the far edge, shortened by 2|d| when d < 0.
    const int64_t d = pos > 106666 ? pos - kLayoutMax + e : int64_t{pos} - kLayoutCenter;
    // With size 159980 in 800, d = 50 gives position 100 and size 680, and d = -50 gives position
    // 0 and size 680.
    if (d >= 0) {
      size = ClampToInt(size + e - 2 * d - kLayoutMax);
      pos = ClampToInt(2 * d);
    } else {
      size = ClampToInt(size + e + 2 * d - kLayoutMax);
      pos = 0;
    }
  } else if (size < -80000) {
    // -(kMax - n): the window ends at the position and starts n from the near edge.
    const int64_t n = kLayoutMax + int64_t{size};
    // Size -159980 gives n = 20, so position 300 becomes position 20 with size 280.
    pos = ResolveCoordinate(pos, 0, extent, keepNegative);
    size = ClampToInt(pos - n);
    pos = ClampToInt(n);
  }
  return true;
}

void TWindow::ApplyLayout(TWindowStyle& style) {
  // Script numbers through the style's readers: positions and sizes, the layout codes included,
  // are held to +-1,000,000.
  int x = style.GetPlace("x");
  int y = style.GetPlace("y");
  int w = style.GetPlace("w", Width());
  int h = style.GetPlace("h", Height());
  if (mParent) {
    // Values that depend on the parent's extent cannot be resolved while that is 0. Nothing is
    // changed then, and the call from PostCreate tries again.
    if ((w < 0 || x < 0 || w > 80000 || x > 40000) && mParent->Width() == 0) return;
    if ((h < 0 || y < 0 || h > 80000 || y > 40000) && mParent->Height() == 0) return;
  }
  // A position from the centre or the far edge needs the window's own size, which may only be
  // known after FitToChildren.
  if ((x > 40000 || x < 0) && w == 0) return;
  if ((y > 40000 || y < 0) && h == 0) return;
  int align = style.GetInt("align", -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  // Giving any alignment but -1 makes negative positions literal. Bits 1 and 2 centre or far-align
  // across, 4 and 8 do so down; 5 centres both ways.
  bool keepNegative = align != -1;
  int bits = align == -1 ? 0 : align;
  ResolveAxis(x, w, false, bits & 1, bits & 2, keepNegative);
  ResolveAxis(y, h, true, bits & 4, bits & 8, keepNegative);
  // Only values that are still 0 are filled in, so a second layout does not move or resize what
  // the first one, or other code, has set.
  SetPosition(mRect.left != 0 ? mRect.left : x, mRect.top != 0 ? mRect.top : y);
  SetSize(Width() != 0 ? Width() : w, Height() != 0 ? Height() : h);
}

void TWindow::Init(TWindowStyle& style) {
  SetName(style.GetString("name", ""));
  ApplyLayout(style);
}

void TWindow::PostCreate(TWindowStyle& style) {
  // Fitting comes first, so that a centred or far position is worked out with the fitted size.
  if (style.GetBool("fit", false)) FitToChildren();
  ApplyLayout(style);
}
