/*
 * Hands out one static version block filled from build-time macros.
 */
#include "core/platform/versionblock.h"

#include "versionblock_values.h"

const TVersionBlock& GetProgramVersionBlock() {
  static const TVersionBlock block{LF_PRODUCT_NAME, LF_INTERNAL_NAME, {LF_FILE_VERSION}};
  return block;
}
