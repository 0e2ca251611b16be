/*
 * Runs the object puzzles as small state machines that listen to one another. SetState runs an
 * object's leave and enter hooks, names the event "enter_" plus the state, and has the controller
 * pass it to the registered listeners and then to the puzzle's OnStateChanged. A listener may
 * change state in reply, so broadcasts can nest. The puzzle turns mouse and frame calls into
 * hover, Select, Deselect and Update on its objects. The two puzzles at the end add their own
 * objects, hint order and winning event.
 */
#include "game/puzzles/families/adventure.h"

#include <utility>

#include "core/audio/sound.h"
#include "core/particles/fxsprite.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/stringtable.h"
#include "core/render/animatedtexture.h"
#include "core/render/color.h"
#include "core/render/rect.h"
#include "core/render/renderer.h"
#include "core/render/sprite.h"
#include "core/render/sprites/animatedsprite.h"
#include "core/render/textlayout.h"
#include "core/render/texture.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/ui/text.h"
#include "game/puzzles/families/adventureobjects.h"
#include "game/puzzles/puzzlefx.h"

namespace {

const char kGearSound[] = "audio/sfx/efx_puzzle_adventure_gears";
const char kOk1Sound[] = "audio/sfx/efx_puzzle_generic_ok1";
const char kOk2Sound[] = "audio/sfx/efx_puzzle_generic_ok2";

// Without a platform or a string table the label itself is shown.
TString StringOf(const TString& label) {
  TPlatform* platform = GetPlatform();
  TStringTable* table = platform ? platform->GetStringTable() : nullptr;
  return table ? table->GetString(label) : label;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Controller and listener

void TAdventurePuzzleController::AddListener(TAdvPuzzleListener* listener) {
  // Names are keys: a second listener with the same name replaces the first, which then hears no
  // more broadcasts.
  if (listener) mListeners[listener->GetName()] = listener;
}

TAdvPuzzleListener* TAdventurePuzzleController::FindListener(const TString& name) const {
  auto it = mListeners.find(name);
  return it == mListeners.end() ? nullptr : it->second;
}

// The drag flag follows from the name, so an empty name is how a drag is ended.
void TAdventurePuzzleController::SetDraggedObject(const TString& name) {
  mDragged = name;
  mDragging = name.Length() > 0;
}

// Broadcasts can nest. If A sends "enter_over" and B's reply puts A into "idle", the inner
// broadcast runs to its end and leaves A's event empty. That is why the event is kept in a local
// and set again before each listener is called.
void TAdventurePuzzleController::NotifyStateChange(TAdvPuzzleListener* sender) {
  if (!sender) return;
  // A listener may make the sender broadcast again; the others still hear this event.
  const TString event = sender->GetEvent();
  for (const auto& [name, listener] : mListeners) {
    sender->SetEvent(event);
    listener->OnChanged(sender);
  }
  sender->SetEvent(event);
  // The puzzle hears the event last, when the listeners have already reacted and may have changed
  // state.
  OnStateChanged(sender);
  // An event can be read only while it is being broadcast; afterwards it is empty.
  sender->SetEvent(TString());
}

TAdvPuzzleListener::TAdvPuzzleListener(TAdventurePuzzleController* controller, const TString& name)
    : mController(controller), mName(name) {
  if (mController) mController->AddListener(this);
}

// The order matters to the hooks: OnLeaveState still sees the old state through GetState and gets
// the new one as its argument, while OnEnterState sees the new state and gets the old one. Going
// from "over" to "selected" then broadcasts "enter_selected". Setting the current state again is
// not filtered out here: the hooks and the broadcast run once more.
void TAdvPuzzleListener::SetState(TString state) {
  TString previous = mState;
  OnLeaveState(state);
  mState = state;
  OnEnterState(previous);
  mEvent = TString("enter_") + state;
  if (mController) mController->NotifyStateChange(this);
}

// ---------------------------------------------------------------------------------------------
// TAdvSprite

std::shared_ptr<TAdvSprite> TAdvSprite::Create(const TString& name, const std::shared_ptr<TSprite>& sprite,
                                               const TVec2& position, TAdventurePuzzleController* controller) {
  return std::make_shared<TAdvSprite>(name, sprite, position, controller);
}

// A null sprite is replaced by an empty one, because the methods below use GetSprite() without
// testing it.
TAdvSprite::TAdvSprite(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
                       TAdventurePuzzleController* controller)
    : TAdvPuzzleListener(controller, name),
      TPuzzleSprite(name, sprite ? sprite : TSprite::Create(0), position),
      mGear(TAnimatedSprite::Create(0)),
      mGearSound(TSound::Get(kGearSound, true, 1000)),
      mOk1(TSound::Get(kOk1Sound, false, 1000)),
      mOk2(TSound::Get(kOk2Sound, false, 1000)) {}

TAdvSprite::~TAdvSprite() = default;

// An invisible sprite hides its gears and effect as well. With the highlight on, each overlay is
// drawn plainly and then again additively at alpha 0.4 to make it glow.
void TAdvSprite::Draw() {
  std::shared_ptr<TSprite> sprite = GetSprite();
  if (!sprite->IsVisible()) return;
  TPuzzleSprite::Draw();
  if (mHighlight) {
    TRenderer* renderer = TRenderer::Instance();
    const TDrawSpec parent = sprite->mSpec.Compose(IdentitySpec());
    for (const auto& overlay : GetAnimations()) {
      overlay->Draw(parent, -1);
      renderer->SetBlendMode(kBlendAdditive);
      overlay->SetAlpha(0.4f);
      overlay->Draw(parent, -1);
      overlay->SetAlpha(1.0f);
      renderer->SetBlendMode(kBlendAlpha);
    }
  }
  // The gears hold their own copy of the sprite's spec, so they are drawn against the identity;
  // drawing them under the parent would apply the placement twice.
  mGear->Draw(IdentitySpec(), -1);
  DrawEffect(mFx);
}

// An inactive object is never hit, so the mouse passes can neither hover nor select it.
bool TAdvSprite::HitTest(int x, int y, int threshold) {
  return mObjectActive && TPuzzleSprite::HitTest(x, y, threshold);
}

// Showing restarts the gear sound from a stopped state; hiding only changes visibility and does
// not stop the sound.
void TAdvSprite::ShowGears(bool show) {
  mGear->SetVisible(show);
  if (!show || !mGearSound) return;
  mGearSound->Stop();
  mGearSound->Play(false);
}

bool TAdvSprite::AreGearsShown() const { return mGear->IsVisible(); }

// If the animation cannot be found, the gears keep the texture they had. The animation is started
// while hidden, so ShowGears only has to switch visibility.
void TAdvSprite::SetGearsAnimation(const TString& animation) {
  if (std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(animation, "", "")) mGear->SetTexture(texture);
  mGear->SetCurrentFrame(0);
  // The placement is copied at this moment; moving the sprite later does not move the gears.
  mGear->mSpec = GetSprite()->mSpec;
  mGear->Play("DoAnim");
  mGear->SetVisible(false);
}

// Replaces an effect started earlier. The new one starts at the object's present position and is
// not moved along by this code.
void TAdvSprite::StartFx(const TString& script) {
  mFx = TFxSprite::Create(0, script);
  RestartEffectAt(mFx, GetPosition());
}

std::shared_ptr<TAnimatedSprite> TAdvSprite::CreateAnimatedSprite(const TString& animation) {
  std::shared_ptr<TAnimatedSprite> sprite = TAnimatedSprite::Create(0);
  if (std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(animation, "", "")) sprite->SetTexture(texture);
  sprite->SetCurrentFrame(0);
  return sprite;
}

void TAdvSprite::AddImage(const TString& image, const TVec2& at) {
  std::shared_ptr<TAnimatedSprite> overlay = TAnimatedSprite::Create(0);
  overlay->SetTexture(TTexture::Get(image, 0));
  overlay->mSpec = TDrawSpec(at, 1.0f, 1.0f, 0);
  AddAnimation(overlay);
}

void TAdvSprite::AddPlayingAnimation(const TString& animation, const TVec2& at) {
  std::shared_ptr<TAnimatedSprite> overlay = CreateAnimatedSprite(animation);
  overlay->mSpec = TDrawSpec(at, 1.0f, 1.0f, 0);
  overlay->Play("DoAnim");
  AddAnimation(overlay);
}

// A scale of 0 or less leaves the size alone. The name given in as becomes the controller's
// dragged object, which is how other objects learn what is being carried.
void TAdvSprite::PickUp(float alpha, float scale, const TString& as) {
  TDrawSpec& spec = GetSprite()->mSpec;
  spec.mAlpha = alpha;
  if (scale > 0) spec.mTransform.Scale(scale);
  SetDragged(as);
}

// Undoes PickUp and the held flag, then sends the object home, wherever it was dropped.
void TAdvSprite::PutDown() {
  SetHeld(false);
  SetDragged(TString());
  GetSprite()->mSpec.mAlpha = 1.0f;
  ResetTransform();
  ReturnHome();
}

// Makes at most one change a call, as the state is read once at the top. Entering needs the
// caller's condition, but leaving depends on the hover flag alone. False means the object is in
// neither state, so the caller can deal with its other states.
bool TAdvSprite::HoverBetween(const char* rest, const char* over, bool entering) {
  const TString state = GetState();
  if (state == TString(rest)) {
    if (entering) SetState(over);
    return true;
  }
  if (state == TString(over)) {
    if (!IsHover()) SetState(rest);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// The standard item

TAdvStandardItem::TAdvStandardItem(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
                                   TAdventurePuzzleController* controller, TAdvItemLook look, const TString& gears)
    : TAdvSprite(name, sprite, position, controller), mLook(std::move(look)) {
  // Called from the constructor, so the hooks that run are this class's, not those of a class
  // derived from it. mLook must already be set, since entering "idle" reads its image.
  SetState("idle");
  SetGearsAnimation(gears);
}

void TAdvStandardItem::OnChanged(TAdvPuzzleListener* sender) {
  // Once inactive, the item ignores further release events, so it is released only once.
  if (IsObjectActive() && sender->GetName() == mLook.releaseSender && sender->GetEvent() == mLook.releaseEvent)
    SetState("inactive");
}

void TAdvStandardItem::OnEnterState(TString previous) {
  const TString state = GetState();
  // Entering the same state again must not add the idle image or scale the sprite a second time.
  if (previous == state) return;
  if (state == TString("idle")) {
    ClearAnimations();
    if (mLook.idleImage.Length() > 0) AddImage(mLook.idleImage);
  } else if (state == TString("over")) {
    OverOn();
  } else if (state == TString("selected")) {
    PickUp(mLook.alpha, mLook.scale, GetName());
  } else if (state == TString("inactive")) {
    ClearAnimations();
    // Turns off both hit testing and the release check in OnChanged.
    SetObjectActive(false);
    if (mLook.hideWhenInactive) GetSprite()->SetVisible(false);
  }
}

// The clean-up hangs on leaving the state, not on the mouse. An item released to "inactive" while
// in hand is therefore put down just as one dropped by Deselect is.
void TAdvStandardItem::OnLeaveState(TString next) {
  (void)next;
  const TString state = GetState();
  if (state == TString("over"))
    OverOff();
  else if (state == TString("selected"))
    PutDown();
}

void TAdvStandardItem::Update(int elapsed) {
  (void)elapsed;
  // While something is being dragged, other items do not light up under the cursor.
  HoverBetween("idle", "over", IsHover() && !Dragging());
}

// Only an item already in "over" can be taken, and Update is what puts it there. Entering
// "selected" publishes the item's name as the dragged object, so another item under the same click
// finds a drag in progress and stays where it is.
void TAdvStandardItem::Select() {
  if (GetState() == TString("over") && !Dragging()) {
    SetState("selected");
    SetHeld(true);
  }
}

// Does nothing in other states, so the puzzle can call it on its whole list.
void TAdvStandardItem::Deselect() {
  if (GetState() == TString("selected")) SetState("idle");
}

// ---------------------------------------------------------------------------------------------
// The shared puzzle passes

TAdventurePuzzle::~TAdventurePuzzle() {
  // The objects go first; the map only points at them and no broadcast happens from here on.
  mObjects.clear();
}

bool TAdventurePuzzle::OnMouseMove(const TPoint& p) {
  if (InputGated()) return true;
  const bool inside = IsInPlayArea(p);
  for (const auto& object : mObjects) {
    object->SetHover(object->HitTest(p.x, p.y, -1));
    // Leaving the play area drops the item in hand. This comes before the held test below, so an
    // item that has just gone home is not pulled back to the cursor.
    if (!inside) {
      object->SetHover(false);
      object->Deselect();
    }
    if (object->IsHeld()) object->SetPositionInt(p.x, p.y);
  }
  RouteMouseMove(p);
  return true;
}

bool TAdventurePuzzle::OnMouseDown(const TPoint& p) {
  if (InputGated()) return true;
  for (const auto& object : mObjects) {
    const bool hit = object->HitTest(p.x, p.y, -1);
    object->SetHover(hit);
    // Each object under the point gets Select, and the sound plays for a hit even when Select
    // changes nothing.
    if (hit) {
      object->Select();
      PlayOkSound(false);
    }
    if (object->IsHeld()) object->SetPositionInt(p.x, p.y);
  }
  return true;
}

bool TAdventurePuzzle::OnMouseUp(const TPoint& p) {
  (void)p;
  if (InputGated()) return true;
  for (const auto& object : mObjects) object->Deselect();
  return true;
}

bool TAdventurePuzzle::UpdatePuzzle(int elapsed) {
  for (const auto& object : mObjects) object->Update(elapsed);
  // The countdown runs only while above 0, so victory is set once. A delay of 1000 ms with 16 ms
  // frames ends on the 63rd update. A delay of 0 would never start it, so StartVictory needs a
  // positive one.
  if (mVictoryIn > 0) {
    mVictoryIn -= elapsed;
    if (mVictoryIn <= 0) SetVictory(true);
  }
  return true;
}

void TAdventurePuzzle::CancelDrag() {
  if (InputGated()) return;
  for (const auto& object : mObjects) {
    object->SetHover(false);
    // With the hover flag cleared, an update of 0 ms lets an object in "over" fall back to rest
    // without moving its timers on.
    object->Update(0);
    object->Deselect();
  }
}

void TAdventurePuzzle::PostDraw() {
  T2dDrawScope scope;
  if (!scope.IsActive()) return;
  for (const auto& object : mObjects) object->Draw();
  // Objects are drawn in list order, so the held one is drawn a second time to put it above those
  // that follow it.
  for (const auto& object : mObjects)
    if (object->IsHeld()) object->Draw();
  DrawEffect(mHintEffect);
}

std::shared_ptr<TAdvSprite> TAdventurePuzzle::FindObject(const TString& name) const {
  for (const auto& object : mObjects)
    if (object->TPuzzleSprite::GetName() == name) return object;
  return nullptr;
}

// An unknown name gives an empty string, which the hint code's tests against "inactive" treat as
// an object still in play.
TString TAdventurePuzzle::StateOf(const char* name) const {
  TAdvPuzzleListener* listener = FindListener(name);
  return listener ? listener->GetState() : TString();
}

void TAdventurePuzzle::MakeHintEffect(const char* script) { mHintEffect = TFxSprite::Create(0, script); }

void TAdventurePuzzle::RestartHint(const TVec2& at) {
  mHintPoint = at;
  RestartEffectAt(mHintEffect, at);
}

void TAdventurePuzzle::LogEvent(TAdvPuzzleListener* sender) const {
  Log("%s: %s %s", GetClassName().CStr(), sender->GetName().CStr(), sender->GetEvent().CStr());
}

// The hint button and the interface are locked at once, while the victory itself waits for
// UpdatePuzzle to count the delay down.
void TAdventurePuzzle::StartVictory(int delayMs) {
  DisableHintButton();
  SetPuzzleUIlock(true);
  mVictoryIn = delayMs;
}

void TAdventurePuzzle::DrawDebug(const TDebugRow* rows, int count, int panelBottom) const {
  if (!IsDebugOverlay()) return;
  T2dDrawScope scope;
  if (!scope.IsActive()) return;
  TRenderer::Instance()->FillRect(TRect(774, 0, 1024, panelBottom), TColor{1, 1, 1, 1}, nullptr);
  for (int i = 0; i < count; ++i) {
    const TDebugRow& row = rows[i];
    TString text;
    // A row without an object shows the name being dragged; the others show a listener's state.
    if (!row.object) {
      text = TString::Format(row.format, GetDraggedObject().CStr());
    } else if (TAdvPuzzleListener* listener = FindListener(row.object)) {
      text = TString::Format(row.format, listener->GetState().CStr());
    } else {
      // A skipped row leaves a gap, because the height comes from the index: row 3 is drawn at 45
      // whether or not row 2 was.
      continue;
    }
    if (TTextLayout* layout =
            TTextLayout::Create(text, 250, 12, 5, "fonts/komika.mvec", 10, TColor{row.r, row.g, row.b, 1})) {
      layout->Draw(TVec2(774, static_cast<float>(15 * i)), 50, 1.0f, 0, 1.0f, nullptr);
      TTextLayout::Delete(layout);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TAdventure_1: the kitchen

namespace {

// Two texts for one object, shown in turn when the hint is asked for again.
struct TKitchenHint {
  const char* object;
  const char* first;
  const char* second;
};

// The order is the priority: DoHint takes the first object here that is not yet "inactive".
constexpr TKitchenHint kKitchenHints[] = {
    {"oven", "puzzle6_baker_hint1_2_1", "puzzle6_baker_hint1_2_2"},
    {"sugar", "puzzle6_baker_hint2", "puzzle6_baker_hint2_2"},
    {"syrup", "puzzle6_baker_hint3", "puzzle6_baker_hint3_2"},
    {"mixer", "puzzle6_baker_hint4", "puzzle6_baker_hint4_2"},
    {"flower", "puzzle6_baker_hint5", "puzzle6_baker_hint5_2"},
    {"doll", "puzzle6_baker_hint6", "puzzle6_baker_hint6_2"},
};

// first -> second; second or nothing -> first; anything else stays.
void Alternate(TString& text, const char* first, const char* second) {
  if (text == TString(first))
    text = second;
  else if (text == TString(second) || text.Length() == 0)
    text = first;
}

}  // namespace

void TAdventure_1::InitPuzzle(TWindowStyle& style) {
  (void)style;
  mHintActive = false;
  mHintTimer = 0;
  mHintText = TString();
}

void TAdventure_1::SetupPuzzle() {
  MakeHintEffect("puzzles/aventure_1/fx/hintparticle.lua");
  Add(CreateAdvObject<TAdvOvenButton>("oven", nullptr, TVec2(775, 293), this));
  Add(CreateAdvObject<TCake>("cake", nullptr, TVec2(516, 270), this));
  Add(CreateAdvObject<TAdvMixer>("mixer", nullptr, TVec2(698, 122), this));
  Add(CreateAdvObject<TChocoSyrup>("syrup", nullptr, TVec2(844, 196), this));
  Add(CreateAdvObject<TSuggar>("sugar", nullptr, TVec2(896, 528), this));
  Add(CreateAdvObject<TChocolate>("chocolate", nullptr, TVec2(595, 596), this));
  Add(CreateAdvObject<TAdvFlower>("flower", nullptr, TVec2(335, 609), this));
  Add(CreateAdvObject<TDoll>("doll", nullptr, TVec2(99, 545), this));
}

bool TAdventure_1::UpdatePuzzle(int elapsed) {
  TAdventurePuzzle::UpdatePuzzle(elapsed);
  if (mHintActive) {
    mHintTimer += elapsed;
    // When the time is up, the warning gives way to the normal speech. Clearing the text makes the
    // next request start from the first of its pair, so the second text appears only when a hint
    // is asked for while one is showing.
    if (mHintTimer > kHintMs) {
      mHintTimer = kHintMs;
      EnableChildWindow("baker_warnings", false);
      EnableChildWindow("baker_speech", true);
      mHintActive = false;
      mHintText = TString();
    }
  }
  return true;
}

void TAdventure_1::DoHint() {
  EnableChildWindow("baker_speech", false);
  EnableChildWindow("baker_warnings", true);
  // While the chocolate is in play, its pair fills the text. The loop below then leaves it alone,
  // as Alternate changes only an empty text or one from its own pair. Once the chocolate is
  // "inactive" and the text has been cleared, the oven's first text is chosen, then its second.
  if (StateOf("chocolate") != TString("inactive")) Alternate(mHintText, "puzzle6_baker_hint1", "puzzle6_baker_hint1_2");
  for (const TKitchenHint& hint : kKitchenHints) {
    if (StateOf(hint.object) == TString("inactive")) continue;
    Alternate(mHintText, hint.first, hint.second);
    break;
  }
  SetChildText("baker_warnings", mHintText);
  RestartHint(TVec2(kHintX, kHintY));
  mHintTimer = 0;
  mHintActive = true;
}

void TAdventure_1::CancelDrag() {
  if (InputGated()) return;
  SetDraggedObject(TString());
  TAdventurePuzzle::CancelDrag();
}

void TAdventure_1::Draw() {
  static const TDebugRow kRows[] = {
      {"Mouse st: %s", nullptr, 0, 0, 0},           {"Chocolate st: %s", "chocolate", 0.7f, 0.5f, 0.5f},
      {"Syrup st: %s", "syrup", 1, 0.5f, 0.5f},      {"Sugar st: %s", "sugar", 0.5f, 0.7f, 0.5f},
      {"Mixer st: %s", "mixer", 0.5f, 1, 0.5f},      {"Flower st: %s", "flower", 0.5f, 0.5f, 0.7f},
      {"Doll st: %s", "doll", 0.5f, 0.5f, 1},        {"Cake st: %s", "cake", 0.5f, 0, 0},
      {"Oven Bt st: %s", "oven", 0.5f, 0, 0.5f},
  };
  DrawDebug(kRows, static_cast<int>(sizeof kRows / sizeof kRows[0]), 120);
}

void TAdventure_1::OnStateChanged(TAdvPuzzleListener* sender) {
  LogEvent(sender);
  const TString event = sender->GetEvent();
  if (sender->GetName() == TString("cake") && event == TString("enter_ready")) {
    // Stops the hint timer, which would otherwise go on to switch the windows during the victory
    // delay.
    mHintActive = false;
    DisableHintButton();
    EnableChildWindow("baker_warnings", false);
    EnableChildWindow("baker_speech", true);
    SetChildText("baker_speech", "puzzle6_baker4");
    PlayOkSound(false);
    StartVictory(kVictoryDelayMs);
  } else if (event == TString("enter_inactive")) {
    PlayOkSound(false);
    // Must be emptied when an object is finished: Alternate would keep the old object's text and
    // the next object's hint would not appear.
    mHintText = TString();
  }
}

void TAdventure_1::EnableChildWindow(const char* name, bool enable) {
  if (!FindChild(name, -1)) return;
  if (TScript* script = GetWindowSystemScript()) script->CallGlobal("EnableWindow", {name, enable});
}

void TAdventure_1::SetChildText(const char* name, const TString& label) {
  TWindow* child = FindChild(name, -1);
  // The class is checked before the cast, so a child of another kind, or a missing one, is left
  // alone.
  if (child && child->IsKindOf(TText::ClassId())) static_cast<TText*>(child)->SetText(StringOf(label));
}

// ---------------------------------------------------------------------------------------------
// TAdventure_2: the box and the hamster

void TAdventure_2::SetupPuzzle() {
  const TString images = "puzzles/adventure_2/images/";
  auto picture = [&](const char* image) { return TSprite::Create(0, TTexture::Get(images + image, 0)); };
  MakeHintEffect("puzzles/adventure_2/fx/hintparticle.lua");
  // PostDraw and the mouse passes walk the objects in list order, so the order of these calls
  // decides what covers what. The names are the ones DoHint and the debug rows look up.
  Add(CreateAdvObject<TAdvCage>("cage", nullptr, TVec2(131.5f, 416), this));
  Add(CreateAdvObject<TAdvGirl>("girl", nullptr, TVec2(469, 169), this));
  Add(TAdvSprite::Create("girlmask", picture("mask_girl"), TVec2(543, 378.5f), this));
  Add(CreateAdvObject<TAdvHamster>("hamster", nullptr, TVec2(80, 437), this));
  Add(TAdvSprite::Create("hamstermask", picture("mask_hamster"), TVec2(619.5f, 440.5f), this));
  Add(CreateAdvObject<TAdvKey>("key", nullptr, TVec2(915, 520), this));
  Add(CreateAdvObject<TAdvBox>("box", nullptr, TVec2(372, 294), this));
  Add(CreateAdvObject<TAdvBoxPiece>("triangle", picture("piece1"), TVec2(53, 510), this));
  Add(CreateAdvObject<TAdvBoxPiece>("squad", picture("piece2"), TVec2(756, 392), this));
  Add(CreateAdvObject<TAdvBoxPiece>("circle", picture("piece3"), TVec2(90, 226), this));
  Add(CreateAdvObject<TAdvBoxPiece>("star", picture("piece4"), TVec2(876, 319), this));
}

void TAdventure_2::DoHint() {
  // Stays at the origin if none of the objects looked up below supplies a place.
  TVec2 point(0, 0);
  if (StateOf("key") != TString("inactive")) {
    // While the key is in play, the hint alternates: the first request points near the cage, the
    // next at the key, then the cage again. mHintText only remembers which was shown last.
    if (mHintText == TString("key") || mHintText.Length() == 0) {
      if (auto cage = FindObject("cage")) point = cage->GetPosition() + TVec2(-10, 10);
      mHintText = "cage";
    } else {
      if (auto key = FindObject("key")) point = key->GetPosition();
      mHintText = "key";
    }
  } else {
    // After the key, the hint points at the first box piece in this order that is not yet
    // "inactive".
    for (const char* name : {"triangle", "squad", "circle", "star"}) {
      if (StateOf(name) == TString("inactive")) continue;
      if (auto piece = FindObject(name)) point = piece->GetPosition();
      break;
    }
  }
  RestartHint(point);
}

void TAdventure_2::Draw() {
  static const TDebugRow kRows[] = {
      {"Mouse st: %s", nullptr, 0, 0, 0},          {"Key st: %s", "key", 0.7f, 0.5f, 0.5f},
      {"Cage st: %s", "cage", 1, 0.5f, 0.5f},       {"Star st: %s", "star", 0.5f, 0.7f, 0.5f},
      {"Circle st: %s", "circle", 0.5f, 1, 0.5f},   {"Squad st: %s", "squad", 0.5f, 0.5f, 0.7f},
      {"Triangle st: %s", "triangle", 0.5f, 0.5f, 1}, {"Hamster st: %s", "hamster", 0.5f, 0, 0},
      {"Box st: %s", "box", 0.5f, 0, 0.5f},         {"Girl st: %s", "girl", 0.5f, 0, 0.7f},
  };
  DrawDebug(kRows, static_cast<int>(sizeof kRows / sizeof kRows[0]), 200);
}

void TAdventure_2::OnStateChanged(TAdvPuzzleListener* sender) {
  LogEvent(sender);
  const TString event = sender->GetEvent();
  // Only finished objects matter here: each plays the ok sound, and the box reaching "inactive"
  // wins the puzzle.
  if (event != TString("enter_inactive")) return;
  PlayOkSound(false);
  if (sender->GetName() == TString("box")) StartVictory(kVictoryDelayMs);
}
