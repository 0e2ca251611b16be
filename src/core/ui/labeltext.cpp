#include "core/ui/labeltext.h"

namespace {
TLabelTextAccess gAccess;
}  // namespace

void SetLabelTextAccess(const TLabelTextAccess& access) { gAccess = access; }

bool GetLabelText(TWindow* window, TString& text) { return window && gAccess.get && gAccess.get(window, text); }

bool SetLabelText(TWindow* window, const TString& text) {
  return window && gAccess.set && gAccess.set(window, text);
}
