/*
 * Turns mouse events into button states and presses, and shows each state by selecting one of up
 * to four picture layers. The mouse handlers set state 0 (idle), 1 (held) or 2 (hovered); SetState
 * stores it and OnStateChange picks the layer and the sound. A release in state 1 goes through
 * Press to SendPress, which runs the action and deals with the press message. The toggle bit lives
 * in mOptions, apart from the state in mButtonFlags, so code that flips it sets the same state
 * again to refresh the picture.
 */
#include "core/ui/button.h"

#include "core/audio/sound.h"
#include "core/platform/config.h"
#include "core/render/texture.h"
#include "core/script/windowstyle.h"
#include "core/ui/image.h"
#include "core/ui/labeltext.h"
#include "core/ui/message.h"
#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"
#include "core/ui/windowscript.h"

namespace {

// The value of a 3-bit field as a signed number.
int Signed3(uint32_t bits) {
  // Two's complement in three bits: 3 stays 3, 4 becomes -4 and 7 becomes -1.
  bits &= 7;
  return bits >= 4 ? static_cast<int>(bits) - 8 : static_cast<int>(bits);
}

int ButtonNameUpvalue(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  return 1;
}

}  // namespace

TButton::LuaAction::~LuaAction() { delete mFunction; }

void TButton::LuaAction::Run(TButton* button) {
  auto* message = new TMessage(kCommandOnly, TString("LuaAction:") + button->GetName(), nullptr);
  TWindowManager* manager = GetWindowManager();
  TWindowScript* script = manager ? manager->GetScript() : nullptr;
  if (!script || !mFunction) {
    delete message;
    return;
  }
  // GetButtonName answers the name held as an upvalue: the name never becomes script text.
  lua_State* L = script->GetState();
  // The closure takes the name off the stack and lua_settable takes the key and the closure, so
  // the stack is level again before the function is pushed. Each run overwrites the global, which
  // therefore answers for the button run last.
  lua_pushstring(L, "GetButtonName");
  LuaPushString(L, button->GetName());
  lua_pushcclosure(L, &ButtonNameUpvalue, 1);
  lua_settable(L, LUA_GLOBALSINDEX);
  mFunction->Push();
  manager->SendToScript(message, new TLuaFunction(L));
}

TButton::TButton() : TLayeredWindow(4) { SelectLayer(0); }

TButton::~TButton() {
  // Comes first so that, in a state other than 0, the manager drops the pointer that AddMouseOver
  // gave it before the button is gone.
  OnMouseLeave();
  mMask.clear();
  mAction.reset();
  for (auto& sound : mSounds) sound.reset();
}

int TButton::GetState() const { return Signed3(mButtonFlags >> 4); }

void TButton::SetState(int state) {
  int old = GetState();
  // The state fills bits 4 to 6 (state 2 is 0x20) and the other flags stay. OnStateChange runs
  // even when the state is the same, which Toggle and SetToggleState rely on.
  mButtonFlags = (mButtonFlags & ~0x70u) | ((static_cast<uint32_t>(state) & 7) << 4);
  OnStateChange(GetState(), Signed3(static_cast<uint32_t>(old)));
}

void TButton::OnStateChange(int newState, int oldState) {
  // State 1 is silent here because Press plays slot 1 on release. Setting the same state again is
  // silent too.
  if (newState != oldState && newState != 1 && oldState != 3 && newState >= 0 && newState < 3 &&
      mSounds[newState] && HasFlag(kWindowShown))
    mSounds[newState]->Play(false);
  int on = IsToggleOn() ? 1 : 0;
  int type = GetType();
  if (type == kPush) {
    if (newState >= 0 && newState <= 2) SelectLayer(newState);
  } else if (type == kToggle || type == kRadio) {
    // Layers 0 and 1 are the off and on pictures, 2 and 3 their hovered forms. A held button
    // previews the other side: one that is on shows layer 0.
    if (newState == 0)
      SelectLayer(on);
    else if (newState == 1)
      SelectLayer(on ? 0 : 1);
    else if (newState == 2)
      SelectLayer(on ? 3 : 2);
  }
}

bool TButton::OnNewParent() {
  SetState(0);
  return true;
}

void TButton::PostCreate(TWindowStyle& style) {
  TWindow::PostCreate(style);
  SetState(0);
}

void TButton::Init(TWindowStyle& style) {
  TWindow::Init(style);
  TString sound = style.GetString("sound", "");
  TString rollover = style.GetString("rolloversound", "");
  TString mask = style.GetString("mask", "");
  // Set before "on" is read, since SetToggleState clears the rest of the group only for a radio
  // button.
  SetType(style.GetInt("type", 0, 0, 15));
  float scale = static_cast<float>(style.GetNumber("scale", 1.0));
  uint8_t options = 0;
  if (style.GetBool("sendToParent", false)) options |= kSendToParent;
  if (style.GetBool("beginGroup", false)) AddClassFlags(kWindowBeginGroup);
  if (style.GetBool("close", false)) options |= kClose;
  if (style.GetBool("default", false)) options |= kDefault;
  if (style.GetBool("cancel", false)) options |= kCancel;
  if (style.GetBool("on", false)) SetToggleState(true);
  // Replaces every option except the toggle bit, which "on" may just have set.
  mOptions = options | (mOptions & kToggleOn);
  if (sound.Length() != 0) mSounds[1] = TSound::Get(sound, true, 0);
  if (rollover.Length() != 0) mSounds[2] = TSound::Get(rollover, true, 0);
  if (mask.Length() != 0) SetHitMask(TTexture::Get(mask, 0));

  if (TLuaTable* graphics = style.GetTable("graphics")) {
    int n = GetType() == kPush ? 3 : 4;
    int flip = (style.GetBool("hflip", false) ? 1 : 0) | (style.GetBool("vflip", false) ? 2 : 0);
    bool rotate = style.GetBool("rotate", false);
    TImage* image = nullptr;
    for (int i = 0; i < n; ++i) {
      TString name = graphics->GetStringAt(i + 1, "");
      // The image pointer outlives the pass: an empty name hands the previous image to this layer
      // too, so a push button naming only its first picture uses it for all three.
      if (name.Length() != 0) {
        image = new TImage(true);
        image->SetFlipFlags(flip);
        image->SetRotate(rotate);
        image->SetTexture(TTexture::Get(name, 0), scale);
        image->SetName(TString::Format("image%d", i));
      }
      SelectLayer(i);
      if (image && !AddChild(image, true)) {
        delete image;
        image = nullptr;
      }
    }
    delete graphics;
    FitToChildren();
  }
  if (TLuaFunction* command = style.GetFunction("command")) SetAction(new LuaAction(command));
  SelectLayer(-1);
}

void TButton::SetAction(Action* action) { mAction.reset(action); }

void TButton::SetSound(int slot, std::shared_ptr<TSound> sound) {
  if (slot >= 1 && slot <= 2) mSounds[slot] = std::move(sound);
}

void TButton::SetHitMask(const uint32_t* pixels, int width, int height) {
  mMask.clear();
  mMaskWidth = mMaskHeight = 0;
  if (!pixels || width <= 0 || height <= 0) return;
  mMask.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
  mMaskWidth = width;
  mMaskHeight = height;
}

void TButton::SetHitMask(const std::shared_ptr<TTexture>& texture) {
  mMask.clear();
  mMaskWidth = mMaskHeight = 0;
  if (!texture) return;
  uint32_t* pixels = nullptr;
  int pitch = 0;
  // Without pixels the mask stays empty, and IsMissed then accepts the whole client rectangle.
  if (!texture->Lock(pixels, pitch)) return;
  int w = texture->GetWidth(), h = texture->GetHeight();
  std::vector<uint32_t> copy(static_cast<size_t>(w) * static_cast<size_t>(h));
  // The pitch counts pixels and may exceed the width; the copy packs the rows so that a mask pixel
  // is found at v * width + u.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) copy[static_cast<size_t>(y) * w + x] = pixels[static_cast<size_t>(y) * pitch + x];
  texture->Unlock();
  SetHitMask(copy.data(), w, h);
}

// Not a plain test: a miss also resets the button to state 0 through OnMouseLeave.
bool TButton::IsMissed(const TPoint& p) {
  bool missed;
  if (!RectContains(GetClientRect(), p)) {
    missed = true;
  } else if (mMask.empty() || mMaskWidth == 0 || mMaskHeight == 0) {
    missed = false;
  } else {
    // Button pixels per mask pixel: a button 200 wide over a mask 100 wide gives 2, and dividing
    // takes x = 150 to column 75. Both branches agree when the sizes are equal.
    float sx = static_cast<float>(Width()) / static_cast<float>(mMaskWidth);
    float sy = static_cast<float>(Height()) / static_cast<float>(mMaskHeight);
    int u, v;
    if (GetGlobalBool("fixbuttonmask")) {
      u = static_cast<int>(static_cast<float>(p.x) / sx);
      v = static_cast<int>(static_cast<float>(p.y) / sy);
    } else {
      u = static_cast<int>(static_cast<float>(p.x) * sx);
      v = static_cast<int>(static_cast<float>(p.y) * sy);
    }
    missed = true;
    if (u >= 0 && v >= 0 && u < mMaskWidth && v < mMaskHeight) {
      uint32_t pixel = mMask[static_cast<size_t>(v) * mMaskWidth + u];
      // One colour channel of 20 or more makes a hit; alpha is ignored, so 0xFF131313 (19 in each)
      // is a miss.
      missed = !(((pixel >> 16) & 0xFF) > 19 || ((pixel >> 8) & 0xFF) > 19 || (pixel & 0xFF) > 19);
    }
  }
  if (missed) OnMouseLeave();
  return missed;
}

bool TButton::OnMouseDown(const TPoint& p) {
  TWindowManager* manager = GetWindowManager();
  if (GetState() == 0 && manager) manager->AddMouseOver(this);
  SetState(1);
  // Tested after the state is set, so a press on a masked-out spot falls back to 0 and its release
  // does nothing.
  IsMissed(p);
  return true;
}

bool TButton::OnMouseMove(const TPoint& p) {
  if (IsMissed(p)) return false;
  if (GetState() == 0) {
    SetState(2);
    if (TWindowManager* manager = GetWindowManager()) manager->AddMouseOver(this);
  }
  return true;
}

bool TButton::OnMouseUp(const TPoint& p) {
  if (GetState() == 0 || IsMissed(p)) return true;
  // False means Press has already reset the button; going on would bring the hover back.
  if (GetState() == 1 && !Press()) return true;
  if (IsEnabled())
    SetState(2);
  else
    OnMouseLeave();
  return true;
}

bool TButton::OnMouseLeave() {
  if (GetState() != 0)
    if (TWindowManager* manager = GetWindowManager()) manager->RemoveMouseOver(this);
  SetState(0);
  return true;
}

bool TButton::Press() {
  OnStateChange(3, 1);
  if (mSounds[1] && IsEnabled()) mSounds[1]->Play(false);
  // True means the action took the button out of the window tree, so its toggle bit is left alone.
  if (SendPress()) {
    OnMouseLeave();
    return false;
  }
  if (GetType() == kRadio)
    SetToggleState(true);
  else if (GetType() == kToggle)
    Toggle();
  TWindowManager* manager = GetWindowManager();
  // The hover survives only while the button's own modal window is still the top one.
  if (manager && manager->GetTopModal() && manager->GetTopModal() == GetModalParent()) return true;
  OnMouseLeave();
  return false;
}

bool TButton::SendPress() {
  TWindowManager* manager = GetWindowManager();
  if ((mOptions & kClose) && manager) {
    if (TModalWindow* modal = GetModalParent()) {
      manager->PostMessage(new TMessage(kCloseWindow, modal->GetIdString(), nullptr));
      if (TWindowScript* script = manager->GetScript()) script->SetGlobalString("gReturnValue", GetName());
    }
  }
  TWindow* target = GetParent();
  if ((mOptions & kSendToParent) && manager)
    target = manager->GetTopModal() ? manager->GetTopModal()->GetParent() : nullptr;
  auto* message = new TMessage(kButtonPress, GetName(), target);
  if (!mAction) {
    if (manager)
      manager->PostMessage(message);
    else
      delete message;
    return false;
  }
  // The button must outlive its action: its parents and options are read afterwards.
  mAction->Run(this);
  TWindow* base = manager ? manager->GetBaseWindow() : nullptr;
  // Without a manager base is null, which w never is inside the loop, so the manager is there for
  // PostMessage.
  for (TWindow* w = GetParent(); w; w = w->GetParent()) {
    if (w == base) {
      manager->PostMessage(message);
      return false;
    }
  }
  if ((mOptions & kSendToParent) && manager)
    manager->PostMessage(message);
  else
    delete message;
  return true;
}

void TButton::Toggle() {
  mOptions ^= kToggleOn;
  SetState(GetState());
}

// Pass 0 finds the last group start up to and including mOn; pass 1 clears the buttons from there
// to the next start. With A and C starting groups in A B C D, turning B on clears A and stops at
// C.
bool TRadioButtonSpider::Visit(TWindow* window) {
  if (mPass == 0) {
    if (window->HasFlag(kWindowBeginGroup)) mGroupStart = window;
    return window != mOn;
  }
  if (!mInGroup) {
    if (window != mGroupStart) return true;
    mInGroup = true;
  } else if (window->HasFlag(kWindowBeginGroup)) {
    return false;
  }
  // Clears buttons of every type, not just radio ones. Passing false starts no further walk.
  if (window != mOn && window->IsKindOf(TButton::ClassId())) static_cast<TButton*>(window)->SetToggleState(false);
  return true;
}

void TButton::SetToggleState(bool on) {
  if (GetType() == kRadio && on && GetParent()) {
    TRadioButtonSpider spider(this);
    GetParent()->VisitChildren(spider, true);
    // With no group start found, no other button is cleared.
    if (spider.mGroupStart) {
      spider.mPass = 1;
      GetParent()->VisitChildren(spider, true);
    }
  }
  mOptions = on ? (mOptions | kToggleOn) : (mOptions & ~kToggleOn);
  SetState(GetState());
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

TString TButton::GetLabel() {
  TString text;
  // A button without a child named "label" gives an empty text, and SetLabel then does nothing.
  if (TWindow* label = FindChild("label", -1)) GetLabelText(label, text);
  return text;
}

void TButton::SetLabel(const TString& text) {
  if (TWindow* label = FindChild("label", -1)) SetLabelText(label, text);
}
