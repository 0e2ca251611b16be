// Data cipher: Blowfish (ECB, PKCS #7 padding) keyed by a short text key, with a Base64 text form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <nettle/blowfish.h>

#include "core/platform/tstring.h"

// The key text is brought to kCipherKeyLength characters with kCipherKeyPadLetter, and its last
// three characters become kCipherKeyTail. Saved data depends on these values: never change them.
inline constexpr int kCipherKeyLength = 12;
inline constexpr char kCipherKeyPadLetter = 'Q';
inline constexpr char kCipherKeyTail[] = "Lf4";

// RFC 4648 Base64 with "=" padding.
int Base64EncodedLength(int n);
// Writes Base64EncodedLength(n) characters (no NUL); returns their number.
int Base64Encode(const uint8_t* in, int n, char* out);
// Decoded size of n characters: the input is taken as padded with "=" to a multiple of 4, and
// each "=" of the last quantum takes one byte off. Characters outside the alphabet count as zero bits.
int Base64DecodedLength(const char* in, int n);
// Writes Base64DecodedLength(in, n) bytes; returns their number.
int Base64Decode(const char* in, int n, uint8_t* out);

class TBlowfish {
public:
  TBlowfish();

  void SetKey(const uint8_t* key, int n);
  // Pads (PKCS #7, always) and enciphers each 8-byte block.
  std::vector<uint8_t> Encrypt(const uint8_t* in, int n) const;
  // Deciphers (the input zero-filled to whole blocks) and removes the padding named by the last
  // deciphered byte; a pad that doesn't fit keeps nothing. Nothing is checked.
  std::vector<uint8_t> Decrypt(const uint8_t* in, int n) const;

  int GetLastLength() const { return mLastLength; }
  void SetLastLength(int n) { mLastLength = n; }

private:
  blowfish_ctx mContext;
  int mLastLength = 0;
};

class TDataCipher {
public:
  explicit TDataCipher(const TString& key);
  ~TDataCipher();
  TDataCipher(const TDataCipher&) = delete;
  TDataCipher& operator=(const TDataCipher&) = delete;

  // Both return 0 when the result fitted into output (capacity bytes), else the size needed and
  // nothing is written. A null output asks for the size. Text form: Encrypt writes Base64 and a
  // NUL, Decrypt reads Base64. Inputs over 256 MB are refused with -1.
  int Encrypt(const void* input, int length, void* output, int capacity, bool text);
  int Decrypt(const void* input, int length, void* output, int capacity, bool text);
  int GetLastLength() const;

  // The text and its NUL, enciphered, as Base64; empty on failure.
  TString EncryptString(const TString& text);
  // The deciphered text up to its first NUL; empty on failure.
  TString DecryptString(const TString& text);

private:
  int Deliver(const std::vector<uint8_t>& bytes, bool text, void* output, int capacity);

  std::unique_ptr<TBlowfish> mBlowfish;
};

// The 12 characters the key text becomes before Base64 decoding.
TString CipherKeyText(const TString& key);

// Lets the config store decipher cheat codes; the platform calls it as it starts.
void InstallCheatDecipher();
