// A window whose children are sorted into layers, one shown at a time.
#pragma once

#include <vector>

#include "core/ui/window.h"

class TLayeredWindow : public TWindow {
 public:
  explicit TLayeredWindow(int layerCount);

  static TWindowClassId ClassId();
  TString GetClassName() const override { return "TLayeredWindow"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TWindow::IsKindOf(id); }
  bool AddChild(TWindow* child, bool notify) override;
  void RemoveChild(TWindow* child) override;

  // -1 shows layer 0 and lists later children in every layer. A number outside -1 .. count-1 is
  // refused with a log line.
  void SelectLayer(int layer);
  int GetCurrentLayer() const { return mCurrentLayer; }
  int GetLayerCount() const { return mLayerCount; }
  const std::vector<TWindow*>& GetLayer(int layer) const { return mLayers[static_cast<size_t>(layer)]; }

 private:
  int mCurrentLayer = 0;
  int mLayerCount;
  std::vector<std::vector<TWindow*>> mLayers;
};
