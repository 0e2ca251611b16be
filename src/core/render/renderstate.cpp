#include "core/render/renderstate.h"

#include "core/render/texture.h"

namespace {

TRenderLibState gState;

}  // namespace

TRenderLibState::TRenderLibState() = default;
TRenderLibState::~TRenderLibState() = default;

TRenderLibState& RenderState() { return gState; }
