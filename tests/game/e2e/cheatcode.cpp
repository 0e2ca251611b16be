// Prints the developer code that turns the game's cheat mode on for this computer ("--cheat=CODE").
// Its identifier comes from the first network adapter's address, else from the machine identifier
// (/etc/machine-id), so a machine with loopback alone has one; it prints nothing when neither gives
// a lasting identifier.
#include <cstdio>

#include "game/core/gameglobals.h"

int main() {
  const TString code = DeveloperCode();
  if (code.Length() > 0) std::printf("%s\n", code.CStr());
  return 0;
}
