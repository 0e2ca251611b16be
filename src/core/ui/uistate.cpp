#include "core/ui/uistate.h"

namespace {

TUiState gState;

}  // namespace

TUiState& UiState() { return gState; }
