#include "game/scenes/sceneui.h"

#include "core/particles/fxsprite.h"
#include "core/script/script.h"
#include "core/ui/modalwindow.h"

void ShowWindow(TWindow* window, bool shown) {
  if (window) window->SetFlags(shown ? window->GetFlags() | kWindowShown : window->GetFlags() & ~uint32_t(kWindowShown));
}

bool IsWindowShown(const TWindow* window) { return window && (window->GetFlags() & kWindowShown); }

bool IsShownUpToModal(TWindow* window) {
  for (TWindow* w = window; w && !w->IsKindOf(TModalWindow::ClassId()); w = w->GetParent())
    if (!IsWindowShown(w)) return false;
  return true;
}

TScript* FxScript(const std::shared_ptr<TFxSprite>& sprite) { return sprite ? sprite->GetSystem().GetScript() : nullptr; }

void RunInFxScript(const std::shared_ptr<TFxSprite>& sprite, const char* text) {
  if (TScript* script = FxScript(sprite)) script->DoLuaString(text);
}
