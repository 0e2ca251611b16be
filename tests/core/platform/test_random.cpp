// ctest-labels: unit random e2echecks
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/platform/computerid.h"
#include "core/platform/guid.h"
#include "core/platform/random.h"
#include "core/platform/testseams.h"

namespace {

// Holds TRandom, CreateGuid and the computer identifier to fixed numbers or to values worked out a
// second way. The generator tests compare outputs one by one, so a single draw too many or too few
// fails them. The seeding test works on state shared by the process, rand() and the start seed in
// the test seams, so each srand must come right before the code that draws from it. The identifier
// tests follow its path: adapters or a machine identifier give eight address bytes, these give 16
// letters, and GetComputerId joins the steps.
TEST(Random, SeedMatchesReferenceGenerator) {
  TRandom random;
  random.Seed(5489);
  EXPECT_EQ(random.Next(), 3499211612u);

  // The standard library's mt19937 is the same generator seeded the same way.
  for (uint32_t seed : {0u, 1u, 5489u, 0xFFFFFFFFu, 19650218u}) {
    TRandom ours;
    ours.Seed(seed);
    std::mt19937 reference(seed);
    // 2000 outputs pass through the generator's 624-word state more than three times, so its
    // regeneration is compared as well as its seeding.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(ours.Next(), reference()) << "seed " << seed << " output " << i;
  }

  TRandom tenThousand;
  tenThousand.Seed(5489);
  for (int i = 0; i < 9999; ++i) tenThousand.Next();
  EXPECT_EQ(tenThousand.Next(), 4123659995u);
}

TEST(Random, SeedArrayMatchesReferenceOutputs) {
  const uint32_t key[4] = {0x123, 0x234, 0x345, 0x456};
  TRandom random;
  random.SeedArray(key, 4);
  const uint32_t expected[] = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
  for (uint32_t value : expected) EXPECT_EQ(random.Next(), value);
}

TEST(Random, DefaultSeedIsFixedAndIsTheArraySeed) {
  // This one is left unseeded on purpose: its draws show what construction alone gives.
  TRandom a;
  TRandom b;
  const uint32_t words[4] = {0xD4C4CF4Bu, 0x3E2019A7u, 0xE6489797u, 0x5746FCB5u};
  b.SeedArray(words, 4);
  TRandom plain;
  plain.Seed(5489);
  bool differsFromPlain = false;
  for (int i = 0; i < 1000; ++i) {
    uint32_t value = a.Next();
    ASSERT_EQ(value, b.Next());
    // Single outputs may coincide, so one difference in the 1000 draws is enough.
    differsFromPlain |= value != plain.Next();
  }
  EXPECT_TRUE(differsFromPlain);
}

TEST(Random, NextDoubleUsesTwoOutputsWith53Bits) {
  TRandom random;
  random.Seed(42);
  std::mt19937 reference(42);
  for (int i = 0; i < 1000; ++i) {
    // The first output gives 27 bits and the second 26. The largest result is (2^53 - 1) / 2^53,
    // which stays below 1. Two statements fix which output is drawn first.
    uint32_t a = reference() >> 5;
    uint32_t b = reference() >> 6;
    double expected = (a * 67108864.0 + b) / 9007199254740992.0;
    double value = random.NextDouble();
    ASSERT_EQ(value, expected);
    ASSERT_GE(value, 0.0);
    ASSERT_LT(value, 1.0);
  }
}

TEST(Random, StartSeedChainIsInjectable) {
  EXPECT_EQ(GetStartSeed(0), 0u);
  // The product wraps at 2^32 before the remainder.
  EXPECT_EQ(GetStartSeed(1000000), static_cast<uint32_t>(1000000u * 8627u) % 104729u);
  // 8627000000 wraps to 37065408, whose remainder is 96071; without the wrap it would be 53354.
  EXPECT_EQ(GetStartSeed(1000000), 8627000000ull % 4294967296ull % 104729u);

  TTestSeamsScope seams;
  seams->startSeed = 777;
  EXPECT_EQ(GetStartSeed(123456), 777u);

  // The override hides the argument, so 123456 and 999 both seed rand() with 777 and the two
  // generators must agree.
  std::srand(GetStartSeed(123456));
  TRandom first;
  SeedFromCRandom(first);
  std::srand(GetStartSeed(999));
  TRandom second;
  SeedFromCRandom(second);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(first.Next(), second.Next());

  // The words are rand() * 8 * rand() + (rand() >> 3), three calls per word.
  std::srand(777);
  uint32_t words[4];
  for (uint32_t& word : words) {
    // Separate variables fix the order of the three calls, which one expression would leave open.
    // Unsigned arithmetic lets the product wrap.
    uint32_t a = static_cast<uint32_t>(std::rand());
    uint32_t b = static_cast<uint32_t>(std::rand());
    uint32_t c = static_cast<uint32_t>(std::rand());
    word = a * 8u * b + (c >> 3);
  }
  TRandom expected;
  expected.SeedArray(words, 4);
  // The loop above used up twelve rand() values, so the sequence has to start again.
  std::srand(777);
  TRandom seeded;
  SeedFromCRandom(seeded);
  EXPECT_EQ(seeded.Next(), expected.Next());

  seams->startSeed.reset();
  EXPECT_EQ(GetStartSeed(1), 8627u);
}

TEST(Guid, RandomVersion4Bytes) {
  uint8_t a[16];
  uint8_t b[16];
  CreateGuid(a);
  CreateGuid(b);
  EXPECT_NE(std::memcmp(a, b, 16), 0);
  for (const uint8_t* guid : {a, b}) {
    // The version 4 sits in byte 7, not 6, because the third field of a GUID is stored low byte
    // first.
    EXPECT_EQ(guid[7] & 0xF0, 0x40);
    EXPECT_EQ(guid[8] & 0xC0, 0x80);
  }
}

TEST(ComputerId, FromHardwareAddress) {
  struct Case {
    uint8_t address[8];
    const char* id;
  };
  // Pair i comes from byte i xor byte i + 1, with zero after the last. The low five bits are added
  // to 0x40, the high three to 0x42 + i. For pair 1, 0x11 ^ 0x22 = 0x33 gives 0x53 'S' and 0x42 +
  // 1 + 1 = 'D'.
  const Case cases[] = {
      {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0, 0}, "QBSDQDWHQFFJWKDK"},
      // Bytes 6 and 7 are replaced by bytes 3 and 4.
      {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0xAA, 0xBB}, "QBSDQDWHQFFJWKDK"},
      {{0, 0, 0, 0, 0, 0, 0, 0}, "@B@C@D@E@F@G@H@I"},
  };
  for (const Case& c : cases) {
    char id[17];
    ComputerIdFromAddress(c.address, id);
    EXPECT_STREQ(id, c.id);
  }
  // High bits of each xor go into the second letter of its pair.
  const uint8_t high[8] = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0};
  char id[17];
  ComputerIdFromAddress(high, id);
  for (int i = 0; i < 16; i += 2) {
    EXPECT_GE(id[i], 0x40);
    EXPECT_LE(id[i], 0x5F);
    EXPECT_GE(id[i + 1], 0x42);
    EXPECT_LE(id[i + 1], 0x50);
  }
  EXPECT_EQ(id[0], 0x40 + 0x1F);
  EXPECT_EQ(id[1], 0x42 + 0 + 7);
}

TEST(ComputerId, AdapterChoice) {
  std::vector<TAdapterEntry> adapters = {
      {"wlan0", false, {0x02, 0x03, 0x04, 0x05, 0x06, 0x07}},
      {"lo", true, {0x09, 0x09, 0x09, 0x09, 0x09, 0x09}},
      {"dummy", false, {0, 0, 0, 0, 0, 0}},
      {"eth0", false, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
  };
  // Left unset, so the comparison of all 8 bytes also proves that the two bytes after the hardware
  // address are written as zero.
  uint8_t address[8];
  ASSERT_TRUE(SelectAdapterAddress(adapters, address));
  const uint8_t expected[8] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0, 0};
  EXPECT_EQ(std::memcmp(address, expected, 8), 0);

  std::vector<TAdapterEntry> none = {
      {"lo", true, {1, 2, 3, 4, 5, 6}},
      {"tun0", false, {}},
      {"dummy", false, {0, 0, 0, 0, 0, 0}},
  };
  EXPECT_FALSE(SelectAdapterAddress(none, address));
}

TEST(ComputerId, FromTheMachineIdentifier) {
  // FNV-1a 64 of "computer-id:" and the identifier, worked out apart from the code.
  struct Case {
    const char* machineId;
    uint8_t address[8];
  };
  const Case cases[] = {
      {"0123456789abcdef0123456789abcdef", {0xa0, 0x12, 0x0d, 0xa7, 0xf9, 0xe8, 0x29, 0xf8}},
      {"  0123456789abcdef0123456789abcdef\n", {0xa0, 0x12, 0x0d, 0xa7, 0xf9, 0xe8, 0x29, 0xf8}},
      {"a", {0xc4, 0x4a, 0x84, 0x80, 0x28, 0xb7, 0x6b, 0xcb}},
  };
  for (const Case& c : cases) {
    uint8_t address[8] = {};
    ASSERT_TRUE(AddressFromMachineId(c.machineId, address)) << c.machineId;
    EXPECT_EQ(std::memcmp(address, c.address, 8), 0) << c.machineId;
  }
  uint8_t address[8];
  // Blank text counts as no identifier, since the surrounding white space is dropped before
  // hashing.
  EXPECT_FALSE(AddressFromMachineId("", address));
  EXPECT_FALSE(AddressFromMachineId(" \n", address));
}

std::vector<TAdapterEntry> TwoAdapters() {
  return {{"lo", true, {0x09, 0x09, 0x09, 0x09, 0x09, 0x09}}, {"eth0", false, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}}};
}
std::vector<TAdapterEntry> NoAdapter() { return {{"lo", true, {1, 2, 3, 4, 5, 6}}}; }

TEST(ComputerId, FromTheListedAdapters) {
  TTestSeamsScope seams;
  seams->adapters = &TwoAdapters;
  EXPECT_STREQ(GetComputerId().CStr(), "QBSDQDWHQFFJWKDK");
  EXPECT_STREQ(GetComputerId().CStr(), "QBSDQDWHQFFJWKDK");
  // With loopback alone, from the machine identifier: the same on every call (a computer with
  // none of its files gets a fresh GUID each time).
  seams->adapters = &NoAdapter;
  TString first = GetComputerId();
  TString second = GetComputerId();
  EXPECT_EQ(first.Length(), 16);
  const bool machineId = std::ifstream("/etc/machine-id").good() || std::ifstream("/var/lib/dbus/machine-id").good();
  // Both directions are checked: equal identifiers where a file can be opened, different ones
  // where neither can.
  EXPECT_EQ(first == second, machineId);
  EXPECT_EQ(GetComputerId().Length(), 16);
}

}  // namespace
