#pragma once

#include "core/platform/tstring.h"

#include <cstdint>
#include <string>
#include <vector>

// One network interface as the computer identifier sees it.
struct TAdapterEntry {
  std::string name;
  bool loopback = false;
  std::vector<uint8_t> address;
};

// Picks the hardware address of the first interface in name order that is not
// loopback and whose address is not all zero. Fills 8 bytes (zero-padded);
// false when there is none.
bool SelectAdapterAddress(const std::vector<TAdapterEntry>& adapters, uint8_t address[8]);

// The 16-letter identifier of an 8-byte adapter address field, NUL-terminated.
void ComputerIdFromAddress(const uint8_t address[8], char id[17]);

// The network interfaces GetComputerId looks at: the system's, unless a test installs its own.
// Null restores the system's. Returns the previous lister.
using TAdapterLister = std::vector<TAdapterEntry> (*)();
TAdapterLister SetAdapterLister(TAdapterLister lister);

// 16 letters from the first network adapter's hardware address; without one,
// from a fresh GUID (so then it changes on every run).
TString GetComputerId();
