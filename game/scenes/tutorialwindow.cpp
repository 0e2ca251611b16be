#include "game/scenes/tutorialwindow.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <string>

#include "core/particles/fxsprite.h"
#include "core/platform/config.h"
#include "core/platform/event.h"
#include "core/platform/gamestate.h"
#include "core/platform/log.h"
#include "core/render/renderer.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/script/windowstyle.h"
#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"
#include "game/core/gameglobals.h"
#include "game/core/settings.h"
#include "game/scenes/cardbar.h"
#include "game/scenes/scene.h"
#include "game/scenes/sceneelement.h"
#include "game/scenes/sceneui.h"
#include "game/scenes/sceneviewer.h"
#include "game/scenes/searchlesson.h"

namespace {

// More tips than any lesson has; the script's "tipNumber" is held to it.
constexpr int kMaxTips = 64;
// A search lesson's tips stand clear of its object: the pixels of the object counted as seen, the
// room kept round it, the tips' distance from the scene's edges and where the tray begins.
constexpr int kOpaqueAlpha = 16;
constexpr int kObjectMargin = 12;
constexpr int kSceneEdge = 28;
// The lesson's sparkles burst from its object this often (ms) until it is found.
constexpr int kBurstMs = 1200;

const TSearchLesson* FindLesson(const TString& name) { return SearchLessonNamed(name); }

bool IsNamed(const TWindow* window, const char* name) { return window && window->GetName() == TString(name); }

// The parts of `text` between `separator`s, empty ones kept.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// The union of the screen rectangles of the windows of `screen` named in `names` ("a+b"); empty
// when none of them exists.
TRect TargetRect(TWindow* screen, const TString& names) {
  TRect rect;
  if (!screen || names.Length() == 0) return rect;
  for (const std::string& name : Split(names.CStr(), '+')) {
    TWindow* window = name.empty() ? nullptr : screen->FindChild(TString(name.c_str()), -1);
    if (!window) continue;
    TRect r = window->GetScreenRect();
    rect = rect.IsEmpty() ? r : RectUnion(rect, r);
  }
  return rect;
}

}  // namespace

TTutorialWindow::TTutorialWindow() = default;

TTutorialWindow::~TTutorialWindow() { mBindings.reset(); }

void TTutorialWindow::Init(TWindowStyle& style) {
  // Only the name: the layout comes with PostCreate.
  SetName(style.GetString("name", ""));
  mBindings = NewWindowSystemBindings();
  mBindings->Member("NextTip", this, &TTutorialWindow::NextTip);
  mHighlightShown = false;
  mHintParticles = TFxSprite::Create(0, "sceneui/hintparticle.lua");
  StartAnimation(10, true, false, true);
  // The object a search lesson waits for: its scene's, still to be found (only the scene being
  // played: opening the lesson never starts loading another).
  if (std::shared_ptr<TScene> scene = TScene::Find(GameStateOf("level").ToInt())) mElement = scene->PendingTutorialElement();
}

void TTutorialWindow::PostCreate(TWindowStyle& style) {
  TScript* script = GetWindowSystemScript();
  // The script's number bounds the walk over the tip windows.
  int count = script ? script->GetGlobalInt("tipNumber", 0, kMaxTips) : 0;
  mLesson = script ? script->GetGlobalString("currentTutorial") : TString();
  std::vector<std::string> targets = Split(script ? script->GetGlobalString("tipTargets").CStr() : "", ';');
  for (int i = 1; i <= count; ++i) {
    TWindow* tip = FindChild(TString::Format("tutorial_tip%d", i), -1);
    if (!tip) continue;
    mTips.push_back(tip);
    size_t index = static_cast<size_t>(i - 1);
    mTargets.emplace_back(index < targets.size() ? targets[index].c_str() : "");
  }
  mCurrentTip = mTips.empty() ? nullptr : mTips.front();
  for (size_t i = 1; i < mTips.size(); ++i) ShowWindow(mTips[i], false);
  PlaceTipsClearOfObject();
  SetFlags(GetFlags() & ~kWindowOpaque);
  PointAtTarget();
  TWindow::PostCreate(style);
}

void TTutorialWindow::PlaceTipsClearOfObject() {
  if (!FindLesson(mLesson) || !mElement || mTips.empty()) return;
  TRect object = OpaqueScreenRect(*mElement, TSceneViewer::ParentSpecOf(*mElement), kOpaqueAlpha);
  if (object.IsEmpty()) return;
  // A margin round the object, so its sparkles and edge stay in the open too.
  object = TRect(object.left - kObjectMargin, object.top - kObjectMargin, object.right + kObjectMargin,
                 object.bottom + kObjectMargin);
  // The script's place first, then the other corners and edges of the scene above the tray: the
  // first place clear of the object, else the one that covers least of it.
  TRect panel = mTips.front()->GetScreenRect();
  const int w = panel.Width(), h = panel.Height();
  const int right = panel.left, top = panel.top, left = kSceneEdge, bottom = kTrayTop - kSceneEdge - h;
  const int middleX = (kScreenWidth - w) / 2, middleY = (top + bottom) / 2;
  const TPoint places[] = {{right, top},    {left, top},       {right, bottom}, {left, bottom},
                           {middleX, top}, {middleX, bottom}, {right, middleY}, {left, middleY}};
  TPoint best = places[0];
  long long bestCover = -1;
  for (const TPoint& place : places) {
    TRect cover = Intersect(TRect(place.x, place.y, place.x + w, place.y + h), object);
    long long area = static_cast<long long>(cover.Width()) * cover.Height();
    if (bestCover >= 0 && area >= bestCover) continue;
    best = place;
    bestCover = area;
    if (area == 0) break;
  }
  const int dx = best.x - panel.left, dy = best.y - panel.top;
  for (TWindow* tip : mTips) tip->SetPosition(tip->GetRect().left + dx, tip->GetRect().top + dy);
  // Test runs (setting "scenelog"): where the tips stand, so an automated player finds them.
  if (GetGlobalBool("scenelog"))
    Log("Scene %s: lesson tips at %d,%d (%d x %d)", GameStateOf("level").CStr(), best.x, best.y, w, h);
}

bool TTutorialWindow::IsWaiting() const {
  if (!FindLesson(mLesson) || !IsNamed(mCurrentTip, "tutorial_tip2")) return false;
  // Only while its object is still to be found: a tip waiting for a found one would wait for ever.
  std::shared_ptr<TScene> scene = TScene::Find(GameStateOf("level").ToInt());
  return scene && scene->PendingTutorialElement();
}

void TTutorialWindow::NextTip() {
  if (IsWaiting()) return;
  RunWindowSystemText("SendGameMessage('finish_tutorial_faded_window')");
  // Its button's press: the presses that follow it on the tip are the tip's too.
  if (mCurrentTip) TipClosedByPress(mCurrentTip->GetScreenRect());
  Advance();
}

bool TTutorialWindow::OnMouseDown(const TPoint& point) {
  if (mPressingThrough) return false;
  mPressed = true;
  // A press is the tip's when it goes down on it, wherever it is released.
  mDownOnTip = mCurrentTip && RectContains(mCurrentTip->GetScreenRect(), ClientToScreen(point));
  return true;
}

bool TTutorialWindow::OnMouseUp(const TPoint& point) {
  if (mPressingThrough) return false;
  if (!mPressed) return true;
  mPressed = false;
  bool onTip = mDownOnTip || (mCurrentTip && RectContains(mCurrentTip->GetScreenRect(), ClientToScreen(point)));
  mDownOnTip = false;
  if (IsWaiting() || (!onTip && OnLessonObject(point))) {
    // The press is the scene's, unless it fell on the lesson's own window; with no scene under the
    // lesson to take it, it moves the lesson on.
    TSceneViewer* viewer = SceneBelow(false);
    TPressOn on = onTip ? TPressOn::kLessonWindow : viewer ? viewer->Press(point).on : TPressOn::kNothing;
    if (!viewer && !onTip) {
      Advance();
    } else if (on == TPressOn::kFind) {
      AfterFind();
    } else if (on == TPressOn::kOtherObject || on == TPressOn::kLessonWindow) {
      // No wrong click: the lesson shows its object again.
      if (on == TPressOn::kLessonWindow && GetGlobalBool("scenelog"))
        Log("Scene %s: press at %d,%d on the lesson's tip, the lesson shows its object", GameStateOf("level").CStr(),
            point.x, point.y);
      Sparkle();
    }
    return true;
  }
  // Any click moves the lesson on; one beside its tip counts in the scene's screen too (a star, an
  // object, the power-up button), unless a search lesson holds the scene in tutorial mode.
  TSettings* settings = TSettings::Get();
  TSceneViewer* viewer = SceneBelow(true);
  TModalWindow* screen = viewer ? viewer->GetModalParent() : nullptr;
  bool through = screen && !onTip && !(settings && settings->IsTutorialOn());
  TPoint at = ClientToScreen(point);
  if (onTip && mCurrentTip) TipClosedByPress(mCurrentTip->GetScreenRect());
  Advance();
  if (through) PressThrough(screen, at);
  return true;
}

bool TTutorialWindow::OnLessonObject(const TPoint& point) const {
  if (!FindLesson(mLesson)) return false;
  TSettings* settings = TSettings::Get();
  std::shared_ptr<TScene> scene = TScene::Find(GameStateOf("level").ToInt());
  return settings && settings->IsTutorialOn() && scene && scene->HitsPendingTutorialElement(point.x, point.y);
}

void TTutorialWindow::AfterFind() {
  // Found on the tip that shows it, or on the one before: the lesson goes on past the wait.
  if (!IsNamed(mCurrentTip, "tutorial_tip2")) {
    auto wait = std::find_if(mTips.begin(), mTips.end(), [](TWindow* tip) { return IsNamed(tip, "tutorial_tip2"); });
    if (wait != mTips.end()) {
      ShowWindow(mCurrentTip, false);
      mCurrentTip = *wait;
    }
  }
  Advance();
}

void TTutorialWindow::PressThrough(TModalWindow* screen, const TPoint& at) {
  // The screen's own window under the point (screens opened over it are its children: left out),
  // then the window system's dispatch from there, as for a press with no lesson over the screen:
  // the windows behind one that doesn't take it, then its parents.
  auto deepest = [&] {
    TWindow* target = screen;
    for (bool deeper = true; deeper;) {
      deeper = false;
      TPoint p = target->ScreenToClient(at);
      for (auto it = target->GetChildren().begin(); it != target->GetChildren().end(); ++it) {
        TWindow* child = target->ChildAt(p, it);
        if (child == target) break;
        it = std::find(target->GetChildren().begin(), target->GetChildren().end(), child);
        if (child->IsKindOf(TModalWindow::ClassId())) continue;
        target = child;
        deeper = true;
        break;
      }
    }
    return target;
  };
  mPressingThrough = true;
  for (int type : {kEventLeftDown, kEventLeftUp}) {
    TWindow* target = deepest();
    TPoint local = target->ScreenToClient(at);
    TEvent event;
    event.type = type;
    event.x = local.x;
    event.y = local.y;
    target->DispatchEvent(event, false);
  }
  mPressingThrough = false;
}

void TTutorialWindow::Advance() {
  // Without a tip there is nothing to show: the screen closes as after its last tip.
  ShowWindow(mCurrentTip, false);
  for (size_t i = 0; mCurrentTip && i < mTips.size(); ++i) {
    if (mTips[i]->GetName() != mCurrentTip->GetName()) continue;
    if (i + 1 < mTips.size()) {
      mCurrentTip = mTips[i + 1];
      ShowWindow(mCurrentTip, true);
      PointAtTarget();
      TipStep();
      return;
    }
    break;
  }
  if (const TSearchLesson* lesson = FindLesson(mLesson))
    if (TSettings* settings = TSettings::Get()) (settings->*lesson->setDone)(true);
  mClosing = true;
  CloseWhenOnTop();
}

void TTutorialWindow::CloseWhenOnTop() {
  // Its own screen, by its id: a lesson that a press through this one opened over it keeps its
  // place, and this one closes once it is on top again.
  TWindowManager* manager = ::GetWindowManager();
  TModalWindow* modal = GetModalParent();
  if (!manager || !modal || manager->GetTopModal() != modal) return;
  mClosing = false;
  manager->DoPopModal(modal->GetIdString());
}

void TTutorialWindow::TipStep() {
  if (!FindLesson(mLesson)) return;
  if (IsNamed(mCurrentTip, "tutorial_tip2")) {
    Highlight();
  } else if (IsNamed(mCurrentTip, "tutorial_tip3")) {
    mHighlightShown = false;
    RunWindowSystemText("SendGameMessage('finish_tutorial_faded_window')");
  }
}

void TTutorialWindow::Highlight() {
  RunWindowSystemText("SendGameMessage('init_tutorial_faded_window')");
  mHighlightShown = true;
  Sparkle();
}

void TTutorialWindow::Sparkle() {
  if (!mElement || !mHintParticles) return;
  mLastBurst = mLastTime;
  mBurst = true;
  SetSpritePosition(*mHintParticles, ElementScreenPosition(*mElement));
  RunInFxScript(mHintParticles, "mElapsed = 0;");
}

void TTutorialWindow::PointAtTarget() {
  mTargetRect = TRect();
  TSceneViewer* viewer = SceneBelow(false);
  for (size_t i = 0; i < mTips.size(); ++i)
    if (mTips[i] == mCurrentTip) mTargetRect = TargetRect(viewer ? viewer->GetModalParent() : nullptr, mTargets[i]);
  if (mTargetRect.IsEmpty() || !mHintParticles) return;
  SetSpritePosition(*mHintParticles, static_cast<float>(mTargetRect.left + mTargetRect.right) / 2,
                    static_cast<float>(mTargetRect.top + mTargetRect.bottom) / 2);
  RunInFxScript(mHintParticles, "mElapsed = 0;");
}

void TTutorialWindow::Draw() {
  bool element = mHighlightShown && mElement;
  if (!element && mTargetRect.IsEmpty()) return;
  TRenderer* renderer = TRenderer::Instance();
  bool in2d = renderer->Begin2d();
  if (element) {
    mElement->Draw(TSceneViewer::ParentSpecOf(*mElement), -1);
    // The object drawn again would hide the scene's shimmer on it: the shimmer goes on above it.
    if (TSceneViewer* viewer = SceneBelow(false); viewer && viewer->GetLessonShimmer())
      viewer->GetLessonShimmer()->Draw(IdentitySpec(), -1);
  }
  if (!mTargetRect.IsEmpty()) {
    // A frame round the target, pulsing once a second.
    float alpha = 0.8f + 0.2f * static_cast<float>(std::sin(mLastTime / 1000.0 * 2 * 3.14159265358979));
    TColor color(0.92f, 0.35f, 0.08f, alpha);  // orange: it stands out on the light scenes and tray
    constexpr int kWidth = 5;
    TRect outer = GetFrameRect();
    SceneRectQuad(TRect(outer.left, outer.top, outer.right, outer.top + kWidth), color);
    SceneRectQuad(TRect(outer.left, outer.bottom - kWidth, outer.right, outer.bottom), color);
    SceneRectQuad(TRect(outer.left, outer.top + kWidth, outer.left + kWidth, outer.bottom - kWidth), color);
    SceneRectQuad(TRect(outer.right - kWidth, outer.top + kWidth, outer.right, outer.bottom - kWidth), color);
  }
  if (in2d) renderer->End2d();
}

void TTutorialWindow::PostDraw() {
  if (!mHintParticles) return;
  TRenderer* renderer = TRenderer::Instance();
  bool in2d = renderer->Begin2d();
  mHintParticles->Draw(IdentitySpec(), -1);
  if (in2d) renderer->End2d();
}

TRect TTutorialWindow::GetFrameRect() const {
  if (mTargetRect.IsEmpty()) return TRect();
  constexpr int kOut = 6 + 5;  // the gap and the frame's width
  const TRect& r = mTargetRect;
  // On the screen however near its edge the target lies.
  return Intersect(TRect(r.left - kOut, r.top - kOut, r.right + kOut, r.bottom + kOut), TRect(0, 0, kScreenWidth, kScreenHeight));
}

TSceneViewer* TTutorialWindow::SceneBelow(bool rightUnder) const {
  TWindowManager* manager = ::GetWindowManager();
  if (!manager) return nullptr;
  const std::list<TModalWindow*>& stack = manager->GetModalStack();
  auto below = std::find(stack.begin(), stack.end(), GetModalParent());
  if (below == stack.end()) return nullptr;
  for (++below; below != stack.end(); ++below) {
    if (TSceneViewer* viewer = TSceneViewer::InScreen(*below)) return viewer;
    if (rightUnder) break;
  }
  return nullptr;
}

bool TTutorialWindow::OnTaskAnimate() {
  if (mClosing) {
    CloseWhenOnTop();
    return true;
  }
  TWindowManager* manager = ::GetWindowManager();
  if (manager) manager->Invalidate();
  // The scene's clock stands while another screen covers it; this overlay lends it its own time,
  // which stands in turn while a screen covers the overlay.
  TWindowAnim* task = GetAnimTask();
  int now = task ? task->GetTime() : 0;
  if (TSceneViewer* viewer = SceneBelow(true)) {
    if (TClock* clock = viewer->GetSceneClock(); clock && mTimed) clock->SetTime(clock->GetTime() + (now - mLastTime));
    viewer->OnTaskAnimate();
  }
  mLastTime = now;
  mTimed = true;
  // Until its object is found the search lesson keeps it sparkling, at every tip.
  if (FindLesson(mLesson) && (!mBurst || now - mLastBurst >= kBurstMs))
    if (std::shared_ptr<TScene> scene = TScene::Find(GameStateOf("level").ToInt());
        scene && mElement && scene->PendingTutorialElement() == mElement)
      Sparkle();
  if (manager) manager->Invalidate();
  return true;
}
