/*
 * Sets the display mode, presents plain frames and lets a key simulate a lost device. The key
 * handler sets a config value and gLossAsked; PresentRootFrame later logs the recovery once and
 * clears the flag.
 */
#include "game/shell/gamedisplay.h"

#include <cstdlib>

#include "core/platform/config.h"
#include "core/platform/event.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/render/renderer.h"

namespace {

constexpr int kKeyL = 'L';
bool gLossAsked = false;  // a simulated loss was asked for and no frame was presented since

// "FF8000" gives red 1.0, green 128/255 (about 0.5) and blue 0, with alpha 1. A length other than
// six, or text that strtoul does not read to its end, gives 0 in all four parts.
TColor RootColour() {
  TString text = GetConfig("rootcolor");
  if (text.Length() != 6) return TColor(0, 0, 0, 0);
  char* end = nullptr;
  unsigned long rgb = std::strtoul(text.CStr(), &end, 16);
  if (!end || *end) return TColor(0, 0, 0, 0);
  return TColor(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f);
}

}  // namespace

void SetUpGameDisplay(TPlatform* platform) {
  platform->SetDisplayMode(kScreenWidth, kScreenHeight, GetGlobalBool("fullscreen"));
}

bool PresentRootFrame() {
  TRenderer* renderer = TRenderer::Instance();
  if (!renderer->BeginDraw(false)) return false;
  TRect viewport;
  renderer->GetViewport(viewport);
  renderer->FillRect(TRect(0, 0, viewport.Width(), viewport.Height()), RootColour(), nullptr);
  renderer->EndDraw(true);
  // Both config values must read "0" after a presented frame; until then the request stays
  // pending.
  if (gLossAsked && GetConfig("dxbroken") == "0" && GetConfig("simulatedeviceloss") == "0") {
    gLossAsked = false;
    Log("Frame presented after the simulated device loss");
  }
  return true;
}

bool HandleDisplayDebugKey(const TEvent& event) {
  if (event.type != kEventKeyDown || event.code != kKeyL) return false;
  // Both modifiers must be down: Ctrl alone leaves one bit of the mask unset and fails the
  // comparison.
  if ((event.flags & (kEventFlagCtrl | kEventFlagShift)) != (kEventFlagCtrl | kEventFlagShift)) return false;
  SetConfig("simulatedeviceloss", "1");
  gLossAsked = true;
  return true;
}
