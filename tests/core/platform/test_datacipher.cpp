// ctest-labels: unit cipher
#include "core/platform/datacipher.h"

#include "core/platform/config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the Blowfish cipher, the Base64 helpers, the data cipher that joins them and the cheat
// setting that relies on it. Sizes follow a two-call pattern: a call with no buffer returns the
// bytes needed, and a second call with that much room returns 0. The binary helpers wrap this
// pattern, so a test that uses them also checks that the announced size is enough. Round trips
// only show that both directions agree; the fixed byte tables pin the format itself.
std::vector<uint8_t> Hex(const char* text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; text[i] && text[i + 1]; i += 2) out.push_back(uint8_t(std::stoi(std::string(text + i, 2), nullptr, 16)));
  return out;
}

// The buffer takes its size from the length function and is then cut to the count the encoder
// returns, so room beyond the text never reaches the comparison.
std::string Base64(const std::string& bytes) {
  std::string out(size_t(Base64EncodedLength(int(bytes.size()))), '\0');
  out.resize(size_t(Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()), out.data())));
  return out;
}

// The length function must never promise less than the decoder writes, because the buffer has no
// spare bytes. The resize then drops what padding or incomplete input did not fill.
std::string Unbase64(const std::string& text) {
  std::string out(size_t(Base64DecodedLength(text.data(), int(text.size()))), '\0');
  out.resize(size_t(Base64Decode(text.data(), int(text.size()), reinterpret_cast<uint8_t*>(out.data()))));
  return out;
}

// The second call gets exactly the announced size, so a query that came out too small would fail
// here. EXPECT is used because ASSERT macros need a function that returns void.
std::vector<uint8_t> EncryptBinary(TDataCipher& cipher, const std::string& plain) {
  int needed = cipher.Encrypt(plain.data(), int(plain.size()), nullptr, 0, false);
  std::vector<uint8_t> out(static_cast<size_t>(needed));
  EXPECT_EQ(cipher.Encrypt(plain.data(), int(plain.size()), out.data(), needed, false), 0);
  return out;
}

std::string DecryptBinary(TDataCipher& cipher, const std::vector<uint8_t>& bytes) {
  int needed = cipher.Decrypt(bytes.data(), int(bytes.size()), nullptr, 0, false);
  std::string out(size_t(needed), '\0');
  EXPECT_EQ(cipher.Decrypt(bytes.data(), int(bytes.size()), out.data(), needed, false), 0);
  EXPECT_EQ(cipher.GetLastLength(), needed);
  return out;
}

}  // namespace

// Eight plain bytes fill a block, so padding adds a second one and the output is 16 bytes. Only
// the first 8 are compared with the reference; decrypting all 16 must then remove the padding
// block again.
TEST(Blowfish, ReferenceVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
      // A 9-byte key, the size the data cipher uses.
      {"F0E1D2C3B4A5968778", "FEDCBA9876543210", "15750E7A4F4EC577"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TBlowfish fish;
    std::vector<uint8_t> key = Hex(c.key), plain = Hex(c.plain), expected = Hex(c.cipher);
    fish.SetKey(key.data(), int(key.size()));
    std::vector<uint8_t> out = fish.Encrypt(plain.data(), int(plain.size()));
    ASSERT_EQ(out.size(), 16u);  // a whole padding block follows
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 8), expected);
    EXPECT_EQ(fish.Decrypt(out.data(), int(out.size())), plain);
  }
}

// The other pad bytes are not compared: "abcdefg" followed by 3 loses three bytes and keeps
// "abcde". A last byte of 0 removes nothing, and anything above 8 removes the whole block instead
// of giving a negative length.
TEST(Blowfish, DecryptTakesThePadFromTheLastByte) {
  TBlowfish fish;
  std::vector<uint8_t> key = Hex("0011223344556677");
  fish.SetKey(key.data(), int(key.size()));
  struct Case {
    uint8_t last;
    size_t kept;
  } cases[] = {{1, 7}, {3, 5}, {8, 0}, {0, 8}, {9, 0}, {0x7F, 0}, {0x80, 0}, {0xFF, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.last));
    uint8_t block[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', c.last};
    // The first cipher block is the raw encipherment of the block.
    std::vector<uint8_t> out = fish.Encrypt(block, 8);
    // Passing only 8 of the 16 bytes leaves out the real padding block, so the chosen last byte is
    // read as the pad count.
    std::vector<uint8_t> plain = fish.Decrypt(out.data(), 8);
    EXPECT_EQ(plain, std::vector<uint8_t>(block, block + c.kept));
  }
  EXPECT_TRUE(fish.Decrypt(nullptr, 0).empty());
}

TEST(Base64, Rfc4648Vectors) {
  const char* cases[][2] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},      {"foo", "Zm9v"},
                            {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (auto& c : cases) {
    EXPECT_EQ(Base64(c[0]), c[1]);
    EXPECT_EQ(Unbase64(c[1]), c[0]);
  }
  // Covers each byte value, including those that are negative as a signed char. 256 is 85 groups
  // of three plus one byte, so the text also ends in two pad signs.
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  EXPECT_EQ(Unbase64(Base64(all)), all);
}

// Missing pad signs are treated as if present. A single character carries only 6 bits, less than a
// byte, so "Z" decodes to nothing.
TEST(Base64, DecodingPadsShortInput) {
  EXPECT_EQ(Unbase64("Zm9vYg"), "foob");
  EXPECT_EQ(Unbase64("Zg"), "f");
  EXPECT_EQ(Unbase64("Zm8"), "fo");
  EXPECT_EQ(Unbase64("Z"), "");
  EXPECT_EQ(Unbase64("===="), "");
  EXPECT_EQ(Base64DecodedLength("Zm9vYmFy", 8), 6);
}

// Binary size is (n / 8 + 1) * 8, and text size is (binary + 2) / 3 * 4 plus a NUL. For n = 8 that
// gives 16 bytes, then 18 / 3 * 4 = 24 characters and 25 with the NUL.
TEST(DataCipher, PaddedSizes) {
  TDataCipher cipher("abcdefghijkl");
  struct Case {
    int plain, binary, text;
  } cases[] = {{0, 8, 13}, {1, 8, 13}, {7, 8, 13}, {8, 16, 25}, {15, 16, 25}, {16, 24, 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    std::string plain(size_t(c.plain), 'x');
    EXPECT_EQ(cipher.Encrypt(plain.data(), c.plain, nullptr, 0, false), c.binary);
    EXPECT_EQ(cipher.Encrypt(plain.data(), c.plain, nullptr, 0, true), c.text);
    std::vector<uint8_t> out = EncryptBinary(cipher, plain);
    EXPECT_EQ(int(out.size()), c.binary);
    // Must be read before DecryptBinary, whose own call replaces the stored length.
    EXPECT_EQ(cipher.GetLastLength(), c.binary);
    EXPECT_EQ(DecryptBinary(cipher, out), plain);
  }
}

TEST(DataCipher, SizeQueryWritesNothingWhenShort) {
  TDataCipher cipher("abcdefghijkl");
  const char plain[] = "hello world";
  std::vector<char> out(40, '#');
  // Eleven bytes need 16 in binary and 25 as text, and both buffers are one short. The text case
  // would hold the 24 characters but not the NUL, and still counts as too small.
  EXPECT_EQ(cipher.Encrypt(plain, 11, out.data(), 15, false), 16);
  EXPECT_EQ(cipher.Encrypt(plain, 11, out.data(), 24, true), 25);
  EXPECT_EQ(std::string(out.data(), out.size()), std::string(40, '#'));

  // The padded size would be 2147483648, one more than an int holds, so the call must refuse with
  // -1 before it reads from the 12-byte array.
  EXPECT_EQ(cipher.Encrypt(plain, 0x7FFFFFFF, out.data(), 40, true), -1);
  EXPECT_EQ(cipher.Decrypt(plain, 0x7FFFFFFF, out.data(), 40, true), -1);
  ASSERT_EQ(cipher.Encrypt(plain, 11, out.data(), 25, true), 0);
  EXPECT_EQ(cipher.GetLastLength(), 25);
  EXPECT_EQ(std::strlen(out.data()), 24u);
  std::vector<char> back(20, '#');
  // The needed size is the true plain length of 11, not the 16 bytes of the blocks, so Decrypt has
  // to know the padding before it may write.
  EXPECT_EQ(cipher.Decrypt(out.data(), 24, back.data(), 10, true), 11);
  EXPECT_EQ(back[0], '#');
  ASSERT_EQ(cipher.Decrypt(out.data(), 24, back.data(), 11, true), 0);
  EXPECT_EQ(cipher.GetLastLength(), 11);
  EXPECT_EQ(std::string(back.data(), 11), plain);
}

TEST(DataCipher, Strings) {
  TDataCipher cipher("Zx9QkLm2Pq7A");
  TString empty = cipher.EncryptString("");
  EXPECT_EQ(empty.Length(), 12);
  EXPECT_EQ(cipher.DecryptString(empty), TString(""));
  for (const char* text : {"a", "seven77", "exactly8", "Spieler \xC3\xA4\xC3\xB6\xC3\xBC / player 42", "c:/games/vmp"}) {
    TString enciphered = cipher.EncryptString(text);
    // The NUL is enciphered with the text, hence the + 1. "seven77" makes 8 bytes and so needs two
    // blocks, which become 24 characters.
    int blocks = (int(std::strlen(text)) + 1) / 8 + 1;
    EXPECT_EQ(enciphered.Length(), (blocks * 8 + 2) / 3 * 4);
    EXPECT_EQ(cipher.DecryptString(enciphered), TString(text)) << text;
  }
  // Damaged or empty input gives text, never a failure.
  EXPECT_EQ(cipher.DecryptString(""), TString(""));
  (void)cipher.DecryptString("not base64 at all!");
}

// Only the first nine characters of a key count. Shorter keys are filled up to nine with the pad
// letter, and a fixed tail follows, so keys that differ from the tenth character on are equal.
TEST(DataCipher, KeyTextNormalisation) {
  auto enc = [](const char* key) {
    TDataCipher cipher(key);
    return cipher.EncryptString("the quick brown fox");
  };
  std::string padded = std::string("abcde") + std::string(7, kCipherKeyPadLetter);
  EXPECT_EQ(enc("abcde"), enc(padded.c_str()));
  EXPECT_EQ(enc("abcdefghiXYZ"), enc("abcdefghi123"));
  EXPECT_EQ(enc("abcdefghijkl"), enc("abcdefghijklmnopqrst"));
  EXPECT_NE(enc("abcdefghiXYZ"), enc("abcdefghjXYZ"));
  EXPECT_NE(enc("abcde"), enc("abcdf"));
  // An empty key is the padded empty text.
  EXPECT_EQ(enc(""), enc(std::string(12, kCipherKeyPadLetter).c_str()));
  EXPECT_EQ(CipherKeyText("abc"), TString((std::string("abc") + std::string(6, kCipherKeyPadLetter) + kCipherKeyTail).c_str()));
}

// Saved files depend on these bytes: they were worked out by hand (key text) and with an independent
// Base64 and Blowfish (ECB, PKCS #7), never with this code.
TEST(DataCipher, KnownAnswers) {
  EXPECT_STREQ(CipherKeyText("abc").CStr(), "abcQQQQQQLf4");
  EXPECT_STREQ(CipherKeyText("Vq7Mp2LxR9dK").CStr(), "Vq7Mp2LxRLf4");
  uint8_t keyBytes[9];
  // The twelve characters of the key text are themselves Base64, four groups of three bytes, which
  // gives the nine key bytes.
  ASSERT_EQ(Base64Decode("abcQQQQQQLf4", 12, keyBytes), 9);
  const uint8_t kKeyBytes[] = {0x69, 0xb7, 0x10, 0x41, 0x04, 0x10, 0x40, 0xb7, 0xf8};
  EXPECT_EQ(std::vector<uint8_t>(keyBytes, keyBytes + 9), std::vector<uint8_t>(kKeyBytes, kKeyBytes + 9));

  TDataCipher abc("abc");
  EXPECT_STREQ(abc.EncryptString("Vinzor").CStr(), "0BxOqFbtxuA=");  // "Vinzor" and its NUL
  EXPECT_STREQ(abc.DecryptString("0BxOqFbtxuA=").CStr(), "Vinzor");
  const uint8_t kVinzor[] = {0xd0, 0x1c, 0x4e, 0xa8, 0x56, 0xed, 0xc6, 0xe0};
  // The explicit length of 7 takes in the NUL, so these bytes are the same ones that the Base64
  // text above carries.
  EXPECT_EQ(EncryptBinary(abc, std::string("Vinzor", 7)), std::vector<uint8_t>(kVinzor, kVinzor + 8));

  // The game's data key.
  TDataCipher game("Vq7Mp2LxR9dK");
  const uint8_t kMarquelle[] = {0x46, 0xcf, 0xa3, 0x7f, 0x88, 0xb4, 0x71, 0x64,
                                0x17, 0xed, 0xef, 0x93, 0x0e, 0xaf, 0xf4, 0x27};
  uint8_t out[16];
  ASSERT_EQ(game.Encrypt("Marquelle", 9, out, sizeof out, false), 0);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 16), std::vector<uint8_t>(kMarquelle, kMarquelle + 16));
  char text[32];
  ASSERT_EQ(game.Encrypt("Marquelle", 9, text, sizeof text, true), 0);
  EXPECT_STREQ(text, "Rs+jf4i0cWQX7e+TDq/0Jw==");
}

TEST(DataCipher, WrongKeyGivesUnrelatedBytes) {
  TDataCipher right("abcdefghijkl"), wrong("bbcdefghijkl");
  for (const char* text : {"short", "a longer text of several blocks, forty bytes"}) {
    std::vector<uint8_t> enciphered = EncryptBinary(right, text);
    int needed = wrong.Decrypt(enciphered.data(), int(enciphered.size()), nullptr, 0, false);
    // A wrong key is not reported as an error; the pad count is just read from unrelated bytes.
    // The size can be anything from 0 to the full input, and callers must compare the result
    // themselves.
    ASSERT_GE(needed, 0);
    ASSERT_LE(needed, int(enciphered.size()));
    std::string out(size_t(needed), '\0');
    EXPECT_EQ(wrong.Decrypt(enciphered.data(), int(enciphered.size()), out.data(), needed, false), 0);
    EXPECT_NE(out, text);
    EXPECT_NE(wrong.DecryptString(right.EncryptString(text)), TString(text));
  }
}

TEST(CheatMode, CodeMustDecipherToTheComputerId) {
  InstallCheatDecipher();  // as the platform does when it starts
  const char key[] = "Zx9QkLm2Pq7A";
  TDataCipher cipher(key);
  SetConfig("computerid", "0123456789ABCDEF");
  SetConfig("encryptionkey", "");
  SetConfig("cheatcode", cipher.EncryptString("0123456789ABCDEF"));
  EXPECT_EQ(GetConfig("cheatmode", "unset"), TString("unset"));  // no key yet
  SetConfig("encryptionkey", key);
  EXPECT_EQ(GetConfig("cheatmode"), TString("1"));
  SetConfig("cheatcode", cipher.EncryptString("FEDCBA9876543210"));
  EXPECT_EQ(GetConfig("cheatmode"), TString("0"));
  SetConfig("cheatcode", cipher.EncryptString("0123456789ABCDEF"));
  EXPECT_EQ(GetConfig("cheatmode"), TString("1"));
  SetConfig("encryptionkey", "AnotherKey12");
  EXPECT_EQ(GetConfig("cheatmode"), TString("0"));
  SetConfig("encryptionkey", key);
  SetConfig("cheatcode", "");
  // The mode was last seen as 0, so reading 1 here shows that it was worked out when the key was
  // set back, not when it is read.
  EXPECT_EQ(GetConfig("cheatmode"), TString("1"));  // left as it was
  // The hook outlives the test, so it is taken out again for the tests that follow.
  SetCheatDecipher(nullptr);
}
