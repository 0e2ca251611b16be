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

// The network interfaces GetComputerId looks at: the system's, unless a test fills the seam adapters.
using TAdapterLister = std::vector<TAdapterEntry> (*)();

// The 8-byte address field that stands in for a hardware address on a computer with no network
// adapter but loopback: the FNV-1a hash (64 bits, most significant byte first) of "computer-id:"
// followed by the machine identifier (/etc/machine-id's text, blanks around it dropped), so the
// identifier itself never leaves the computer. False for an empty identifier.
bool AddressFromMachineId(const std::string& machineId, uint8_t address[8]);

// 16 letters from the first network adapter's hardware address; without one, from the machine
// identifier (/etc/machine-id, else /var/lib/dbus/machine-id), the same on every run; without
// either, from a fresh GUID (so then it changes on every run).
TString GetComputerId();
