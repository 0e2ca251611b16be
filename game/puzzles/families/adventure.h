// The adventure puzzles: scenes of named objects the player hovers, clicks and drags onto one
// another. Each object is a small state machine whose state is a word; every change broadcasts
// "enter_<state>" to every object (in name order, the sender included) and then to the puzzle.
//   TAdventurePuzzleController  the registry of objects by name, the broadcast, the dragged name
//   TAdvPuzzleListener          an object's name, state and pending event; the state change
//   TAdvSprite                  a drawable, draggable object: hover, held and highlight flags, the
//                               gears indicator with its sound, an optional particle effect
//   TAdvStandardItem            the draggable item most objects are (idle, over, selected, inactive)
//   TAdventure_1                the kitchen (objects in adventureobjects.h)
//   TAdventure_2                the box and the hamster
// A drop is decided by the target: it enters its over-kind state while hovered with an object it
// accepts being dragged, and a release in that state is the drop. Targets therefore come before the
// objects dropped on them in a puzzle's object list.
#pragma once

#include <list>
#include <map>
#include <memory>

#include "core/platform/tstring.h"
#include "core/platform/vecmath.h"
#include "game/puzzles/puzzle.h"
#include "game/puzzles/puzzlesprite.h"

class TAnimatedSprite;
class TAdvPuzzleListener;
class TFxSprite;
class TSound;
class TSprite;

class TAdventurePuzzleController {
 public:
  TAdventurePuzzleController() = default;
  virtual ~TAdventurePuzzleController() = default;
  TAdventurePuzzleController(const TAdventurePuzzleController&) = delete;
  TAdventurePuzzleController& operator=(const TAdventurePuzzleController&) = delete;

  // Registers under the listener's name, replacing an earlier one of that name; null is ignored.
  void AddListener(TAdvPuzzleListener* listener);
  TAdvPuzzleListener* FindListener(const TString& name) const;
  void SetDraggedObject(const TString& name);
  TString GetDraggedObject() const { return mDragged; }
  bool IsDragging() const { return mDragging; }
  // Tells every listener in name order (the sender too), then OnStateChanged; the sender's pending
  // event reads the same for all of them, even when one of them broadcasts again meanwhile, and is
  // empty afterwards.
  void NotifyStateChange(TAdvPuzzleListener* sender);
  // The puzzle's hook, once per broadcast after every listener.
  virtual void OnStateChanged(TAdvPuzzleListener* sender) { (void)sender; }

 private:
  std::map<TString, TAdvPuzzleListener*> mListeners;  // not owned
  TString mDragged;
  bool mDragging = false;
};

class TAdvPuzzleListener {
 public:
  TAdvPuzzleListener(TAdventurePuzzleController* controller, const TString& name);
  virtual ~TAdvPuzzleListener() = default;
  TAdvPuzzleListener(const TAdvPuzzleListener&) = delete;
  TAdvPuzzleListener& operator=(const TAdvPuzzleListener&) = delete;

  virtual void OnChanged(TAdvPuzzleListener* sender) { (void)sender; }
  // Leave hook, store, enter hook, then broadcast "enter_<state>"; the same state again still runs
  // the hooks and broadcasts.
  virtual void SetState(TString state);
  virtual void OnEnterState(TString previous) { (void)previous; }
  virtual void OnLeaveState(TString next) { (void)next; }
  virtual void Update(int elapsed) { (void)elapsed; }

  TString GetName() const { return mName; }
  TString GetState() const { return mState; }
  TString GetEvent() const { return mEvent; }
  // Stores an event that is not a state change; the caller then broadcasts it.
  void SetEvent(const TString& event) { mEvent = event; }
  TAdventurePuzzleController* GetController() const { return mController; }

 private:
  TAdventurePuzzleController* mController;
  TString mState;
  TString mName;
  TString mEvent;
};

class TAdvSprite : public TAdvPuzzleListener, public TPuzzleSprite {
 public:
  static std::shared_ptr<TAdvSprite> Create(const TString& name, const std::shared_ptr<TSprite>& sprite,
                                            const TVec2& position, TAdventurePuzzleController* controller);
  TAdvSprite(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
             TAdventurePuzzleController* controller);
  ~TAdvSprite() override;

  using TAdvPuzzleListener::GetName;

  // Called by the puzzle on mouse down and mouse up.
  virtual void Select() {}
  virtual void Deselect() {}

  // Hidden sprites draw nothing; the overlays once more additively while highlighted; then the
  // gears and the effect.
  void Draw() override;
  // False once the object went inactive.
  bool HitTest(int x, int y, int threshold) override;

  void SetHover(bool on) { mHover = on; }
  void SetHeld(bool on) { mHeld = on; }
  void SetHighlight(bool on) { mHighlight = on; }
  bool IsHover() const { return mHover; }
  bool IsHeld() const { return mHeld; }
  bool IsHighlight() const { return mHighlight; }
  // Shown: the gear sound restarts.
  void ShowGears(bool show);
  bool AreGearsShown() const;
  // The gears stand where the object stands now and stay there.
  void SetGearsAnimation(const TString& animation);
  void StartFx(const TString& script);
  const std::shared_ptr<TFxSprite>& GetFx() const { return mFx; }
  std::shared_ptr<TAnimatedSprite> CreateAnimatedSprite(const TString& animation);
  // Whether the object answers hit tests.
  void SetObjectActive(bool on) { mObjectActive = on; }
  bool IsObjectActive() const { return mObjectActive; }

 protected:
  TAdventurePuzzleController* Controller() const { return GetController(); }
  bool Dragging() const { return Controller() && Controller()->IsDragging(); }
  TString Dragged() const { return Controller() ? Controller()->GetDraggedObject() : TString(); }
  void SetDragged(const TString& name) {
    if (Controller()) Controller()->SetDraggedObject(name);
  }
  // A picture overlay at a position relative to the object.
  void AddImage(const TString& image, const TVec2& at = TVec2(0, 0));
  // An animation overlay playing "DoAnim".
  void AddPlayingAnimation(const TString& animation, const TVec2& at = TVec2(0, 0));
  void OverOn() {
    ShowGears(true);
    SetHighlight(true);
  }
  void OverOff() {
    ShowGears(false);
    SetHighlight(false);
  }
  // Picked up: alpha and scale (scale <= 0 keeps it), named as the dragged object, held.
  void PickUp(float alpha, float scale, const TString& as);
  // Put down: not held, drag ended, alpha and transform back, home.
  void PutDown();
  // One pair of hover states: rest becomes over when entering holds, over becomes rest again once
  // the pointer left. True when the object was in either state.
  bool HoverBetween(const char* rest, const char* over, bool entering);

 private:
  bool mHover = false;
  bool mHeld = false;
  bool mHighlight = false;
  bool mObjectActive = true;
  std::shared_ptr<TAnimatedSprite> mGear;
  std::shared_ptr<TFxSprite> mFx;
  std::shared_ptr<TSound> mGearSound;
  std::shared_ptr<TSound> mOk1;
  std::shared_ptr<TSound> mOk2;
};

// What sets one standard item apart: its idle picture (empty: none), alpha and scale when picked up
// (scale 0: unchanged), the event that sends it away, and whether it hides then.
struct TAdvItemLook {
  TString idleImage;
  float alpha = 0.4f;
  float scale = 0;
  TString releaseSender;
  TString releaseEvent;
  bool hideWhenInactive = false;
};

class TAdvStandardItem : public TAdvSprite {
 public:
  TAdvStandardItem(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
                   TAdventurePuzzleController* controller, TAdvItemLook look, const TString& gears);

  void OnChanged(TAdvPuzzleListener* sender) override;
  void OnEnterState(TString previous) override;
  void OnLeaveState(TString next) override;
  void Update(int elapsed) override;
  void Select() override;
  void Deselect() override;

 private:
  TAdvItemLook mLook;
};

// The mouse, tick and draw passes both adventure puzzles share.
class TAdventurePuzzle : public TPuzzle, public TAdventurePuzzleController {
 public:
  ~TAdventurePuzzle() override;

  bool OnMouseDown(const TPoint& p) override;
  bool OnMouseUp(const TPoint& p) override;
  bool OnMouseMove(const TPoint& p) override;
  bool UpdatePuzzle(int elapsed) override;
  void CancelDrag() override;
  void PostDraw() override;

  // The first object of that sprite name, or none.
  std::shared_ptr<TAdvSprite> FindObject(const TString& name) const;
  const std::list<std::shared_ptr<TAdvSprite>>& GetObjects() const { return mObjects; }
  TString StateOf(const char* name) const;
  const std::shared_ptr<TFxSprite>& GetHintEffect() const { return mHintEffect; }
  TVec2 GetHintPoint() const { return mHintPoint; }

 protected:
  bool InputGated() const { return IsVictory() || IsUILocked(); }
  void Add(const std::shared_ptr<TAdvSprite>& object) { mObjects.push_back(object); }
  void MakeHintEffect(const char* script);
  void RestartHint(const TVec2& at);
  // The white panel and one line per row: "<label>" with the dragged name, then each object's state.
  struct TDebugRow {
    const char* format;
    const char* object;
    float r, g, b;
  };
  void DrawDebug(const TDebugRow* rows, int count, int panelBottom) const;
  // One log line per broadcast ("TAdventure_1: cake enter_ready"), for whoever watches the log.
  void LogEvent(TAdvPuzzleListener* sender) const;
  // The victory after the delay: hint button off, input locked; the delay counts the puzzle's own
  // ticks, which stop while the game is paused (a pause-aware delayed task would charge the pause
  // when it ends).
  void StartVictory(int delayMs);
  int GetVictoryCountdown() const { return mVictoryIn; }

 private:
  std::list<std::shared_ptr<TAdvSprite>> mObjects;
  std::shared_ptr<TFxSprite> mHintEffect;
  TVec2 mHintPoint{0, 0};
  int mVictoryIn = 0;  // ms until the victory; 0: none pending
};

class TAdventure_1 : public TAdventurePuzzle {
 public:
  static constexpr int kVictoryDelayMs = 4000;
  static constexpr int kHintMs = 10000;
  static constexpr float kHintX = 309, kHintY = 93;

  LF_WINDOW_CLASS(TAdventure_1, TAdventurePuzzle)

  void InitPuzzle(TWindowStyle& style) override;
  void SetupPuzzle() override;
  bool UpdatePuzzle(int elapsed) override;
  void DoHint() override;
  void CancelDrag() override;
  void Draw() override;
  void OnStateChanged(TAdvPuzzleListener* sender) override;

  // Shows or hides a child window through the window script.
  void EnableChildWindow(const char* name, bool enable);
  // A text child shows the label's text; anything else is left alone.
  void SetChildText(const char* name, const TString& label);

  bool IsHintActive() const { return mHintActive; }
  int GetHintTimer() const { return mHintTimer; }
  TString GetHintText() const { return mHintText; }

 private:
  bool mHintActive = false;
  int mHintTimer = 0;
  TString mHintText;
};

class TAdventure_2 : public TAdventurePuzzle {
 public:
  static constexpr int kVictoryDelayMs = 4000;

  LF_WINDOW_CLASS(TAdventure_2, TAdventurePuzzle)

  void SetupPuzzle() override;
  void DoHint() override;
  void Draw() override;
  void OnStateChanged(TAdvPuzzleListener* sender) override;

  TString GetHintText() const { return mHintText; }

 private:
  TString mHintText;
};
