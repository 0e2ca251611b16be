/*
 * Selects the environment the display code talks to and positions the window through it.
 * PlaceWindow reads the window and monitor rectangles, lets FitRectOnArea compute the position,
 * and moves the window only if its top-left corner changes.
 */
#include "core/render/displayenv.h"

#include "core/render/renderstate.h"

TDisplayEnvironment* GetDisplayEnvironment() {
  return RenderState().environment ? RenderState().environment : PlatformDisplayEnvironment();
}

void SetDisplayEnvironment(TDisplayEnvironment* environment) { RenderState().environment = environment; }

TRect FitRectOnArea(const TRect& rect, const TRect& area, int flags) {
  int w = rect.Width(), h = rect.Height();
  if (area.Width() < w || area.Height() < h) return rect;
  int left, top;
  if (flags & kPlaceCentre) {
    // The size check above keeps the difference from being negative; an odd one rounds down, so
    // width 801 on 1920 starts at 559.
    left = area.left + static_cast<int>(static_cast<unsigned>(area.Width() - w) / 2);
    top = area.top + static_cast<int>(static_cast<unsigned>(area.Height() - h) / 2);
  } else {
    left = std::max(area.left, std::min(rect.left, area.right - w));
    top = std::max(area.top, std::min(rect.top, area.bottom - h));
  }
  return TRect(left, top, left + w, top + h);
}

void PlaceWindow(TDisplayEnvironment& environment, int flags) {
  TRect rect, area;
  if (!environment.GetWindowRect(rect) ||
      !environment.GetMonitorArea(rect, (flags & kPlaceWorkArea) != 0, area))
    return;
  TRect placed = FitRectOnArea(rect, area, flags);
  if (placed.left != rect.left || placed.top != rect.top) environment.MoveWindow(placed.left, placed.top);
}
