// Prints the developer code that turns the game's cheat mode on for this computer ("--cheat=CODE").
// Prints nothing when the computer has no network adapter to take a lasting identifier from.
#include <cstdio>

#include "game/shell/gamemain.h"

int main() {
  const TString code = DeveloperCode();
  if (code.Length() > 0) std::printf("%s\n", code.CStr());
  return 0;
}
