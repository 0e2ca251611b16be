// The program's version block: product name, internal name and file version, fixed at build time.
#pragma once

#include <cstdint>

struct TVersionBlock {
  const char* productName = nullptr;   // null when missing
  const char* internalName = nullptr;  // null when missing
  uint16_t fileVersion[4] = {0, 0, 0, 0};
};

// The block built into the program.
const TVersionBlock& GetProgramVersionBlock();
