/*
 * Derives a 16-letter computer identifier from eight bytes. GetComputerId takes them from a
 * network adapter, else from a hash of the machine identifier, else from a new GUID, trying each
 * source only when the one before gave nothing. ComputerIdFromAddress then spells the bytes as
 * letters in the same way for all three.
 */
#include "core/platform/computerid.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/platform/guid.h"
#include "core/platform/testseams.h"

namespace {

std::vector<TAdapterEntry> ListAdapters() {
  std::vector<TAdapterEntry> adapters;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return adapters;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // An interface is listed once per address family, and only its AF_PACKET entry carries the
    // hardware address; ifa_addr may be null.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET || entry->ifa_name == nullptr)
      continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    TAdapterEntry adapter;
    adapter.name = entry->ifa_name;
    adapter.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    // sll_halen may name more bytes than sll_addr holds, so the copy is cut to the field.
    size_t length = std::min<size_t>(link->sll_halen, sizeof(link->sll_addr));
    adapter.address.assign(link->sll_addr, link->sll_addr + length);
    adapters.push_back(std::move(adapter));
  }
  freeifaddrs(list);
  return adapters;
}

}  // namespace

bool SelectAdapterAddress(const std::vector<TAdapterEntry>& adapters, uint8_t address[8]) {
  const TAdapterEntry* best = nullptr;
  for (const TAdapterEntry& adapter : adapters) {
    if (adapter.loopback) continue;
    // all_of is true for an empty range, so an adapter without an address is skipped as well.
    if (std::all_of(adapter.address.begin(), adapter.address.end(), [](uint8_t b) { return b == 0; }))
      continue;
    // Choosing by name makes the result independent of the listing order. The order is by
    // character, so "eth10" comes before "eth2".
    if (best == nullptr || adapter.name < best->name) best = &adapter;
  }
  if (best == nullptr) return false;
  std::memset(address, 0, 8);
  std::memcpy(address, best->address.data(), std::min<size_t>(best->address.size(), 8));
  return true;
}

void ComputerIdFromAddress(const uint8_t address[8], char id[17]) {
  uint8_t b[8];
  std::memcpy(b, address, 8);
  // The last two input bytes are replaced by copies of bytes 3 and 4, so they never influence the
  // identifier.
  b[6] = b[3];
  b[7] = b[4];
  for (int i = 0; i < 8; ++i) {
    // Each byte is XORed with its neighbour, the last with the first. The low five bits pick the
    // first letter, the top three the second, whose base moves up with i. With i = 0, a result of
    // 0x25 gives 0x45 and 0x43, "EC".
    unsigned a = static_cast<unsigned>(b[(i + 1) % 8] ^ b[i]);
    id[2 * i] = static_cast<char>(0x40 + (a & 0x1F));
    id[2 * i + 1] = static_cast<char>(0x42 + i + (a >> 5));
  }
  id[16] = '\0';
}

bool AddressFromMachineId(const std::string& machineId, uint8_t address[8]) {
  const size_t first = machineId.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return false;
  const size_t last = machineId.find_last_not_of(" \t\r\n");
  uint64_t hash = 0xcbf29ce484222325ull;
  auto mix = [&hash](char c) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001b3ull;
  };
  for (char c : std::string("computer-id:")) mix(c);
  for (size_t i = first; i <= last; ++i) mix(machineId[i]);
  for (int i = 0; i < 8; ++i) address[i] = static_cast<uint8_t>(hash >> (56 - 8 * i));
  return true;
}

namespace {

bool MachineIdAddress(uint8_t address[8]) {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream file(path);
    if (!file) continue;
    std::ostringstream text;
    text << file.rdbuf();
    // A blank file counts as no identifier, and the next path is tried.
    if (AddressFromMachineId(text.str(), address)) return true;
  }
  return false;
}

}  // namespace

TString GetComputerId() {
  uint8_t address[8] = {};
  if (!SelectAdapterAddress((TestSeams().adapters ? TestSeams().adapters.Get() : &ListAdapters)(), address) &&
      !MachineIdAddress(address)) {
    uint8_t guid[16];
    CreateGuid(guid);
    std::memcpy(address, guid, 8);
  }
  char id[17];
  ComputerIdFromAddress(address, id);
  return TString(id);
}
