#include "core/render/vecfont.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <sys/stat.h>

#include "core/platform/enginecontext.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/render/vecdraw.h"

namespace {

constexpr int kHeaderSize = 12;
constexpr int kRecordSize = 18;
// Larger font files are refused rather than read.
constexpr int kMaxFontFileSize = 16 * 1024 * 1024;
constexpr float kTopMargin = 0.15f;
constexpr float kBottomMargin = 0.05f;

uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

int VecCommandLength(uint8_t opcode) {
  switch (opcode) {
    case kVecNewGroup: case kVecEnd: return 1;
    case kVecFillStyle0: case kVecFillStyle1: return 2;
    case kVecColor: return 4;
    case kVecMoveTo: case kVecLineTo: return 5;
    case kVecCurveTo: return 9;
    default: return 0;
  }
}

TVecFont::~TVecFont() {
  if (TQvMiniVecDraw* vecDraw = GetVecDraw(); vecDraw && !mData.empty())
    vecDraw->ForgetOutlines(mData.data(), mData.data() + mData.size());
}

TVecFont::TVecFont(std::vector<uint8_t> data) : mData(std::move(data)) {
  if (mData.size() < 4 || std::memcmp(mData.data(), "MVC4", 4) != 0) return;
  if (!Validate()) {
    mData.clear();
    return;
  }
  mCodes.resize(mCount);
  for (int i = 0; i < mCount; ++i) mCodes[i] = Read32(&mData[kHeaderSize + kRecordSize * i]);

  int w = FindGlyph('W');
  if (w >= 0) {
    mAscent = -Field(w, 8) / 128.0f;
  } else {
    // No 'W': the largest ascent of the glyphs.
    for (int i = 0; i < mCount; ++i) mAscent = std::max(mAscent, -Field(i, 8) / 128.0f);
  }
  for (int i = 0; i < mCount && mCodes[i] <= 127; ++i) {
    if (mCodes[i] != '_') mDescent = std::max(mDescent, Field(i, 10) / 128.0f);
  }

  float a = mAscent + GetPadding(true);
  float d = mDescent + GetPadding(false);
  mFitFactors.assign(mCount, 1.0f);
  for (int i = 0; i < mCount; ++i) {
    float t = a > 0 ? (-Field(i, 8) / 128.0f) / a : 0.0f;
    float b = d > 0 ? (Field(i, 10) / 128.0f) / d : 0.0f;
    if (t > 1 || b > 1) mFitFactors[i] = 1.0f / std::max(t, b);
  }
}

// Checks the count against the size and that every outline stream is made of known commands and
// ends inside the data. Each byte is walked once: a walk stops at a command already proven to lead
// to an end.
bool TVecFont::Validate() {
  size_t size = mData.size();
  if (size < kHeaderSize) {
    Log("Font data too short: %d bytes", int(size));
    return false;
  }
  int count = mData[4] | mData[5] << 8;
  if (size_t(kHeaderSize) + size_t(kRecordSize) * count > size) {
    Log("Font data truncated: %d glyph records in %d bytes", count, int(size));
    return false;
  }
  std::vector<uint8_t> proven(size, 0);
  std::vector<size_t> walked;
  for (int i = 0; i < count; ++i) {
    const uint8_t* record = &mData[kHeaderSize + kRecordSize * i];
    size_t pos = Read32(record + 14);
    walked.clear();
    for (;;) {
      if (pos >= size) {
        Log("Font glyph U+%04X: outline outside the data", Read32(record));
        return false;
      }
      if (proven[pos]) break;
      int length = VecCommandLength(mData[pos]);
      if (length == 0 || size - pos < size_t(length)) {
        Log("Font glyph U+%04X: bad outline command at %d", Read32(record), int(pos));
        return false;
      }
      walked.push_back(pos);
      if (mData[pos] == kVecEnd) break;
      pos += length;
    }
    for (size_t p : walked) proven[p] = 1;
  }
  mCount = count;
  return true;
}

int16_t TVecFont::Field(int index, int offset) const {
  const uint8_t* p = &mData[kHeaderSize + kRecordSize * index + offset];
  return int16_t(uint16_t(p[0] | p[1] << 8));
}

int TVecFont::FindGlyph(uint32_t code) const {
  int lo = 0, hi = mCount - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (mCodes[mid] == code) return mid;
    if (mCodes[mid] < code) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

float TVecFont::GetAdvance(int index) const {
  return index >= 0 && index < mCount ? Field(index, 12) / 128.0f : 0.0f;
}

float TVecFont::GetLeftBearing(int index) const {
  return index >= 0 && index < mCount ? Field(index, 4) / 128.0f : 0.0f;
}

float TVecFont::GetWidth(int index) const {
  return index >= 0 && index < mCount ? Field(index, 6) / 128.0f : 0.0f;
}

float TVecFont::GetFitScale(int index) const {
  return index >= 0 && index < mCount ? mFitFactors[index] : 1.0f;
}

const uint8_t* TVecFont::GetOutline(int index) const {
  if (index < 0 || index >= mCount) return nullptr;
  return &mData[Read32(&mData[kHeaderSize + kRecordSize * index + 14])];
}

float TVecFont::GetEmFraction() { return 1.0f - kTopMargin - kBottomMargin; }

float TVecFont::GetPadding(bool top) const {
  return (mAscent + mDescent) * (top ? kTopMargin : kBottomMargin) / GetEmFraction();
}

namespace {

std::vector<uint8_t> DefaultImage() {
  return std::vector<uint8_t>(gDefaultFontImage, gDefaultFontImage + gDefaultFontImageSize);
}

// The whole file; false when it can't be measured or read.
bool ReadWhole(TFile* file, const TString& name, std::vector<uint8_t>& data) {
  FileSeek(file, 0, kSeekEnd);
  int length = FileTell(file);
  FileSeek(file, 0, kSeekStart);
  if (length < 0 || length > kMaxFontFileSize) {
    Log("Font file %s: bad length %d", name.CStr(), length);
    return false;
  }
  data.resize(length);
  if (length > 0 && FileRead(file, data.data(), length) != length) {
    Log("Font file %s: read failed", name.CStr());
    return false;
  }
  return true;
}

constexpr char kDefaultFile[] = "fonts/default.mvec";

// A name of a file in the game's fonts folder: "fonts/" and a relative path that climbs nowhere
// and names no other root or prefix.
bool IsFontFolderName(const TString& name) {
  TString lower = name;
  std::string key = lower.ToLower().CStr();
  if (key.compare(0, 6, "fonts/") != 0 || key.size() == 6) return false;
  if (key.find_first_of(":\\") != std::string::npos) return false;
  for (size_t at = 6; at <= key.size();) {
    size_t slash = std::min(key.find('/', at), key.size());
    std::string step = key.substr(at, slash - at);
    if (step.empty() || step == "." || step == "..") return false;
    at = slash + 1;
  }
  return true;
}

// The file a name resolves to, as a cache key ("file:..."), so that the names the file layer reads
// as one file (it ignores case) share one font; empty when reading it could block (a FIFO or a
// device on disk) or there is no such file. A file of an archive or of memory never blocks.
TString PlainFileKey(const TString& name) {
  TFileLocation location = ResolvePath(name, true);
  switch (location.kind) {
    case TFileLocation::kNone:
      return TString();
    case TFileLocation::kArchive:
      return TString::Format("file:archive:%d:%d", location.slot, static_cast<int>(location.offset));
    case TFileLocation::kMemory:
      return TString::Format("file:memory:%p", location.address);
    case TFileLocation::kDisk:
      break;
  }
  TString path = RealFilePath(location.path);
  struct stat st;
  if (stat(path.CStr(), &st) != 0 || !S_ISREG(st.st_mode)) return TString();
  return TString::Format("file:disk:%llu:%llu", static_cast<unsigned long long>(st.st_dev),
                         static_cast<unsigned long long>(st.st_ino));
}

}  // namespace

// Made after the render library's part, so that it goes first: the vector drawer's glyph cache
// points into the fonts' outlines and is emptied with them.
TFontManager::TFontManager() { (void)GetVecDraw(); }
TFontManager::~TFontManager() { Clear(); }

TVecFont* TFontManager::Remember(const TString& name, TVecFont* font) {
  if (font && mNames.size() < kMaxNames) mNames[name] = font;
  return font;
}

TVecFont* TFontManager::Keep(const TString& name, const TString& key, std::vector<uint8_t> data) {
  TVecFont* font = new (std::nothrow) TVecFont(std::move(data));
  if (!font) Log("Font not found: %s", name.CStr());
  mFonts[key].reset(font);
  return Remember(name, font);
}

TVecFont* TFontManager::StandIn(const TString& name, const char* why) {
  // Said once per name (the names remembered are bounded).
  if (mMissing.size() < kMaxMissingNames && mMissing.insert(name).second)
    Log("Font file %s %s; the default font stands in", name.CStr(), why);
  return GetFont(kDefaultFile);
}

TVecFont* TFontManager::GetFont(const TString& name) {
  auto named = mNames.find(name);
  if (named != mNames.end()) return named->second;
  // The built-in font, and the default file's stand-in when it is missing, are kept under their
  // names (keys without the "file:" of files).
  if (name == "__DEFAULT" || name == kDefaultFile) {
    auto kept = mFonts.find(name);
    if (kept != mFonts.end()) return kept->second.get();
  }
  if (name == "__DEFAULT") return Keep(name, name, DefaultImage());
  if (mMissing.count(name)) return GetFont(kDefaultFile);
  bool isDefault = name == kDefaultFile;
  if (!isDefault && !IsFontFolderName(name)) return StandIn(name, "is outside the fonts folder");
  TString key = PlainFileKey(name);
  auto found = key.Length() ? mFonts.find(key) : mFonts.end();
  if (found != mFonts.end()) return Remember(name, found->second.get());
  TFile* file = key.Length() ? FileOpen(name, kFileReadBinary) : nullptr;
  // Without a default file the built-in font is the default.
  if (!file) return isDefault ? Keep(name, name, DefaultImage()) : StandIn(name, "could not be opened");
  // A file that can't be read whole gives an empty font, like other bad data.
  std::vector<uint8_t> data;
  if (!ReadWhole(file, name, data)) data.clear();
  FileClose(file);
  return Keep(name, key, std::move(data));
}

void TFontManager::Clear() {
  mMissing.clear();
  mNames.clear();
  // Cached glyphs point into the fonts' outlines.
  if (TQvMiniVecDraw* vecDraw = GetVecDraw()) vecDraw->ClearCache();
  mFonts.clear();
}

TFontManager& GetFontManager() { return Context().Part<TFontManager>(); }
