// Reference-counted, copy-on-write byte string (UTF-8 text) and its helpers.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <map>

// Shared text block. Freed when the last TString drops it.
struct TStringBuffer {
  char* data;
  std::atomic<int32_t> refcount;
  int32_t capacity;  // bytes of the block, NUL included

  explicit TStringBuffer(const char* text);        // capacity length + 1; null: empty, 16
  TStringBuffer(const char* bytes, int n, int capacity);  // n bytes, NUL appended
  ~TStringBuffer();
  TStringBuffer(const TStringBuffer&) = delete;
  TStringBuffer& operator=(const TStringBuffer&) = delete;
};

class TString {
 public:
  // Flags of Find, FindChar and Replace.
  enum : int { kIgnoreCase = 1, kAll = 2, kBackwards = 4 };

  TString() = default;
  TString(const char* text);  // NOLINT(google-explicit-constructor)
  TString(const char* bytes, int n);
  TString(const TString& other);
  TString(TString&& other) noexcept;
  ~TString();
  TString& operator=(const TString& other);
  TString& operator=(TString&& other) noexcept;
  TString& operator=(const char* text);

  int Length() const;
  const char* CStr() const { return mBuf ? mBuf->data : ""; }
  int Capacity() const { return mBuf ? mBuf->capacity : 0; }
  char CharAt(int pos) const;
  int ToInt() const;
  float ToFloat() const;

  int8_t Compare(const TString& other) const;
  bool operator==(const TString& other) const { return Compare(other) == 0; }
  bool operator!=(const TString& other) const { return Compare(other) != 0; }
  bool operator<(const TString& other) const { return Compare(other) < 0; }

  int FindChar(char c, int flags = 0, int start = 0) const;
  int Find(const TString& needle, int flags = 0, int start = 0) const;
  TString& Replace(const TString& find, const TString& replacement, int flags = 0, int start = 0);
  TString Substr(int pos, int count = -1) const;
  TString& Erase(int start, int count = -1);
  TString& ToLower();

  TString& operator+=(const TString& other);
  TString& operator+=(char c);
  TString& Append(const char* bytes, int n);
  int WriteBytes(int index, const char* bytes, int n, bool terminate);
  void Reserve(int n);

  static TString FormatV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
  static TString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
  TString& Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  static TString FromCodePoint(uint32_t codePoint);

  friend TString operator+(const TString& a, const TString& b);
  friend TString operator+(const TString& a, char c);

 private:
  explicit TString(TStringBuffer* buf) : mBuf(buf) {}
  void Release();
  void MakePrivate();               // own the buffer alone before a change
  void Regrow(int capacity);        // private block of this capacity holding the text
  void AppendRaw(const char* bytes, int n, int capacity);

  TStringBuffer* mBuf = nullptr;
};

using TStringMap = std::map<TString, TString>;

// Orders two texts: the locale module's collation when installed, else unsigned bytes.
int8_t CollateCompare(const char* a, const char* b);

// UTF-8 helpers.
int Utf8SequenceLength(unsigned char lead);
int Utf8Encode(uint32_t codePoint, char* out);  // 1 to 4 bytes written, 0 when rejected
int Utf8Pack(uint32_t codePoint, char* out);    // any code point up to 0x10FFFF, unchecked
uint32_t Utf8Decode(const char* text);           // 0 for a broken sequence
