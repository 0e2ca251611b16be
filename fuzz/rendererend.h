// A fuzz target that draws makes the renderer in the process's engine context, where it would
// stay to the process's end. Made once, before the first draw, this ends the renderer first, as
// a program's shut-down does: a static made later goes sooner, so the renderer goes while the
// context and any display device the target made before it still live.
#pragma once

#include "core/render/renderer.h"

struct TRendererEnd {
  TRendererEnd() = default;
  ~TRendererEnd() { TRenderer::Destroy(); }
  TRendererEnd(const TRendererEnd&) = delete;
  TRendererEnd& operator=(const TRendererEnd&) = delete;
};
