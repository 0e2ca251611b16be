// The ui library's run state, its part of the engine context (enginecontext.h): the window manager
// (registered while it lives), the way to label texts, the hot-key swallow flag and the windows'
// serial counter. Only ui/*.cpp include this header.
#pragma once

#include "core/ui/labeltext.h"

class TWindowManager;

struct TUiState {
  TUiState();

  TWindowManager* windowManager = nullptr;
  TLabelTextAccess labelText;
  bool hotKeySwallow = false;  // the character event of a hot key's press is swallowed
  int nextSerial = 0;          // the serial of the next window made
};

TUiState& UiState();
