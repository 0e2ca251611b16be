// Animation descriptions built in tests: ".anm" bytes written field by field.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Each call appends to one byte vector and returns the writer, so a chain of calls lists the
// fields in file order. Integers go out low byte first, floats as their bit pattern through Int,
// and strings as a length followed by unterminated bytes. Nothing is patched later, so counts and
// versions must be right when written.
class TAnmWriter {
 public:
  TAnmWriter& Tag(const char* tag) {
    // Exactly four characters are copied, without the terminator; a shorter tag would be read past
    // its end.
    mBytes.insert(mBytes.end(), tag, tag + 4);
    return *this;
  }
  TAnmWriter& Int(int32_t v) {
    for (int i = 0; i < 4; ++i) mBytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return *this;
  }
  TAnmWriter& Float(float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    return Int(v);
  }
  TAnmWriter& Str(const std::string& s) {
    Int(int32_t(s.size()));
    mBytes.insert(mBytes.end(), s.begin(), s.end());
    return *this;
  }
  // Header and image chunk.
  TAnmWriter& Head(int version, const std::string& image, const std::string& mask = "") {
    Tag("ANIM").Int(0).Int(version).Str("seq").Str("src");
    Tag("IMGN").Int(1).Int(2).Int(64).Int(32);
    if (version == 1) Float(9).Float(9).Float(9).Float(9);
    return Str(image).Str(mask);
  }
  // One frame record without anchors.
  TAnmWriter& Frame(int version, int px, int py, int x, int y, int w, int h, float alpha,
                    const float xform[6], const std::string& name) {
    Int(px).Int(py).Int(x).Int(y).Int(w).Int(h);
    // Version 1 records have no alpha, so the argument is ignored there; pass the version given to
    // Head.
    if (version > 1) Float(alpha);
    for (int i = 0; i < 6; ++i) Float(xform[i]);
    // The closing zero is the anchor count.
    return Str(name).Int(0);
  }
  std::vector<unsigned char> Bytes() const { return mBytes; }

 private:
  std::vector<unsigned char> mBytes;
};

inline constexpr float kNoXform[6] = {-10000000.0f, 0, 0, 0, 0, 0};
