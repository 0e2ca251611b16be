/*
 * Keeps per-layer lists beside the normal child list and switches layers through the children's
 * shown flag. AddChild files a child under the layer selected at that moment, so a builder selects
 * a layer first and then adds its children. RemoveChild takes the child out of each list, since it
 * may be in several.
 */
#include "core/ui/layeredwindow.h"

#include <algorithm>

#include "core/platform/log.h"
#include "core/ui/windowmanager.h"

TWindowClassId TLayeredWindow::ClassId() {
  return reinterpret_cast<TWindowClassId>(&TLayeredWindow::ClassId);
}

// At least one layer exists, so layer 0 can be indexed even for a count of 0.
TLayeredWindow::TLayeredWindow(int layerCount)
    : mLayerCount(std::max(layerCount, 1)), mLayers(static_cast<size_t>(std::max(layerCount, 1))) {}

bool TLayeredWindow::AddChild(TWindow* child, bool notify) {
  if (!TWindow::AddChild(child, notify)) return false;
  if (mCurrentLayer == -1) {
    for (auto& layer : mLayers) layer.push_back(child);
  } else {
    mLayers[static_cast<size_t>(mCurrentLayer)].push_back(child);
  }
  return true;
}

void TLayeredWindow::RemoveChild(TWindow* child) {
  TWindow::RemoveChild(child);
  for (auto& layer : mLayers) {
    auto it = std::find(layer.begin(), layer.end(), child);
    if (it != layer.end()) layer.erase(it);
  }
}

void TLayeredWindow::SelectLayer(int layer) {
  if (layer == mCurrentLayer) return;
  if (layer < -1 || layer >= mLayerCount) {
    Log("SelectLayer: layer %d of window '%s' is outside -1 .. %d", layer, GetName().CStr(), mLayerCount - 1);
    return;
  }
  mCurrentLayer = layer;
  // Hide all children first, then show the chosen list; the other order would hide a child shared
  // by both layers.
  TWindowClearFlags hide(~static_cast<uint32_t>(kWindowShown), false);
  VisitChildren(hide, false);
  for (TWindow* window : mLayers[static_cast<size_t>(layer == -1 ? 0 : layer)])
    window->SetFlags(window->GetFlags() | kWindowShown);
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}
