// Prints the developer code that turns the game's cheat mode on for this computer ("--cheat=CODE"):
// the computer's identifier enciphered with the game's data key. Prints nothing when the computer
// has no network adapter to take a lasting identifier from.
#include <cstdio>

#include "core/platform/computerid.h"
#include "core/platform/config.h"
#include "core/platform/datacipher.h"
#include "game/shell/gamemain.h"

int main() {
  const TString id = GetComputerId();
  if (GetComputerId() != id) return 0;  // a fresh identifier on every call: no adapter
  SetGameGlobals();
  TDataCipher cipher(GetConfig("encryptionkey"));
  std::printf("%s\n", cipher.EncryptString(id).CStr());
  return 0;
}
