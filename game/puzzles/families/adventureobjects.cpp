/*
 * Plays the kitchen and box scenes as chains of state words: one object enters a state, the
 * broadcast reaches the others' OnChanged, and those waiting for that sender and event change
 * state in turn. Update moves objects between rest and hover states, Select and Deselect turn
 * clicks and drops into the next step, and OnEnterState swaps the pictures. In the kitchen the
 * chocolate fills the pan, the oven button cooks it, and the cake takes syrup, then mixer, then
 * two decorations. In the other scene the key opens the cage, the hamster runs, and only then does
 * the box accept pieces.
 */
#include "game/puzzles/families/adventureobjects.h"

#include "core/audio/sound.h"
#include "core/platform/platform.h"
#include "core/platform/stringtable.h"
#include "core/render/color.h"
#include "core/render/sprite.h"
#include "core/render/textlayout.h"
#include "core/render/texture.h"

namespace {

// Pi / 2, a quarter turn in radians.
constexpr float kQuarterTurn = 1.57079633f;

// The folders are TString so that a picture name can be appended with +; the gears and effect
// paths are complete and stay plain literals.
const TString kKitchen = "puzzles/aventure_1/images/";
const TString kKitchenAnim = "puzzles/aventure_1/anim/";
const char kKitchenGears[] = "puzzles/aventure_1/anim/anim_gears";
const char kKitchenFx[] = "puzzles/aventure_1/fx/hintparticle.lua";
const TString kBoxRoom = "puzzles/adventure_2/images/";
const TString kBoxAnim = "puzzles/adventure_2/anim/";
const char kBoxGears[] = "puzzles/adventure_2/anim/anim_gears";
const char kBoxFx[] = "puzzles/adventure_2/fx/hintparticle.lua";

bool Is(const TString& a, const char* b) { return a == TString(b); }

// Meaningful only during a broadcast, because the sender's pending event is emptied once every
// listener has been told. Both strings must match exactly, so renaming an object or a state
// silently breaks the chain that waits for it.
bool Heard(TAdvPuzzleListener* sender, const char* name, const char* event) {
  return Is(sender->GetName(), name) && Is(sender->GetEvent(), event);
}

std::shared_ptr<TSound> EffectSound(const char* name) { return TSound::Get(name, true, 1000); }

void PlayOnce(const std::shared_ptr<TSound>& sound) {
  if (sound) sound->Play(false);
}

// The pieces the box takes: name, picture and place relative to the box.
struct TBoxPiece {
  const char* name;
  const char* image;
  float x, y;
};
// The dragged object's name is looked up here, so each name must equal the one its piece is
// dragged under.
constexpr TBoxPiece kBoxPieces[] = {
    {"triangle", "piece1", -48.5f, 2},
    {"squad", "piece2", 19.5f, 7},
    {"circle", "piece3", -16.5f, 10},
    {"star", "piece4", 54.5f, -6},
};

// Null for a name outside the table, such as "key", which lets TAdvBox::Update use the result
// directly as its test for an acceptable piece.
const TBoxPiece* BoxPiece(const TString& name) {
  for (const TBoxPiece& piece : kBoxPieces)
    if (Is(name, piece.name)) return &piece;
  return nullptr;
}

// The sender and event name the moment the target has accepted the item: the chocolate leaves when
// "syrup" broadcasts "enter_choco". hideWhenInactive keeps its default, false.
TAdvItemLook KitchenItem(const char* image, float alpha, float scale, const char* sender, const char* event) {
  TAdvItemLook look;
  look.idleImage = kKitchen + image;
  look.alpha = alpha;
  look.scale = scale;
  look.releaseSender = sender;
  look.releaseEvent = event;
  return look;
}

// The event is built from the piece's own name, so "star" waits for "receive_star", the string
// TAdvBox::Deselect composes from the dragged name. No idle picture is set, and scale 0 leaves the
// size unchanged on pick-up.
TAdvItemLook PieceLook(const TString& name) {
  TAdvItemLook look;
  look.alpha = 0.4f;
  look.releaseSender = "box";
  look.releaseEvent = TString("receive_") + name;
  look.hideWhenInactive = true;
  return look;
}

// The cage enters "inactive" when it is unlocked, so that event is what uses up the key.
TAdvItemLook KeyLook() {
  TAdvItemLook look;
  look.idleImage = kBoxRoom + "key";
  look.alpha = 0.4f;
  look.releaseSender = "cage";
  look.releaseEvent = "enter_inactive";
  return look;
}

}  // namespace

// The look argument is pasted into the constructor's initializer list, so PieceLook(name) below
// reads the constructor's own name parameter.
#define LF_ADV_ITEM_CTOR(Class, look, gears)                                                                   \
  Class::Class(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,             \
               TAdventurePuzzleController* controller)                                                         \
      : TAdvStandardItem(name, sprite, position, controller, look, gears) {}

// Chocolate and sugar wait for the work state of the cookware they fill. The flower and the doll
// wait for separate events instead, since the cake can return to "unornated" after either drop and
// its state would not tell which one was taken.
LF_ADV_ITEM_CTOR(TChocolate, KitchenItem("chocolate-table", 0.4f, 0.7f, "syrup", "enter_choco"), kKitchenGears)
LF_ADV_ITEM_CTOR(TSuggar, KitchenItem("chantilly-table", 0.4f, 0.4f, "mixer", "enter_working"), kKitchenGears)
LF_ADV_ITEM_CTOR(TAdvFlower, KitchenItem("roses-table", 0.5f, 0.4f, "cake", "flower_done"), kKitchenGears)
LF_ADV_ITEM_CTOR(TDoll, KitchenItem("couple-table", 0.5f, 0.6f, "cake", "doll_done"), kKitchenGears)
LF_ADV_ITEM_CTOR(TAdvKey, KeyLook(), kBoxGears)
LF_ADV_ITEM_CTOR(TAdvBoxPiece, PieceLook(name), kBoxGears)
#undef LF_ADV_ITEM_CTOR

// ---------------------------------------------------------------------------------------------
// TAdvCookware

TAdvCookware::TAdvCookware(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
                           TAdventurePuzzleController* controller, const char* ingredient, const char* workState,
                           const char* endTask)
    : TAdvSprite(name, sprite, position, controller),
      mIngredient(ingredient),
      mWorkState(workState),
      mEndTask(endTask) {}

// Runs before the new state is stored, so GetState still gives the state being left. Ending the
// hover or the drag here covers every way out, including a jump to "inactive" caused by another
// object's broadcast.
void TAdvCookware::OnLeaveState(TString next) {
  (void)next;
  const TString state = GetState();
  if (Is(state, "over") || Is(state, "ready_over"))
    OverOff();
  else if (Is(state, "selected"))
    PutDown();
}

void TAdvCookware::Update(int elapsed) {
  (void)elapsed;
  // HoverBetween returns true when the object was in either state of the pair, so the second pair
  // is tried only once the cookware is past its empty stage. Empty, it reacts only to its
  // ingredient being dragged; full, only to a free pointer.
  if (!HoverBetween("idle", "over", IsHover() && Dragging() && Is(Dragged(), mIngredient)))
    HoverBetween("ready_idle", "ready_over", IsHover() && !Dragging());
}

void TAdvCookware::Select() {
  if (Is(GetState(), "ready_over") && !Dragging()) {
    SetState("selected");
    SetHeld(true);
  }
}

// Leaving "over" by release means the ingredient was dropped. A release in "selected" means no
// target took the cookware, so it goes home; a target that did take it has already set it to
// "inactive" by broadcast, and neither branch matches.
void TAdvCookware::Deselect() {
  const TString state = GetState();
  if (Is(state, "over"))
    SetState(mWorkState);
  else if (Is(state, "selected"))
    SetState("ready_idle");
}

// The name given to the constructor must equal the one the subclass passes to StartDelayedTask;
// otherwise the cookware would stay in its work state.
void TAdvCookware::OnDelayedTask(TString name) {
  if (Is(name, mEndTask)) SetState("ready_idle");
}

// ---------------------------------------------------------------------------------------------
// TChocoSyrup

TChocoSyrup::TChocoSyrup(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
                         TAdventurePuzzleController* controller)
    : TAdvCookware(name, sprite, position, controller, "chocolate", "choco", "trigger_end_cooking"),
      mCooking(EffectSound("audio/sfx/efx_puzzle_adventure_chocolate")) {
  // The first state is set here and not in the TAdvCookware constructor, because a virtual call
  // made there would not reach this class's OnEnterState.
  SetState("idle");
  SetGearsAnimation(kKitchenGears);
}

void TChocoSyrup::OnChanged(TAdvPuzzleListener* sender) {
  // The cake enters "choco_idle" again each time a hover with the mixer ends. Once the pan is used
  // up, this check keeps those repeats from having any effect.
  if (!IsObjectActive()) return;
  if (Heard(sender, "cake", "enter_choco_idle"))
    SetState("inactive");
  else if (Heard(sender, "oven", "enter_working"))
    SetState("working");
}

void TChocoSyrup::OnEnterState(TString previous) {
  const TString state = GetState();
  // Setting the same state again still runs this hook, so without the early return overlays would
  // pile up and the cooking task would be started twice.
  if (previous == state) return;
  if (Is(state, "idle")) {
    ClearAnimations();
    AddImage(kKitchen + "pan_empty");
  } else if (Is(state, "over") || Is(state, "ready_over")) {
    OverOn();
  } else if (Is(state, "choco")) {
    // Nothing is cleared first, so the chocolate lies on top of the empty pan picture.
    AddImage(kKitchen + "chocolate-inside", TVec2(-24, -29.5f));
    StartFx(kKitchenFx);
  } else if (Is(state, "working")) {
    ClearAnimations();
    AddPlayingAnimation(kKitchenAnim + "anim_pan.xml");
    StartFx(kKitchenFx);
    StartDelayedTask("trigger_end_cooking", kCookMs, false);
    PlayOnce(mCooking);
  } else if (Is(state, "ready_idle")) {
    ClearAnimations();
    AddImage(kKitchen + "pan_full");
    // "ready_idle" is also entered when a hover ends or the pan is put back, and the effect should
    // mark only the end of cooking.
    if (Is(previous, "working")) StartFx(kKitchenFx);
  } else if (Is(state, "selected")) {
    // The name given here is the one TCake::Update and TCake::Deselect compare with, so the two
    // must stay equal.
    PickUp(0.4f, 0.7f, "syrup");
  } else if (Is(state, "inactive")) {
    ClearAnimations();
    AddImage(kKitchen + "pan_empty");
    SetObjectActive(false);
  }
}

// ---------------------------------------------------------------------------------------------
// TAdvMixer

TAdvMixer::TAdvMixer(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
               TAdventurePuzzleController* controller)
    : TAdvCookware(name, sprite, position, controller, "sugar", "working", "trigger_end_mixing"),
      mMixing(EffectSound("audio/sfx/efx_puzzle_adventure_mixer")) {
  SetState("idle");
  SetGearsAnimation(kKitchenGears);
}

void TAdvMixer::OnChanged(TAdvPuzzleListener* sender) {
  // The cake enters "unornated" again after hovers and after the first decoration; the active
  // check lets only the first time count.
  if (IsObjectActive() && Heard(sender, "cake", "enter_unornated")) SetState("inactive");
}

void TAdvMixer::OnEnterState(TString previous) {
  const TString state = GetState();
  if (previous == state) return;
  if (Is(state, "idle")) {
    ClearAnimations();
    AddImage(kKitchen + "mixer-open");
  } else if (Is(state, "over") || Is(state, "ready_over")) {
    OverOn();
  } else if (Is(state, "working")) {
    ClearAnimations();
    AddPlayingAnimation(kKitchenAnim + "anim_mixer.xml", TVec2(-1, 15));
    StartFx(kKitchenFx);
    StartDelayedTask("trigger_end_mixing", kMixMs, false);
    PlayOnce(mMixing);
  } else if (Is(state, "ready_idle")) {
    ClearAnimations();
    // No state change clears this again, so from here on Draw paints the mixer body separately
    // from the overlays.
    mFull = true;
    AddImage(kKitchen + "mixer-full");
    if (Is(previous, "working")) StartFx(kKitchenFx);
  } else if (Is(state, "selected")) {
    // The picture changes to the bowl alone, which follows the pointer while Draw keeps the body
    // at the home position. Putting it back enters "ready_idle", which restores the full picture.
    ClearAnimations();
    AddImage(kKitchen + "chantilly-full");
    PickUp(0.5f, 0.7f, "mixer");
  } else if (Is(state, "inactive")) {
    ClearAnimations();
    SetObjectActive(false);
  }
}


// The body is painted before the base class draws, so the overlays lie on top of it. It stays
// visible after "inactive" has cleared them, and is skipped if the texture cannot be had.
void TAdvMixer::Draw() {
  if (mFull) {
    if (std::shared_ptr<TTexture> body = TTexture::Get(kKitchen + "mixer", 0))
      body->Draw(TDrawSpec(GetHomePosition(), 1.0f, 1.0f, 0));
  }
  TAdvSprite::Draw();
}

// ---------------------------------------------------------------------------------------------
// TAdvOvenButton

TAdvOvenButton::TAdvOvenButton(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
                               TAdventurePuzzleController* controller)
    : TAdvSprite(name, sprite, position, controller) {
  SetState("idle");
  SetGearsAnimation(kKitchenGears);
}

void TAdvOvenButton::OnChanged(TAdvPuzzleListener* sender) {
  if (!IsObjectActive()) return;
  // The pan reports "ready_idle" again after each hover or abandoned drag; the button is then set
  // to "inactive" once more, and its entry returns early.
  if (Heard(sender, "syrup", "enter_ready_idle")) SetState("inactive");
  if (Heard(sender, "syrup", "enter_choco")) SetState("ready");
}

void TAdvOvenButton::OnEnterState(TString previous) {
  const TString state = GetState();
  if (previous == state) return;
  if (Is(state, "idle")) {
    ClearAnimations();
    AddImage(kKitchen + "fire_button");
  } else if (Is(state, "over")) {
    OverOn();
  } else if (Is(state, "working")) {
    // Must balance with the turn back in OnLeaveState. Setting "working" twice in a row would undo
    // the turn without redoing it, since the entry returns early; Select avoids that by starting
    // only from "over".
    GetSprite()->mSpec.mTransform.Rotate(kQuarterTurn);
  }
}

void TAdvOvenButton::OnLeaveState(TString next) {
  (void)next;
  const TString state = GetState();
  if (Is(state, "over"))
    OverOff();
  else if (Is(state, "working"))
    GetSprite()->mSpec.mTransform.Rotate(-kQuarterTurn);
}

void TAdvOvenButton::Update(int elapsed) {
  (void)elapsed;
  // The button ignores the pointer until the pan holds chocolate, because neither "idle" nor
  // "inactive" belongs to this pair.
  HoverBetween("ready", "over", IsHover() && !Dragging());
}

void TAdvOvenButton::Select() {
  if (Is(GetState(), "over") && !Dragging()) SetState("working");
}

// ---------------------------------------------------------------------------------------------
// TCake

TCake::TCake(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
             TAdventurePuzzleController* controller)
    : TAdvSprite(name, sprite, position, controller) {
  SetState("idle");
  SetGearsAnimation(kKitchenGears);
  mDecorations = 0;
}

// Unlike the other objects, the cake runs its entry even when set to the state it is in.
void TCake::OnEnterState(TString previous) {
  const TString state = GetState();
  if (Is(state, "idle")) {
    ClearAnimations();
    AddImage(kKitchen + "cake-empty");
  } else if (Is(state, "over") || Is(state, "choco_over") || Is(state, "unornated_over")) {
    OverOn();
  } else if (Is(state, "choco_idle")) {
    ClearAnimations();
    AddImage(kKitchen + "cake-chocolate");
    // The state is also entered when a hover with the mixer ends; only arriving from "over" means
    // that syrup was just poured.
    if (Is(previous, "over")) StartFx(kKitchenFx);
  } else if (Is(state, "unornated")) {
    // Returning from "unornated_over" must add nothing and clear nothing, as the cream and any
    // decoration already placed are overlays that have to stay.
    if (Is(previous, "choco_over")) {
      AddImage(kKitchen + "cake-chantilly");
      StartFx(kKitchenFx);
    }
  }
}

void TCake::OnLeaveState(TString next) {
  (void)next;
  const TString state = GetState();
  if (Is(state, "over") || Is(state, "choco_over") || Is(state, "unornated_over")) OverOff();
}

void TCake::Update(int elapsed) {
  (void)elapsed;
  const TString dragged = Dragged();
  const bool carrying = IsHover() && Dragging();
  // Each stage accepts only its own objects, and a true result ends the tick, so one call handles
  // one pair. In "ready" no pair matches and the cake takes nothing more.
  if (HoverBetween("idle", "over", carrying && Is(dragged, "syrup"))) return;
  if (HoverBetween("choco_idle", "choco_over", carrying && Is(dragged, "mixer"))) return;
  HoverBetween("unornated", "unornated_over", carrying && (Is(dragged, "flower") || Is(dragged, "doll")));
}

void TCake::Deselect() {
  const TString state = GetState();
  const TString dragged = Dragged();
  if (Is(state, "over")) {
    // Entering "choco_idle" broadcasts at once, and the pan answers by going inactive and putting
    // itself down, all before this call returns.
    SetState(Is(dragged, "syrup") ? "choco_idle" : "idle");
  } else if (Is(state, "choco_over")) {
    SetState(Is(dragged, "mixer") ? "unornated" : "choco_idle");
  } else if (Is(state, "unornated_over")) {
    struct TDecoration {
      const char* object;
      const char* event;
      const char* image;
      float x, y;
    };
    static const TDecoration kDecorations[] = {{"flower", "flower_done", "cake-roses", 0, 28},
                                               {"doll", "doll_done", "cake-couple", 0, -215}};
    for (const TDecoration& decoration : kDecorations) {
      if (!Is(dragged, decoration.object)) continue;
      // The event is stored first because NotifyStateChange sends whatever is pending and empties
      // it afterwards. The cake is still in "unornated_over" while the listeners hear it.
      SetEvent(decoration.event);
      if (Controller()) Controller()->NotifyStateChange(this);
      AddImage(kKitchen + decoration.image, TVec2(decoration.x, decoration.y));
      StartFx(kKitchenFx);
      ++mDecorations;
      break;
    }
    // Counts drops in either order: after the flower the count is 1 and the cake returns to
    // "unornated", after the doll it is 2 and the cake becomes "ready".
    SetState(mDecorations >= 2 ? "ready" : "unornated");
  }
}

// ---------------------------------------------------------------------------------------------
// TAdvCage

TAdvCage::TAdvCage(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
                   TAdventurePuzzleController* controller)
    : TAdvSprite(name, sprite, position, controller) {
  SetState("idle");
  SetGearsAnimation(kBoxGears);
}

void TAdvCage::OnEnterState(TString previous) {
  const TString state = GetState();
  if (previous == state) return;
  if (Is(state, "idle")) {
    ClearAnimations();
    AddImage(kBoxRoom + "jailclosed");
  } else if (Is(state, "over")) {
    // Only the gears are shown, without a highlight, so OnLeaveState has only the gears to switch
    // off.
    ShowGears(true);
  } else if (Is(state, "inactive")) {
    ClearAnimations();
    AddImage(kBoxRoom + "jailopen");
  }
}

void TAdvCage::OnLeaveState(TString next) {
  (void)next;
  if (Is(GetState(), "over")) ShowGears(false);
}

void TAdvCage::Update(int elapsed) {
  (void)elapsed;
  HoverBetween("idle", "over", IsHover() && Dragging() && Is(Dragged(), "key"));
}

void TAdvCage::Deselect() {
  // "over" is entered only with the key in hand, so a release here unlocks the cage. The resulting
  // "enter_inactive" sends the key away and starts the hamster.
  if (Is(GetState(), "over")) SetState("inactive");
}

// ---------------------------------------------------------------------------------------------
// TAdvBox

TAdvBox::TAdvBox(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
                 TAdventurePuzzleController* controller)
    : TAdvSprite(name, sprite, position, controller) {
  SetState("idle");
  SetGearsAnimation(kBoxGears);
}

void TAdvBox::OnChanged(TAdvPuzzleListener* sender) {
  // Until the hamster runs, the box merely reacts to the pointer; "ready" is what opens the second
  // hover pair, the one that accepts pieces.
  if (Heard(sender, "hamster", "enter_working")) SetState("ready");
}

void TAdvBox::OnEnterState(TString previous) {
  const TString state = GetState();
  if (previous == state) return;
  if (Is(state, "idle")) {
    ClearAnimations();
    AddImage(kBoxRoom + "boxclosed");
  } else if (Is(state, "over")) {
    SetHighlight(true);
  } else if (Is(state, "ready_over")) {
    OverOn();
  } else if (Is(state, "inactive")) {
    AddImage(kBoxRoom + "boxopen", TVec2(-14.5f, -57));
  }
}

void TAdvBox::OnLeaveState(TString next) {
  (void)next;
  const TString state = GetState();
  if (Is(state, "over") || Is(state, "ready_over")) OverOff();
}

void TAdvBox::Update(int elapsed) {
  (void)elapsed;
  // The first pair needs no dragged object: its "enter_over" is what makes the girl speak.
  if (!HoverBetween("idle", "over", IsHover())) HoverBetween("ready", "ready_over", IsHover() && BoxPiece(Dragged()));
}

void TAdvBox::Deselect() {
  if (!Is(GetState(), "ready_over")) return;
  const TString dragged = Dragged();
  // Looked up before the broadcast, because the piece that hears its event leaves and may end the
  // drag.
  const TBoxPiece* piece = BoxPiece(dragged);
  if (!piece) return;
  SetEvent(TString("receive_") + dragged);
  if (Controller()) Controller()->NotifyStateChange(this);
  StartFx(kBoxFx);
  // Called directly because the box stays in "ready_over" after a piece that is not the last, so
  // no leave hook runs. The next Update with the pointer gone brings it back to "ready".
  OverOff();
  ++mPieces;
  AddImage(kBoxRoom + piece->image, TVec2(piece->x, piece->y));
  if (mPieces >= kPieces) SetState("inactive");
}

// ---------------------------------------------------------------------------------------------
// TAdvHamster

TAdvHamster::TAdvHamster(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
                         TAdventurePuzzleController* controller)
    : TAdvSprite(name, sprite, position, controller) {
  SetState("idle");
  SetGearsAnimation(kBoxGears);
}

void TAdvHamster::OnChanged(TAdvPuzzleListener* sender) {
  if (Heard(sender, "cage", "enter_inactive")) SetState("idle_open");
}

void TAdvHamster::OnEnterState(TString previous) {
  const TString state = GetState();
  if (previous == state) return;
  if (Is(state, "idle")) {
    ClearAnimations();
    AddPlayingAnimation(kBoxAnim + "anim_hamster.xml");
  } else if (Is(state, "idle_open")) {
    // The idle animation keeps playing during the delay; "working" follows from the "run" task and
    // also readies the box and scares the girl.
    StartDelayedTask("run", kStartDelayMs, true);
    StartFx(kBoxFx);
  } else if (Is(state, "working")) {
    ClearAnimations();
    AddPlayingAnimation(kBoxAnim + "anim_hamsterrun.xml");
  } else if (Is(state, "inactive")) {
    ClearAnimations();
    SetObjectActive(false);
  }
}

// Runs from home to x 900 in 3000 ms; the last step lands exactly there, whatever the ticks.
void TAdvHamster::Update(int elapsed) {
  if (!Is(GetState(), "working")) return;
  // An overshoot is cut back first and drawn on the next tick. With the timer at 2990 and a 16 ms
  // tick it becomes 3006; the next call sets 3000 and returns, and the one after places the
  // hamster at the end and makes it inactive.
  if (mTimer > kRunMs) {
    mTimer = kRunMs;
    return;
  }
  const float t = static_cast<float>(mTimer) / kRunMs;
  const TVec2 home = GetHomePosition();
  // From a home x of 300, half the time gives 300 + 0.5 * (900 - 300) = 600.
  SetPosition(home.x + t * (kRunToX - home.x), home.y);
  if (mTimer == kRunMs) SetState("inactive");
  mTimer += elapsed;
}

void TAdvHamster::OnDelayedTask(TString name) {
  if (Is(name, "run")) SetState("working");
}

// ---------------------------------------------------------------------------------------------
// TAdvGirl

TAdvGirl::TAdvGirl(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
                   TAdventurePuzzleController* controller)
    : TAdvSprite(name, sprite, position, controller) {
  SetState("idle");
  SetGearsAnimation(kBoxGears);
}

void TAdvGirl::OnChanged(TAdvPuzzleListener* sender) {
  // She cannot fall back from "scared" to "speaking": the same hamster event moves the box to
  // "ready", whose hover state broadcasts "enter_ready_over" instead.
  if (Heard(sender, "box", "enter_over"))
    SetState("speaking");
  else if (Heard(sender, "hamster", "enter_working"))
    SetState("scared");
}

void TAdvGirl::OnEnterState(TString previous) {
  const TString state = GetState();
  // Hovering the box again while she speaks ends here, so the speech timer is not restarted.
  if (previous == state) return;
  if (Is(state, "idle")) {
    ClearAnimations();
    AddImage(kBoxRoom + "girl_up");
  } else if (Is(state, "speaking")) {
    ClearAnimations();
    AddImage(kBoxRoom + "girl_bad");
    mTimer = 0;
  } else if (Is(state, "scared")) {
    ClearAnimations();
    AddImage(kBoxRoom + "girl_scared");
    StartDelayedTask("run", kStartDelayMs, true);
  } else if (Is(state, "working")) {
    // The timer is shared with speaking, which may have been cut short, so the walk has to start
    // from zero. The scared picture stays.
    mTimer = 0;
  } else if (Is(state, "inactive")) {
    ClearAnimations();
    GetSprite()->SetVisible(false);
    SetObjectActive(false);
  }
}

void TAdvGirl::Update(int elapsed) {
  const TString state = GetState();
  if (Is(state, "speaking")) {
    if (mTimer > kSpeakMs) {
      mTimer = 0;
      SetState("idle");
    } else {
      mTimer += elapsed;
    }
  } else if (Is(state, "working")) {
    // Same clamp as the hamster's run, so the last step lands exactly kWalkDown below home before
    // she disappears.
    if (mTimer > kWalkMs) {
      mTimer = kWalkMs;
      return;
    }
    const float t = static_cast<float>(mTimer) / kWalkMs;
    const TVec2 home = GetHomePosition();
    SetPosition(home.x, home.y + t * kWalkDown);
    if (mTimer == kWalkMs) SetState("inactive");
    mTimer += elapsed;
  }
}

void TAdvGirl::OnDelayedTask(TString name) {
  if (Is(name, "run")) SetState("working");
}

void TAdvGirl::Draw() {
  TAdvSprite::Draw();
  if (!Is(GetState(), "speaking") || !GetSprite()->IsVisible()) return;
  TPlatform* platform = GetPlatform();
  TStringTable* table = platform ? platform->GetStringTable() : nullptr;
  // Without a string table the key itself is shown as the text.
  const TString text = table ? table->GetString("puzzle_17_dont_toutch") : TString("puzzle_17_dont_toutch");
  if (TTextLayout* layout = TTextLayout::Create(text, 120, 65, 5, "fonts/komika.mvec", 16, TColor{0, 0, 0, 1})) {
    const TVec2 at = GetPosition();
    // The offset follows the girl: standing at (400, 300), she gets her text at (301.5, 193.5).
    layout->Draw(TVec2(at.x - 98.5f, at.y - 106.5f), 50, 1.0f, 0, 1.0f, nullptr);
    // The layout is created anew on every draw while she speaks, so it has to be released here
    // each time.
    TTextLayout::Delete(layout);
  }
}
