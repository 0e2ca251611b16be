// The viewport, its stack and the clip rectangle.
#include "core/render/dxdisplayhandler.h"

#include <algorithm>

#include "core/platform/log.h"
#include "core/render/displayhandlerparts.h"

// ---- Viewport and clip ------------------------------------------------------------------------

TDevResult ApplyViewportRect(const TRect& rect, TDisplayDevice* device, const TRect& bounds) {
  // Forces the rectangle inside bounds. A right edge left of the left edge gives width 0. A
  // rectangle wholly past the right side keeps one column: 700 to 750 in a width of 640 becomes
  // 639 to 640.
  int l = std::max(0, rect.left), t = std::max(0, rect.top);
  int r = std::max(rect.right, l), b = std::max(rect.bottom, t);
  int w = bounds.Width(), h = bounds.Height();
  if (l >= w) l = w - 1;
  if (t >= h) t = h - 1;
  if (r > w) r = w;
  if (b > h) b = h;
  TDevViewport viewport;
  viewport.x = l;
  viewport.y = t;
  viewport.width = r - l;
  viewport.height = b - t;
  float s = 1.0f;
  TDisplayHandler* handler = TDisplayHandler::Instance();
  if (handler && handler->ViewScale(s)) {
    // A hosted window shows the picture scaled: the viewport is in window pixels.
    auto scaled = [s](float v) { return static_cast<int>(v * s + 0.5f); };
    viewport.x = scaled(static_cast<float>(viewport.x));
    viewport.y = scaled(static_cast<float>(viewport.y));
    viewport.width = scaled(static_cast<float>(viewport.width));
    viewport.height = scaled(static_cast<float>(viewport.height));
    // Position and size are rounded separately and can overshoot together. With a screen 102 wide
    // and scale 0.5, 1 to 102 gives x 1 and width 51, ending at 52 where the picture ends at 51,
    // so the width is cut to 50. The test for zero protects the divisions.
    if (s != 0) {
      int sw = 0, sh = 0;
      bool full = false;
      handler->GetScreenSize(sw, sh, full);
      if (static_cast<float>(sw) < static_cast<float>(viewport.x + viewport.width) / s)
        viewport.width = scaled(static_cast<float>(sw)) - viewport.x;
      if (static_cast<float>(sh) < static_cast<float>(viewport.y + viewport.height) / s)
        viewport.height = scaled(static_cast<float>(sh)) - viewport.y;
    }
  }
  return device->SetViewport(viewport);
}

// Gives the rectangle as it was set, without the clip applied.
void TDisplayHandler::GetViewport(int& left, int& top, int& right, int& bottom) const {
  left = mData.viewport.left;
  top = mData.viewport.top;
  right = mData.viewport.right;
  bottom = mData.viewport.bottom;
}

bool TDisplayHandler::ApplyViewport() {
  if (!mData.device) return false;
  // The clip narrows only what the device gets; mData.viewport stays whole, so a wider clip later
  // brings the hidden part back.
  TDevResult r =
      ApplyViewportRect(Intersect(mData.viewport, mData.clip), mData.device, mData.screen);
  if (DevFailed(r)) DX_ERROR(r);
  return DevSucceeded(r);
}

void TDisplayHandler::SetViewport(int left, int top, int right, int bottom) {
  if (!mData.device) return;
  mData.projectionDirty = true;
  TRect old = mData.viewport;
  mData.viewport = TRect(left, top, right, bottom);
  if (!ApplyViewport()) {
    Log("Bad viewport: %d, %d, %d, %d", left, top, right, bottom);
    mData.viewport = old;
  }
}

// Saves the old rectangle even if the new one is refused or there is no device, so each push needs
// exactly one PopViewport.
void TDisplayHandler::PushViewport(int left, int top, int right, int bottom) {
  mData.viewportStack.push_back(mData.viewport);
  SetViewport(left, top, right, bottom);
}

TDevResult TDisplayHandler::PopViewport() {
  if (mData.viewportStack.empty()) return DDERR_GENERIC;
  mData.viewport = mData.viewportStack.back();
  // Popped before the device check, which keeps the stack balanced when the device is gone.
  mData.viewportStack.pop_back();
  mData.projectionDirty = true;
  if (!mData.device) return DDERR_INVALIDOBJECT;
  return ApplyViewportRect(Intersect(mData.viewport, mData.clip), mData.device, mData.screen);
}

void TDisplayHandler::SetClipRect(const TRect& rect) {
  mData.clip = rect;
  mData.projectionDirty = true;
  ApplyViewport();
}
