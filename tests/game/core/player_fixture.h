// The game shell with the game's settings made and a first player, "Ann", as a fresh user folder
// has them once the player is named: the fixture of the progress and medal tests.
#pragma once

#include "game/core/settings.h"
#include "tests/game/core/game_fixture.h"

namespace shelltest {

class PlayerTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    mSettings = TSettings::Create();
    mSettings->ApplyPreferences();
    mSettings->CreateNewUser("Ann");
  }
  void TearDown() override {
    TSettings::Destroy();
    GameTest::TearDown();
  }

  TSettings* mSettings = nullptr;
};

}  // namespace shelltest
