// Vector fonts: the ".mvec" font object and the font cache.
//
// ".mvec" (little-endian): "MVC4", u16 glyph count, 6 reserved bytes, then 18-byte glyph records sorted
// by character code {u32 code; s16 left bearing, ink width, top, bottom, advance; u32 outline offset},
// then the outline command streams. Stored values are 1/128 font unit; y grows downwards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/platform/tstring.h"

// Outline commands.
enum {
  kVecNewGroup = 1,    // -
  kVecFillStyle0 = 2,  // style byte
  kVecFillStyle1 = 3,  // style byte
  kVecMoveTo = 4,      // x, y
  kVecLineTo = 5,      // x, y
  kVecCurveTo = 6,     // cx, cy, x, y
  kVecColor = 7,       // red, green, blue bytes
  kVecEnd = 8,
};

// The bytes a command takes, opcode included; 0 for an unknown opcode.
int VecCommandLength(uint8_t opcode);

class TVecFont {
 public:
  // Takes the font data. Data without "MVC4" gives an empty font; data whose counts, offsets or
  // outline streams don't fit in it is logged and also gives an empty font.
  explicit TVecFont(std::vector<uint8_t> data);
  // Cached glyphs of this font are forgotten.
  ~TVecFont();
  TVecFont(const TVecFont&) = delete;
  TVecFont& operator=(const TVecFont&) = delete;

  int GetCount() const { return mCount; }
  // Glyph index of a character code, -1 when absent.
  int FindGlyph(uint32_t code) const;

  // Font units.
  float GetAscent() const { return mAscent; }
  float GetDescent() const { return mDescent; }
  // Per glyph index, in font units; 0 for an index out of range.
  float GetAdvance(int index) const;
  float GetLeftBearing(int index) const;
  float GetWidth(int index) const;
  // Vertical squeeze that fits the glyph into the line cell; 1.0 out of range.
  float GetFitScale(int index) const;
  // The glyph's outline command stream (ends with kVecEnd); null out of range.
  const uint8_t* GetOutline(int index) const;

  // Margin above (top) or below the glyph box in a line cell, font units.
  float GetPadding(bool top) const;
  // Share of the line cell taken by the glyph box.
  static float GetEmFraction();

 private:
  bool Validate();
  int16_t Field(int index, int offset) const;

  std::vector<uint8_t> mData;
  int mCount = 0;
  std::vector<uint32_t> mCodes;
  std::vector<float> mFitFactors;
  float mAscent = 0;
  float mDescent = 0;
};

// Fonts by the file they are read from, made on first request and kept until Clear (or the end of
// the engine context that holds the manager).
class TFontManager {
 public:
  // At most this many names that found no font are remembered (and logged); past it a missing name
  // is tried again when asked for, quietly.
  static constexpr size_t kMaxMissingNames = 64;
  // At most this many names as written are remembered with their font; past it a name is resolved
  // to its file again when asked for.
  static constexpr size_t kMaxNames = 256;

  TFontManager();
  ~TFontManager();
  TFontManager(const TFontManager&) = delete;
  TFontManager& operator=(const TFontManager&) = delete;

  // The font of a name: "__DEFAULT" is the built-in font; another name is read from its file in the
  // game's "fonts/" folder and kept under the name. A name outside that folder (another prefix, a
  // "..", a ':' or a backslash), a file that is not a plain file, or one that can't be opened gets the
  // default font ("fonts/default.mvec", else the built-in one), logged once; such names take no
  // font of their own, so the cache holds at most the fonts folder's files: names the file layer
  // reads as one file (it ignores case) share one font.
  TVecFont* GetFont(const TString& name);
  // Deletes every font.
  void Clear();

 private:
  TVecFont* Keep(const TString& name, const TString& key, std::vector<uint8_t> data);
  TVecFont* Remember(const TString& name, TVecFont* font);
  TVecFont* StandIn(const TString& name, const char* why);

  std::map<TString, std::unique_ptr<TVecFont>> mFonts;  // by file key
  std::map<TString, TVecFont*> mNames;                  // names as written, bounded
  std::set<TString> mMissing;
};

// The font manager of the current engine context.
TFontManager& GetFontManager();

// The built-in font image (generated at build time).
extern const uint8_t gDefaultFontImage[];
extern const uint32_t gDefaultFontImageSize;
