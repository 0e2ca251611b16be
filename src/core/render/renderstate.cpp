#include "core/render/renderstate.h"

#include "core/platform/enginecontext.h"
#include "core/render/texture.h"

// Made after the platform's parts, so that it goes first: its links and hit target end into the
// platform.
TRenderLibState::TRenderLibState() { RequirePlatformParts(); }
TRenderLibState::~TRenderLibState() = default;

TRenderLibState& RenderState() { return Context().Part<TRenderLibState>(); }
