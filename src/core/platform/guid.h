#pragma once

#include <cstdint>

// Fills 16 bytes with a random (version 4) GUID in its in-memory layout.
void CreateGuid(uint8_t guid[16]);
