// The window base: a node of the window tree with a rectangle in its parent's coordinates, a name,
// a flag word, drawing through the renderer, mouse and key handlers, and layout from a script
// style table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <list>

#include "core/platform/tasks.h"
#include "core/platform/tstring.h"
#include "core/render/rect.h"

struct TEvent;
class TWindow;
class TWindowStyle;
class TMessage;
class TModalWindow;

// Class identity of windows and messages: the creator of a class made by type name, else the
// address of the class's own id function.
using TWindowClassId = const void*;
using TWindowCreator = TWindow* (*)();

// The identity of a window class, written once at the top of its public section: the creator the
// window-type tables name, the class id, the class name and the kind test that asks the base next.
// A class whose creator does more than `new` declares these four itself.
#define LF_WINDOW_CLASS(Class, Base)                                                                 \
  static TWindow* Create() { return new Class(); }                                                   \
  static TWindowClassId ClassId() { return reinterpret_cast<TWindowClassId>(&Class::Create); }       \
  TString GetClassName() const override { return #Class; }                                           \
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || Base::IsKindOf(id); }

struct TPoint {
  int32_t x = 0, y = 0;
  bool operator==(const TPoint&) const = default;
};

inline bool RectContains(const TRect& r, const TPoint& p) {
  return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}
inline TRect RectUnion(const TRect& a, const TRect& b) {
  return TRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom));
}
inline TRect RectFromPoints(const TPoint& topLeft, const TPoint& bottomRight) {
  return TRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

enum : uint32_t {
  kWindowModal = 0x1,
  kWindowTakesFocus = 0x2,
  kWindowTargetPass = 0x4,   // drawn in the render-target pass
  kWindowBeginGroup = 0x8,   // a button that begins a radio group
  kWindowShown = 0x100,      // shown and enabled
  kWindowDrawnInTarget = 0x400,
  kWindowOpaque = 0x800,     // a modal: something inside covers it
};

// Position codes of script layouts.
inline constexpr int kLayoutCenter = 80000;
inline constexpr int kLayoutMax = 160000;

// Set when a hot key fires: the character event of the same key press is swallowed. Cleared when
// that event comes (or the window manager drops the key press).
void SetHotKeySwallow(bool on);
bool IsHotKeySwallow();

// Visitor of a window's direct children.
class TWindowSpider {
 public:
  virtual ~TWindowSpider() = default;
  // False stops the walk.
  virtual bool Visit(TWindow* window) = 0;
};

// The animation task of a window; it lives in a modal window's task list.
class TWindowAnim : public TAnimTask {
 public:
  TWindowAnim(TWindow* window, TClock* clock) : TAnimTask(clock), mWindow(window) {}
  ~TWindowAnim() override;
  bool Animate() override;
  void Detach() { mWindow = nullptr; }

 private:
  TWindow* mWindow;
};

class TWindow {
 public:
  TWindow();
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  static TWindow* Create();
  static TWindowClassId ClassId() { return reinterpret_cast<TWindowClassId>(&TWindow::Create); }

  virtual TString GetClassName() const { return "TWindow"; }
  virtual bool IsKindOf(TWindowClassId id) const { return id == ClassId(); }
  virtual bool OnNewParent() { return true; }
  virtual void Init(TWindowStyle& style);
  virtual void PostCreate(TWindowStyle& style);
  virtual void Draw() {}
  virtual void PostDraw() {}
  virtual bool AddChild(TWindow* child, bool notify);
  virtual void RemoveChild(TWindow* child);
  virtual void OnModalPopped() {}
  virtual void SetScale(float fraction, float unused) {
    (void)fraction;
    (void)unused;
  }
  virtual bool OnMessage(TMessage* message) {
    (void)message;
    return false;
  }
  virtual bool OnTaskAnimate() { return false; }
  virtual bool OnMouseDown(const TPoint&) { return false; }
  virtual bool OnMouseButton(const TPoint&, int code) {
    (void)code;
    return false;
  }
  virtual bool OnMouseUp(const TPoint&) { return false; }
  virtual bool OnMouseMove(const TPoint&) { return false; }
  virtual bool OnMouseLeave() { return false; }
  virtual bool OnChar(uint8_t character) {
    (void)character;
    return false;
  }
  virtual bool OnCharUtf8(const TString& text) {
    (void)text;
    return false;
  }
  virtual bool OnKeyDown(uint8_t key, int flags) {
    (void)key;
    (void)flags;
    return false;
  }
  virtual bool OnKeyUp(uint8_t key) {
    (void)key;
    return false;
  }
  // No hover handler is installed: false.
  virtual bool OnMouseHover(const TPoint&) { return false; }
  virtual void OnSetFocus(TWindow* previous) { (void)previous; }

  const TString& GetName() const { return mName; }
  void SetName(const TString& name) { mName = name; }
  // The serial id as "%8x".
  TString GetIdString() const;
  int GetSerial() const { return mSerial; }

  uint32_t GetFlags() const { return mFlags; }
  bool HasFlag(uint32_t bit) const { return (mFlags & bit) != 0; }
  // Keeps bits 8-15 of value and the class bits 0-7 of the window.
  void SetFlags(uint32_t value);
  // Class bits, for constructors of derived windows.
  void AddClassFlags(uint32_t bits) { mFlags |= bits & 0xFF; }

  const TRect& GetRect() const { return mRect; }
  int Width() const { return mRect.Width(); }
  int Height() const { return mRect.Height(); }
  void SetPosition(int x, int y);
  void SetSize(int w, int h);
  TRect GetClientRect() const { return TRect(0, 0, mRect.Width(), mRect.Height()); }
  TRect GetScreenRect() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  TPoint ClientToParent(TPoint p) const { return {p.x + mRect.left, p.y + mRect.top}; }
  TPoint ParentToClient(TPoint p) const { return {p.x - mRect.left, p.y - mRect.top}; }

  TWindow* GetParent() const { return mParent; }
  // Front (topmost) first.
  const std::list<TWindow*>& GetChildren() const { return mChildren; }
  bool HasChild(const TWindow* child) const;
  // 0 front, 1 back, 2 one toward the front, 3 one toward the back.
  void SetZOrder(int mode);
  void PlaceAbove(TWindow* sibling);
  TWindow* FindChild(const TString& name, int depth);
  TModalWindow* GetModalParent() const;
  bool IsEnabled() const;
  // True when ancestor is this window or one of its ancestors.
  bool IsInside(const TWindow* ancestor) const;
  TWindow* ChildAt(const TPoint& p, std::list<TWindow*>::const_iterator from) const;
  TWindow* ChildAt(const TPoint& p) const { return ChildAt(p, mChildren.begin()); }
  TWindow* FindWindowAtPoint(TPoint p, int depth);
  void FitToChildren();
  void DeleteChildren();
  // Walks the direct children front to back, or back to front; stops at the first false.
  void VisitChildren(TWindowSpider& spider, bool backToFront);

  TWindowAnim* GetAnimTask();
  void StartAnimation(int delay, bool repeat, bool fromNow, bool catchUp);
  void StopAnimation();
  void ForgetAnimTask() { mAnimTask = nullptr; }

  bool DispatchEvent(const TEvent& event, bool focusDone);
  // Kind 0 normal, 1 render-target pass, 2 what that pass did not draw.
  bool DrawTree(int kind);
  // Offers the message to this window and its ancestors up to their modal, then to the modal's
  // focus child, then to the window script. Takes ownership.
  void BubbleMessage(TMessage* message);

  static int ResolveCoordinate(int pos, int size, int parentExtent, bool keepNegative);
  // Resolves one axis in place; false when it was left unresolved.
  bool ResolveAxis(int& pos, int& size, bool vertical, bool centre, bool far, bool keepNegative) const;
  void ApplyLayout(TWindowStyle& style);

 private:
  TWindow* mParent = nullptr;
  std::list<TWindow*> mChildren;
  TRect mRect;
  TString mName;
  uint32_t mFlags = kWindowShown;
  int mSerial;
  TWindowAnim* mAnimTask = nullptr;
};

// Grows max x / max y to each child's right and bottom.
class TGetLargestSpider : public TWindowSpider {
 public:
  bool Visit(TWindow* window) override;
  int mMaxX = 0, mMaxY = 0;
};

// Detaches each child and schedules it for deletion.
class TChildrenDeleteSpider : public TWindowSpider {
 public:
  explicit TChildrenDeleteSpider(TWindow* window) : mWindow(window) {}
  bool Visit(TWindow* window) override;

 private:
  TWindow* mWindow;
};

// ANDs each child's flags with a mask, optionally through the whole subtree.
class TWindowClearFlags : public TWindowSpider {
 public:
  TWindowClearFlags(uint32_t mask, bool recursive) : mMask(mask), mRecursive(recursive) {}
  bool Visit(TWindow* window) override;

 private:
  uint32_t mMask;
  bool mRecursive;
};

// Calls OnModalPopped on every window of the subtree, deepest first.
class TModalPoppedSpider : public TWindowSpider {
 public:
  bool Visit(TWindow* window) override;
};
