/*
 * Forwards label reads and writes to the registered accessors; a null window or an accessor that
 * was not registered answers false.
 */
#include "core/ui/labeltext.h"

#include "core/ui/uistate.h"

void SetLabelTextAccess(const TLabelTextAccess& access) { UiState().labelText = access; }

bool GetLabelText(TWindow* window, TString& text) {
  const TLabelTextAccess& access = UiState().labelText;
  return window && access.get && access.get(window, text);
}

bool SetLabelText(TWindow* window, const TString& text) {
  return window && UiState().labelText.set && UiState().labelText.set(window, text);
}
