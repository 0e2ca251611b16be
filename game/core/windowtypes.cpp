/*
 * Supplies the core's window-type table, built once on first call.
 */
#include "game/core/windowtypes.h"

#include "game/core/relay.h"

const TGameWindowTypes& CoreWindowTypes() {
  static const TGameWindowTypes kTypes = {
      {"LoadToModal", &LoadToModal::Create},
  };
  return kTypes;
}
