/*
 * Loads a sprite animation, a list of frame rectangles on one sheet image plus a script, and draws
 * its current frame through TTexture. Get looks for a registered texture first; otherwise it runs
 * Load, which parses the XML or binary ".anm" description, and then LoadImage, which needs the
 * directory and image names that Load has set. Both parsers fill the same fields and reject frames
 * outside the permitted sheet area. SetCurrentFrame chooses the frame that the size queries and
 * Draw use.
 */
#include "core/render/animatedtexture.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/platform/xml.h"

namespace {

// Largest ".anm" file read (a description, not an image).
constexpr int kMaxAnmBytes = 16 << 20;

// An integer attribute, clamped to int's range (0 when it isn't a number).
int AttrInt(const TXmlNode* node, const char* name) {
  // Parsing stops at the first character that is no digit, so "12px" gives 12; "3000000000" is
  // clamped to 2147483647.
  long long v = std::strtoll(node->GetAttribute(name).CStr(), nullptr, 10);
  return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Sheets are far smaller than this: a frame's corners stay well inside int's range.
constexpr int64_t kMaxSheetSide = 1 << 20;

// The sums are made in 64 bits because x + w could overflow an int before being compared. The far
// edge may equal the limit: x = 1048000 with w = 576 gives 1048576 and passes.
bool FrameInSheet(const TAnimatedTexture::TFrame& f) {
  return f.x >= 0 && f.y >= 0 && f.w >= 0 && f.h >= 0 && int64_t(f.x) + f.w <= kMaxSheetSide &&
         int64_t(f.y) + f.h <= kMaxSheetSide;
}

void LogFrameOutside(const TString& path, size_t i, const TAnimatedTexture::TFrame& f) {
  // Frames are numbered from 1 here, as in the default script.
  Log("Animation %s: frame %d (%d, %d, %d x %d) lies outside any sheet", path.CStr(), int(i + 1), f.x, f.y, f.w,
      f.h);
}

// Little-endian reader over a byte range; a read past the end fails and stays failed.
class TAnmReader {
 public:
  TAnmReader(const uint8_t* bytes, size_t size) : mBytes(bytes), mSize(size) {}

  bool Ok() const { return mOk; }
  size_t Left() const { return mSize - mPos; }
  // The four bytes are consumed even when they differ. False therefore has two meanings, which
  // callers separate with Ok(): still true for a wrong tag, false when the data ran out.
  bool Tag(const char* tag) {
    if (!Need(4)) return false;
    bool same = std::memcmp(mBytes + mPos, tag, 4) == 0;
    mPos += 4;
    return same;
  }
  bool PeekTag(const char* tag) const {
    return Left() >= 4 && std::memcmp(mBytes + mPos, tag, 4) == 0;
  }
  int32_t Int() {
    if (!Need(4)) return 0;
    // Each byte is widened to unsigned before shifting, so a high top byte never shifts into a
    // sign bit. Bytes 2C 01 00 00 give 0x12C, or 300.
    uint32_t v = uint32_t(mBytes[mPos]) | uint32_t(mBytes[mPos + 1]) << 8 |
                 uint32_t(mBytes[mPos + 2]) << 16 | uint32_t(mBytes[mPos + 3]) << 24;
    mPos += 4;
    return int32_t(v);
  }
  float Float() {
    uint32_t bits = uint32_t(Int());
    float f;
    // Copies the bit pattern instead of converting the number; after a failed read the bits are 0
    // and the result is 0.0.
    std::memcpy(&f, &bits, 4);
    return f;
  }
  TString String() {
    int32_t n = Int();
    // A zero or negative length means an empty string with no bytes after it. Testing this first
    // also keeps a negative length from turning into a huge size_t.
    if (n < 1) return TString();
    if (!Need(size_t(n))) return TString();
    TString s(reinterpret_cast<const char*>(mBytes + mPos), n);
    mPos += size_t(n);
    return s;
  }

 private:
  bool Need(size_t n) {
    // Compares against what is left rather than adding n to the position, so a huge n cannot wrap
    // around.
    if (!mOk || Left() < n) {
      mOk = false;
      return false;
    }
    return true;
  }

  const uint8_t* mBytes;
  size_t mSize;
  size_t mPos = 0;
  bool mOk = true;
};

}  // namespace

// Keeps the last separator so that a file name can be appended directly: "anims/hero\run" is cut
// after the backslash at index 10 and gives "anims/hero\". A path without a separator gives an
// empty string.
TString PathDirectory(const TString& path) {
  int slash = path.FindChar('/', TString::kBackwards);
  int backslash = path.FindChar('\\', TString::kBackwards);
  int cut = std::max(slash, backslash);
  return cut < 0 ? TString() : path.Substr(0, cut + 1);
}

TMat3 TAnimatedTexture::TFrame::Transform() const {
  TMat3 m;
  m.Set(transform[0], transform[1], 0, transform[2], transform[3], 0, transform[4], transform[5], 1);
  return m;
}

TClassId TAnimatedTexture::ClassId() {
  // The address of this static function serves as the id, being unique to the class within the
  // program.
  return reinterpret_cast<TClassId>(&TAnimatedTexture::ClassId);
}

TString TAnimatedTexture::GetClassName() const { return "TAnimatedTexture"; }

bool TAnimatedTexture::IsKindOf(TClassId id) const {
  return id == ClassId() || TTexture::IsKindOf(id);
}

TAnimatedTexture::TAnimatedTexture(const TString& path) : mPath(path) {}

TAnimatedTexture::~TAnimatedTexture() = default;

TString TAnimatedTexture::MakeAnimatedTextureKey(const TString& name, const TString& image,
                                                 const TString& mask) {
  return name + ":" + image + ":" + mask;
}

std::shared_ptr<TAnimatedTexture> TAnimatedTexture::Get(const TString& name, const TString& image,
                                                        const TString& mask) {
  TString key = MakeAnimatedTextureKey(name, image, mask);
  TAssetManager* manager = TAssetManager::Instance();
  if (manager) {
    if (std::shared_ptr<TAnimatedTexture> found = manager->FindAs<TAnimatedTexture>(key))
      return found;
  }
  std::shared_ptr<TAnimatedTexture> texture(new TAnimatedTexture(name));
  if (manager) manager->Register(key, texture);
  if (!texture->Load(image, mask) || !texture->LoadImage()) return nullptr;
  return texture;
}

bool TAnimatedTexture::Load(const TString& image, const TString& mask) {
  TString file;
  if (FileExists(mPath))
    file = mPath;
  else if (FileExists(mPath + ".xml"))
    file = mPath + ".xml";
  else if (FileExists(mPath + ".anm"))
    file = mPath + ".anm";
  else
    return false;
  bool ok;
  if (file.Find(".xml", TString::kIgnoreCase) >= 0)
    ok = LoadXml(file);
  else if (file.Find(".anm", TString::kIgnoreCase) >= 0)
    ok = LoadAnm(file);
  else
    return false;
  // The arguments override the names in the description, so this has to follow parsing, which sets
  // both names itself.
  if (ok) {
    mDirectory = PathDirectory(mPath);
    if (image.Length() > 0) mImageName = image;
    if (mask.Length() > 0) mMaskName = mask;
  }
  return ok;
}

bool TAnimatedTexture::LoadXml(const TString& file) {
  TXmlNode document;
  // The result can be ignored: a file that didn't open leaves the document empty, and ReadXml then
  // reports the missing sequence node.
  document.Load(file);
  return ReadXml(document);
}

bool TAnimatedTexture::ReadXml(const TXmlNode& document) {
  const char* path = mPath.CStr();
  TXmlNode* sequence = document.FindChild("sequence");
  if (!sequence) {
    Log("Animation %s does not contain a sequence node", path);
    return false;
  }
  // A missing img, framelist or frame only clears this flag, and parsing goes on so that one load
  // logs every such problem. A frame outside the sheet ends it at once.
  bool result = true;
  mSequenceName = sequence->GetAttribute("name");
  mSource = sequence->GetAttribute("source");
  if (TXmlNode* img = sequence->FindChild("img")) {
    if (img->GetAttribute("regx").Length() > 0) {
      mImagePivotX = AttrInt(img, "regx");
      mImagePivotY = AttrInt(img, "regy");
    }
    mImageWidth = AttrInt(img, "w");
    mImageHeight = AttrInt(img, "h");
    mImageName = img->GetAttribute("name");
    mMaskName = img->GetAttribute("mask");
  } else {
    Log("Animation %s does not contain an img node", path);
    result = false;
  }
  TXmlNode* list = sequence->FindChild("framelist");
  if (!list) {
    Log("Animation %s does not contain a framelist node", path);
    result = false;
  } else {
    TString name;
    TXmlNode* node;
    size_t count = 0;
    list->BeginChildren();
    while (list->NextChild(name, node))
      if (name == "frame") ++count;
    if (count == 0) {
      Log("Animation %s does not contain any frames!", path);
      result = false;
    } else {
      mFrames.clear();
      mFrames.reserve(count);
      mMaxWidth = mMaxHeight = 0;
      // The counting pass used up the list's only cursor, so it must be reset before the second
      // walk.
      list->BeginChildren();
      while (list->NextChild(name, node)) {
        if (name != "frame") continue;
        TFrame f;
        f.x = AttrInt(node, "x");
        f.y = AttrInt(node, "y");
        f.w = AttrInt(node, "w");
        f.h = AttrInt(node, "h");
        if (!FrameInSheet(f)) {
          LogFrameOutside(mPath, mFrames.size(), f);
          mFrames.clear();
          return false;
        }
        f.name = node->GetAttribute("name");
        TString alpha = node->GetAttribute("alpha");
        f.alpha = alpha.Length() > 0 ? float(std::atof(alpha.CStr())) : 1.0f;
        // Points into mFrames, so it is valid only until the push_back at the end of this pass.
        const TFrame* previous = mFrames.empty() ? nullptr : &mFrames.back();
        // A frame without "regx" takes over both pivot values of the frame before it; "regy" alone
        // is not looked at.
        if (node->GetAttribute("regx").Length() > 0) {
          f.pivotX = AttrInt(node, "regx");
          f.pivotY = AttrInt(node, "regy");
        } else if (previous) {
          f.pivotX = previous->pivotX;
          f.pivotY = previous->pivotY;
        }
        TString xform = node->GetAttribute("xform");
        if (xform.Length() > 0) {
          const char* p = xform.CStr();
          // Takes up to six numbers separated by single spaces: "1 0 0 1 5 -3" fills all six
          // entries. With a shorter list the loop ends when no space is found, and the remaining
          // entries keep their TFrame defaults.
          for (int i = 0; i < 6 && p; ++i) {
            f.transform[i] = float(std::atof(p));
            p = std::strchr(p, ' ');
            if (p) ++p;
          }
        } else if (previous) {
          std::memcpy(f.transform, previous->transform, sizeof f.transform);
        }
        mMaxWidth = std::max(mMaxWidth, f.w);
        mMaxHeight = std::max(mMaxHeight, f.h);
        TString childName;
        TXmlNode* child;
        // The anchor walk uses the frame node's own cursor, so it doesn't disturb the walk over
        // the list.
        node->BeginChildren();
        while (node->NextChild(childName, child))
          if (childName == "anchor")
            f.anchors.push_back(
                {child->GetAttribute("name"), AttrInt(child, "x"), AttrInt(child, "y")});
        mFrames.push_back(std::move(f));
      }
    }
  }
  if (TXmlNode* script = sequence->FindChild("script")) {
    // The attribute wins over the element's text. The default script is made only when there is no
    // script node, and after the frames are read, since it lists them.
    mScript = script->GetAttribute("luascript");
    if (mScript.Length() == 0) mScript = script->GetText();
  } else {
    MakeDefaultScript();
  }
  return result;
}

bool TAnimatedTexture::LoadAnm(const TString& file) {
  TFile* f = FileOpen(file, 0);
  if (!f) return false;
  int length = f->Length();
  bool ok = false;
  if (length < 0 || length > kMaxAnmBytes) {
    Log("TAnimatedTexture::LoadAnm: %s is too large (%d bytes)", file.CStr(), length);
  } else {
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (FileRead(f, bytes.data(), length) != length)
      Log("TAnimatedTexture::LoadAnm: short read of %s", file.CStr());
    else
      ok = ReadAnm(bytes.data(), bytes.size());
  }
  FileClose(f);
  return ok;
}

bool TAnimatedTexture::ReadAnm(const uint8_t* bytes, size_t size) {
  TAnmReader in(bytes, size);
  auto cut = [&]() {
    Log("TAnimatedTexture::LoadAnm: %s ends before its data does", mPath.CStr());
    return false;
  };
  // A wrong tag fails without a log line; data too short for a tag is reported as cut.
  if (!in.Tag("ANIM")) return in.Ok() ? false : cut();
  // This value isn't used, but it must be read to reach the version behind it.
  in.Int();
  int version = in.Int();
  mSequenceName = in.String();
  mSource = in.String();
  if (!in.Ok()) return cut();
  if (!in.Tag("IMGN")) return in.Ok() ? false : cut();
  mImagePivotX = in.Int();
  mImagePivotY = in.Int();
  mImageWidth = in.Int();
  mImageHeight = in.Int();
  // Version 1 has four extra floats here, skipped to keep the following strings aligned.
  if (version == 1)
    for (int i = 0; i < 4; ++i) in.Float();
  mImageName = in.String();
  mMaskName = in.String();
  if (!in.Ok()) return cut();
  if (!in.Tag("FRMS")) return in.Ok() ? false : cut();
  int32_t n = in.Int();
  // Smallest frame record: six ints, the alpha, six floats, a name length and an anchor count.
  size_t minFrame = 4 * (6 + (version > 1 ? 1 : 0) + 6 + 2);
  if (!in.Ok() || (n > 0 && size_t(n) > in.Left() / minFrame)) return cut();
  mFrames.clear();
  mMaxWidth = mMaxHeight = 0;
  if (n > 0) mFrames.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    TFrame f;
    f.pivotX = in.Int();
    f.pivotY = in.Int();
    f.x = in.Int();
    f.y = in.Int();
    f.w = in.Int();
    f.h = in.Int();
    // Ok() is tested first so that a record cut short is reported as such below, not as a
    // misplaced frame.
    if (in.Ok() && !FrameInSheet(f)) {
      LogFrameOutside(mPath, mFrames.size(), f);
      mFrames.clear();
      return false;
    }
    f.alpha = version > 1 ? in.Float() : 1.0f;
    for (float& v : f.transform) v = in.Float();
    f.name = in.String();
    int32_t anchors = in.Int();
    // An anchor takes at least 12 bytes: two ints and a name length. A negative count passes and
    // simply gives no anchors.
    if (!in.Ok() || (anchors > 0 && size_t(anchors) > in.Left() / 12)) return cut();
    for (int32_t a = 0; a < anchors; ++a) {
      TAnchor anchor;
      anchor.x = in.Int();
      anchor.y = in.Int();
      anchor.name = in.String();
      f.anchors.push_back(std::move(anchor));
    }
    if (!in.Ok()) return cut();
    mMaxWidth = std::max(mMaxWidth, f.w);
    mMaxHeight = std::max(mMaxHeight, f.h);
    mFrames.push_back(std::move(f));
  }
  // The script block is optional. Peeking neither moves the reader nor marks it failed when the
  // data ends here.
  if (in.PeekTag("SCRP")) {
    in.Tag("SCRP");
    mScript = in.String();
    if (!in.Ok()) return cut();
  } else {
    MakeDefaultScript();
  }
  return true;
}

// Uses the frames loaded so far, numbered from 1: three frames give "frames{1,2,3};" after the
// delay. Without frames only the delay remains.
void TAnimatedTexture::MakeDefaultScript() {
  mScript = "function DoAnim()\n    delay(60);\n";
  if (!mFrames.empty()) {
    mScript += "    frames{";
    for (size_t i = 0; i < mFrames.size(); ++i)
      mScript += TString::Format(i == 0 ? "%d" : ",%d", int(i + 1));
    mScript += "};\n";
  }
  mScript += "end\n";
}

bool TAnimatedTexture::LoadImage() {
  if (!mData) return false;
  mData->mFlags = uint8_t((mData->mFlags | TTextureData::kAlpha) & ~TTextureData::kAlphaFromImage);
  // Names are tried relative to the description's directory first, then as they stand.
  if (mMaskName.Length() > 0)
    return mData->Load(mDirectory + mImageName, mDirectory + mMaskName) ||
           mData->Load(mImageName, mMaskName);
  return mData->Load(mDirectory + mImageName, TString()) || mData->Load(mImageName, TString());
}

void TAnimatedTexture::SetCurrentFrame(int n) {
  // -1 is accepted and means no frame: GetFrame then returns null, the sizes are 0 and Draw does
  // nothing. Other values out of range leave the current frame unchanged.
  if (n < -1 || n >= GetFrameCount()) return;
  mCurrentFrame = n;
}

const TAnimatedTexture::TFrame* TAnimatedTexture::GetFrame(int i) const {
  return i >= 0 && i < GetFrameCount() ? &mFrames[size_t(i)] : nullptr;
}

TRect TAnimatedTexture::GetFrameRect(int i) const {
  const TFrame* f = GetFrame(i);
  return f ? TRect(f->x, f->y, f->x + f->w, f->y + f->h) : TRect();
}

TVec2 TAnimatedTexture::GetFrameRegistration(int i) const {
  const TFrame* f = GetFrame(i);
  return f ? TVec2(float(f->pivotX), float(f->pivotY)) : TVec2(0, 0);
}

int TAnimatedTexture::GetWidth() const {
  const TFrame* f = GetFrame(mCurrentFrame);
  return f ? f->w : 0;
}

int TAnimatedTexture::GetHeight() const {
  const TFrame* f = GetFrame(mCurrentFrame);
  return f ? f->h : 0;
}

void TAnimatedTexture::DrawAt(float x, float y, float alpha, float scale, float rotation, int flags) {
  TDrawSpec spec(TVec2(x, y), alpha, scale, flags);
  spec.mTransform.Rotate(rotation);
  Draw(spec);
}

void TAnimatedTexture::Draw(const TDrawSpec& drawSpec) {
  const TFrame* f = GetFrame(mCurrentFrame);
  if (!f) return;
  TDrawSpec spec = drawSpec;
  // A pivot set by the caller is kept as it is. The frame's own pivot is measured on the
  // unmirrored picture, so it is reflected with it: x = 10 in a frame 64 wide becomes 54 under
  // kMirror.
  if (!(spec.mFlags & TDrawSpec::kUsePivot)) {
    spec.mFlags |= TDrawSpec::kUsePivot;
    spec.mPivot = TVec2(float(f->pivotX), float(f->pivotY));
    if (spec.mFlags & TDrawSpec::kMirror) spec.mPivot.x = float(f->w) - spec.mPivot.x;
    if (spec.mFlags & TDrawSpec::kFlip) spec.mPivot.y = float(f->h) - spec.mPivot.y;
  }
  if (f->HasTransform()) spec.mTransform = f->Transform() * spec.mTransform;
  if (f->w == 0) return;
  TRect frame(f->x, f->y, f->x + f->w, f->y + f->h);
  if (spec.mFlags & TDrawSpec::kUseSourceRect) {
    const TSourceRect& s = spec.mSourceRect;
    // The caller's rectangle is relative to the frame, so it is moved onto the sheet and clipped
    // to keep neighbouring frames out. For a 32 x 32 frame at (100, 50), the source (8, 0, 40, 16)
    // becomes (108, 50, 140, 66) and is clipped to (108, 50, 132, 66).
    TRect r = Intersect(TRect(s.left + f->x, s.top + f->y, s.right + f->x, s.bottom + f->y), frame);
    spec.mSourceRect = {r.left, r.top, r.right, r.bottom};
  } else {
    spec.mFlags |= TDrawSpec::kUseSourceRect;
    spec.mSourceRect = {frame.left, frame.top, frame.right, frame.bottom};
  }
  // Multiplied, so the frame's alpha combines with the caller's; only the local copy of the spec
  // changes.
  spec.mAlpha *= f->alpha;
  TTexture::Draw(spec);
}
