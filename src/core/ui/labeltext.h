// Reading and writing the text of a text window (a button's "label", the script's GetLabel and
// SetLabel) without knowing the text class: the text window registers its accessors.
#pragma once

#include "core/platform/tstring.h"

class TWindow;

struct TLabelTextAccess {
  // Each answers false when the window is not a text window.
  bool (*get)(TWindow* window, TString& text) = nullptr;
  bool (*set)(TWindow* window, const TString& text) = nullptr;
};

void SetLabelTextAccess(const TLabelTextAccess& access);
bool GetLabelText(TWindow* window, TString& text);
bool SetLabelText(TWindow* window, const TString& text);
