/*
 * Reads the root colour from the settings and follows a simulated device loss: the key press sets
 * a setting to "1", and later idle passes wait for it to read "0".
 */
#include "game/app/gamedisplay.h"

#include <cstdlib>

#include "core/platform/config.h"
#include "core/platform/event.h"
#include "core/platform/log.h"
#include "core/render/dxdisplayhandler.h"
#include "core/ui/windowmanager.h"

namespace {

constexpr int kKeyL = 'L';

}  // namespace

TColor GameRootColour() {
  TString text = GetConfig("rootcolor");
  if (text.Length() != 6) return TColor(0, 0, 0, 1);
  char* end = nullptr;
  unsigned long rgb = std::strtoul(text.CStr(), &end, 16);
  // Parsing stops at the first character that is not hexadecimal: "12G456" leaves end on the G and
  // gives black.
  if (!end || *end) return TColor(0, 0, 0, 1);
  return TColor(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f);
}

bool TDisplayDebugKey::Handle(const TEvent& event) {
  if (event.type != kEventKeyDown || event.code != kKeyL) return false;
  if ((event.flags & (kEventFlagCtrl | kEventFlagShift)) != (kEventFlagCtrl | kEventFlagShift)) return false;
  SetConfig("simulatedeviceloss", "1");
  mLossAsked = true;
  return true;
}

void TDisplayDebugKey::AfterIdlePass() {
  if (!mLossAsked) return;
  if (GetDisplayStatus() == TDisplayStatus::kWorking && GetConfig("simulatedeviceloss") == "0") {
    mLossAsked = false;
    Log("Frame presented after the simulated device loss");
  }
  // Also reached on the pass that ends the wait, so one last redraw is asked for.
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}
