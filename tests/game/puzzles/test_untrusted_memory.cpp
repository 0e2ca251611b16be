// ctest-labels: pixel untrusted memory
// The memory games read their card and pair counts from the level's script: numbers that are no
// count (NaN, infinities, far past any table) stay within the counts' bounds.
#include <string>

#include "tests/game/puzzles/memory_fixture.h"

namespace {

using memtest::MemoryTest;

class UntrustedMemory : public MemoryTest {};

TEST_F(UntrustedMemory, ScriptCountsThatAreNoCountStayInTheirBounds) {
  const struct {
    const char* value;
    int cards;
    int pairs;
  } cases[] = {{"0/0", 0, 0}, {"1/0", 0, 0}, {"-1/0", 0, 0}, {"1e300", 1024, 512}, {"-1e300", 0, 0}, {"7.9", 7, 7}};
  for (const auto& c : cases) {
    Run(std::string("PairsToWin = ") + c.value + " totalCardNumber = " + c.value + " winningCardId = nil");
    OpenPuzzle("TMemGame_2 { name = 'puzzle', w = 1024, h = 640, Window { name = 'topCard', x = 0, y = 0, w = 0, h = 0 } }");
    PassIntro();
    auto* game = dynamic_cast<TMemGame*>(Puzzle());
    ASSERT_NE(game, nullptr) << c.value;
    EXPECT_EQ(game->GetTotalCards(), c.cards) << c.value;
    EXPECT_EQ(game->GetPairsToWin(), c.pairs) << c.value;
    ClosePuzzle();
  }
}

}  // namespace
