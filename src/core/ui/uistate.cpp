/*
 * Makes the ui state and fetches it from the engine context.
 */
#include "core/ui/uistate.h"

#include "core/platform/enginecontext.h"

TUiState::TUiState() { RequirePlatformParts(); }

TUiState& UiState() { return Context().Part<TUiState>(); }
