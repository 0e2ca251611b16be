#include "core/platform/runner.h"
#include "game/shell/gamemain.h"

int main(int argc, char** argv) {
  SetGameGlobals();
  TString commandLine = JoinArguments(argc, argv);
  return RunApplication(commandLine.CStr(), &GameMain, false);
}
