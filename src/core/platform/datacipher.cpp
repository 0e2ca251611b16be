/*
 * Enciphers bytes and texts with Blowfish and converts them to and from Base64. TDataCipher makes
 * its key bytes once; each later call runs the cipher in TBlowfish and ends in Deliver, which
 * copies the result out or returns the size needed. The string functions call twice, first without
 * a buffer to learn the size, then to fill one, so the cipher work is done twice. The last length
 * changes only when Deliver reports success.
 */
#include "core/platform/datacipher.h"

#include <cstring>

#include "core/platform/config.h"

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int kBlock = BLOWFISH_BLOCK_SIZE;
// Longest input Encrypt and Decrypt take, so that no size they compute overflows.
constexpr int kMaxInput = 1 << 28;

// Sextet value of a Base64 character; "=" and foreign characters count as 0.
uint32_t Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return uint32_t(c - 'A');
  if (c >= 'a' && c <= 'z') return uint32_t(c - 'a' + 26);
  if (c >= '0' && c <= '9') return uint32_t(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  return 0;
}

}  // namespace

int Base64EncodedLength(int n) {
  // Groups of three bytes, rounded up: 3 bytes give 4 characters, 4 bytes give 8.
  return n <= 0 ? 0 : (n + 2) / 3 * 4;
}

int Base64Encode(const uint8_t* in, int n, char* out) {
  int o = 0;
  for (int i = 0; i < n; i += 3) {
    int left = n - i;
    // Up to three bytes fill 24 bits from the top, which are then read as four sextets. The single
    // byte "A" (0x41) gives 16 and 16, so "QQ==".
    uint32_t v = uint32_t(in[i]) << 16;
    if (left > 1) v |= uint32_t(in[i + 1]) << 8;
    if (left > 2) v |= in[i + 2];
    out[o++] = kBase64Alphabet[(v >> 18) & 63];
    out[o++] = kBase64Alphabet[(v >> 12) & 63];
    out[o++] = left > 1 ? kBase64Alphabet[(v >> 6) & 63] : '=';
    out[o++] = left > 2 ? kBase64Alphabet[v & 63] : '=';
  }
  return o;
}

int Base64DecodedLength(const char* in, int n) {
  if (n <= 0) return 0;
  // In 64 bits, since n + 3 could overflow an int.
  int64_t quanta = (int64_t(n) + 3) / 4;
  // Characters missing from the last quantum count as pads, so "QQ" and "QQ==" both come to 3 - 2
  // = 1 byte.
  int64_t pads = quanta * 4 - n;
  for (int64_t i = (quanta - 1) * 4; i < n; ++i)
    if (in[i] == '=') ++pads;
  int64_t length = quanta * 3 - pads;
  // More pads than bytes, as in "====", would give a negative length.
  return length < 0 ? 0 : int(length);
}

int Base64Decode(const char* in, int n, uint8_t* out) {
  int length = Base64DecodedLength(in, n);
  int o = 0;
  for (int i = 0; o < length; i += 4) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 6) | (i + k < n ? Sextet(in[i + k]) : 0);
    // The length limit keeps the bytes that stand for padding from being written past the caller's
    // buffer.
    for (int k = 0; k < 3 && o < length; ++k) out[o++] = uint8_t(v >> (16 - 8 * k));
  }
  return o;
}

TBlowfish::TBlowfish() {
  // A zero key of the smallest size nettle takes; SetKey replaces it.
  const uint8_t zero[BLOWFISH_MIN_KEY_SIZE] = {};
  SetKey(zero, sizeof zero);
}

void TBlowfish::SetKey(const uint8_t* key, int n) {
  // nettle reports weak keys (repeated S-box entries) but schedules them all the same; the game's
  // key is fixed, so a weak one is still used.
  (void)blowfish_set_key(&mContext, size_t(n), key);
}

std::vector<uint8_t> TBlowfish::Encrypt(const uint8_t* in, int n) const {
  if (n < 0) n = 0;
  // From 1 to 8: five bytes get three bytes of value 3, and eight bytes get a whole extra block of
  // 8s. Without that block Decrypt would take the last data byte for a pad.
  int pad = kBlock - n % kBlock;
  std::vector<uint8_t> buffer(size_t(n + pad), uint8_t(pad));
  if (n > 0) std::memcpy(buffer.data(), in, size_t(n));
  blowfish_encrypt(&mContext, buffer.size(), buffer.data(), buffer.data());
  return buffer;
}

std::vector<uint8_t> TBlowfish::Decrypt(const uint8_t* in, int n) const {
  if (n <= 0) return {};
  // nettle deciphers whole blocks only, so a partial last block is filled up with zeros.
  std::vector<uint8_t> buffer(size_t((n + kBlock - 1) / kBlock * kBlock), 0);
  std::memcpy(buffer.data(), in, size_t(n));
  blowfish_decrypt(&mContext, buffer.size(), buffer.data(), buffer.data());
  // The pad byte is read signed, so a value from 0x80 up names more bytes than there are.
  int pad = int8_t(buffer[size_t(n - 1)]);
  int keep = n - pad;
  // A negative pad makes keep larger than n: 0x80 reads as -128, so keep is n + 128 and the result
  // is empty. Without that test resize would lengthen the buffer.
  buffer.resize(keep < 0 || keep > n ? 0 : size_t(keep));
  return buffer;
}

TString CipherKeyText(const TString& key) {
  char text[kCipherKeyLength];
  int length = key.Length();
  for (int i = 0; i < kCipherKeyLength; ++i) text[i] = i < length ? key.CStr()[i] : kCipherKeyPadLetter;
  // The tail overwrites the last three places, so only the first nine characters of a key matter:
  // "abc" becomes "abcQQQQQQLf4".
  std::memcpy(text + kCipherKeyLength - 3, kCipherKeyTail, 3);
  return TString(text, kCipherKeyLength);
}

TDataCipher::TDataCipher(const TString& key) : mBlowfish(std::make_unique<TBlowfish>()) {
  TString text = CipherKeyText(key);
  // Twelve characters decode to nine bytes at most; a "=" in the ninth character of the key makes
  // it eight.
  uint8_t bytes[kCipherKeyLength / 4 * 3];
  int n = Base64Decode(text.CStr(), text.Length(), bytes);
  mBlowfish->SetKey(bytes, n);
}

TDataCipher::~TDataCipher() = default;

int TDataCipher::Deliver(const std::vector<uint8_t>& bytes, bool text, void* output, int capacity) {
  int size = int(bytes.size());
  int needed = text ? Base64EncodedLength(size) + 1 : size;
  if (output == nullptr || capacity < needed) {
    // Only an empty binary result needs no room. It counts as delivered even without an output,
    // because a return of 0 means success.
    if (needed > 0) return needed;
    mBlowfish->SetLastLength(0);
    return 0;
  }
  if (text) {
    char* out = static_cast<char*>(output);
    // Base64Encode returns the number of characters written, which is also the place of the NUL.
    out[Base64Encode(bytes.data(), size, out)] = '\0';
  } else if (size > 0) {
    std::memcpy(output, bytes.data(), size_t(size));
  }
  mBlowfish->SetLastLength(needed);
  return 0;
}

int TDataCipher::Encrypt(const void* input, int length, void* output, int capacity, bool text) {
  if (length > kMaxInput) return -1;
  if (input == nullptr || length < 0) length = 0;
  return Deliver(mBlowfish->Encrypt(static_cast<const uint8_t*>(input), length), text, output, capacity);
}

int TDataCipher::Decrypt(const void* input, int length, void* output, int capacity, bool text) {
  if (length > kMaxInput) return -1;
  if (input == nullptr || length < 0) length = 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(input);
  std::vector<uint8_t> decoded;
  if (text) {
    const char* chars = static_cast<const char*>(input);
    decoded.resize(size_t(Base64DecodedLength(chars, length)));
    length = Base64Decode(chars, length, decoded.data());
    bytes = decoded.data();
  }
  return Deliver(mBlowfish->Decrypt(bytes, length), false, output, capacity);
}

int TDataCipher::GetLastLength() const {
  return mBlowfish->GetLastLength();
}

TString TDataCipher::EncryptString(const TString& text) {
  // The NUL is enciphered along with the text; DecryptString ends its result there.
  int needed = Encrypt(text.CStr(), text.Length() + 1, nullptr, 0, true);
  if (needed <= 0) return TString();
  std::vector<char> out(static_cast<size_t>(needed));
  if (Encrypt(text.CStr(), text.Length() + 1, out.data(), needed, true) != 0) return TString();
  // The size needed includes the NUL behind the Base64 text, which is not part of the string.
  return TString(out.data(), needed - 1);
}

TString TDataCipher::DecryptString(const TString& text) {
  int needed = Decrypt(text.CStr(), text.Length(), nullptr, 0, true);
  if (needed <= 0) return TString();
  std::vector<char> out(static_cast<size_t>(needed));
  if (Decrypt(text.CStr(), text.Length(), out.data(), needed, true) != 0) return TString();
  // Deciphered bytes that hold no NUL are taken whole.
  const void* nul = std::memchr(out.data(), 0, out.size());
  int length = nul ? int(static_cast<const char*>(nul) - out.data()) : needed;
  return TString(out.data(), length);
}

namespace {

// Cheat codes are enciphered under the data key; the config store deciphers them through this.
TString DecipherCheatCode(const TString& code, const TString& key) {
  TDataCipher cipher(key);
  return cipher.DecryptString(code);
}

}  // namespace

void InstallCheatDecipher() { SetCheatDecipher(&DecipherCheatCode); }
