/*
 * Breaks marked-up text into lines of runs, draws them as vector outlines and finds the link under
 * a point. Layout does the measuring: it walks the text once, keeps the open tags in mMarkup and
 * cuts a run wherever the style, the font or the line changes. Draw, GetCommandAt and GetBounds
 * only read the lines it stored, and runs refer to the text by byte index, so a setter that
 * changes the text or its look lays it out again. Horizontal positions are summed in quarters of a
 * unit and divided by 4 when stored in a run.
 */
#include "core/render/textlayout.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/platformsystem.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/render/vecdraw.h"
#include "core/render/vecfont.h"

namespace {

constexpr int kTagBuffer = 128;
constexpr uint32_t kSoftHyphen = 0xAD;
const char kFallbackFont[] = "fonts/default.mvec";

// Rounded half away from zero.
int Rnd(float v) { return TruncToInt(v >= 0 ? v + 0.5f : v - 0.5f); }

// The factor 4 makes widths come out in quarter units. A missing font or an empty cell gives 0,
// which avoids dividing by zero.
float EmScale(const TVecFont* font, int size) {
  float cell = font ? font->GetAscent() + font->GetDescent() : 0;
  return cell > 0 ? TVecFont::GetEmFraction() * 4 * float(size) / cell : 0;
}

// Decodes the character at i (a backslash takes the next one literally); i is left on its last
// byte. Sequences cut by the end of the text stop there.
uint32_t Decode(const char* s, int n, int& i) {
  if (s[i] == '\\' && i + 1 < n) ++i;
  uint8_t b = uint8_t(s[i]);
  // The first byte tells how many follow: C3 A9 has one more, so 3 << 6 | 0x29 gives 0xE9. A byte
  // from 80 to BF in first place counts as a character by itself.
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  uint32_t c = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
  for (int k = 0; k < extra && i + 1 < n; ++k) c = c << 6 | (uint8_t(s[++i]) & 0x3F);
  return c;
}

// A tag as the layout reads it: the copied text, lower-cased outside attribute values.
struct TTag {
  std::string copy;
  int next = 0;  // index after the tag

  // A prefix test behind the '<': "b" matches "<b>" but "<br>" as well.
  bool Is(const char* name) const { return copy.compare(1, std::strlen(name), name) == 0; }

  // The quoted value after the first occurrence of the attribute name.
  bool Value(const char* name, std::string& out) const {
    size_t at = copy.find(name);
    if (at == std::string::npos) return false;
    size_t open = copy.find('"', at);
    if (open == std::string::npos) open = copy.find('\'', at);
    if (open == std::string::npos) return false;
    size_t close = copy.find('"', open + 1);
    if (close == std::string::npos) close = copy.find('\'', open + 1);
    if (close == std::string::npos) return false;
    out = copy.substr(open + 1, close - open - 1);
    return true;
  }
  bool Int(const char* name, int& out) const {
    std::string v;
    if (!Value(name, v)) return false;
    // A value without leading digits counts as 0 and still returns true.
    out = std::atoi(v.c_str());
    return true;
  }
  // Hexadecimal colour, an optional leading '#'; with alpha eight characters long ("rrggbbaa"
  // or "#rggbbaa").
  bool Color(const char* name, TColor& out, bool withAlpha) const {
    std::string v;
    if (!Value(name, v)) return false;
    size_t i = !v.empty() && v[0] == '#' ? 1 : 0;
    uint32_t bits = 0;
    for (; i < v.size() && std::isxdigit(uint8_t(v[i])); ++i) {
      char c = char(std::tolower(uint8_t(v[i])));
      bits = bits << 4 | uint32_t(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    uint32_t alpha = 255;
    // A leading '#' counts towards the eight characters: "#ff8000" has seven and stays opaque,
    // while "ff800080" gives colour ff8000 with alpha 0x80.
    if (withAlpha && v.size() == 8) {
      alpha = bits & 0xFF;
      bits >>= 8;
    }
    out = TColor(float((bits >> 16) & 0xFF) / 255, float((bits >> 8) & 0xFF) / 255,
                 float(bits & 0xFF) / 255, float(alpha) / 255);
    return true;
  }
};

// Copies the tag starting at the '<' at pos. False when no '>' follows before the text ends.
bool ReadTag(const char* s, int n, int pos, TTag& tag) {
  // Spaces outside quotes are dropped and case is kept only from an '=' to the next space, so
  // <FONT Size="12" Color="#FF0000"> is copied as <fontsize="12"color="#FF0000">.
  tag.copy.clear();
  bool quoted = false, keepCase = false;
  for (int i = pos; i < n; ++i) {
    // A tag that fills the buffer ends here, and the text behind this point is laid out as
    // ordinary characters.
    if (int(tag.copy.size()) == kTagBuffer) {
      tag.next = i;
      return true;
    }
    char c = s[i];
    if (c == '"' || c == '\'') quoted = !quoted;
    if (c == ' ') {
      keepCase = false;
      if (!quoted) continue;
    }
    if (c == '=') keepCase = true;
    tag.copy += keepCase ? c : char(std::tolower(uint8_t(c)));
    if (c == '>') {
      tag.next = i + 1;
      return true;
    }
  }
  // The caller then lays the '<' out as a plain character.
  return false;
}

// In the order of kNames in Classify, shifted by one for kTagNone; a new tag has to go into both
// at the same place.
enum TTagKind {
  kTagNone, kTagBr, kTagEndP, kTagA, kTagEndA, kTagB, kTagEndB, kTagI, kTagEndI, kTagU, kTagEndU,
  kTagCursor, kTagCenter, kTagEndCenter, kTagLeft, kTagEndLeft, kTagRight, kTagEndRight, kTagFont,
  kTagEndFont, kTagOutline, kTagEndOutline, kTagTab
};

// The first match wins and Is tests only a prefix, so "br" has to come before "b".
TTagKind Classify(const TTag& tag) {
  static const char* const kNames[] = {"br", "/p", "a", "/a", "b", "/b", "i", "/i", "u", "/u",
                                       "cursor", "center", "/center", "left", "/left", "right",
                                       "/right", "font", "/font", "outline", "/outline", "tab"};
  for (size_t k = 0; k < sizeof(kNames) / sizeof(kNames[0]); ++k) {
    if (tag.Is(kNames[k])) return TTagKind(k + 1);
  }
  return kTagNone;
}

bool ViewScale(float& factor) {
  TPlatform* platform = GetPlatform();
  return platform && platform->GetImpl() && platform->GetImpl()->GetViewportScale(factor);
}

}  // namespace

// An alignment of -1 at the bottom means that no tag is in force, and Layout then uses the
// layout's own flags. fonts[0] isn't reset here; Layout fills it right after.
void TMarkupState::Reset() {
  fontIndex = 0;
  bold = italic = underline = false;
  alignIndex = 0;
  align[0] = -1;
  linkId = TString();
  linkColor = TColor();
  outlineWidth = 0;
  outlineColor = TColor();
}

// Starts the new level as a copy of the one below. Past kDepth only the count rises and nothing is
// written, so deep nesting can't run over the array.
void TMarkupState::PushFont() {
  ++fontIndex;
  if (fontIndex < kDepth) fonts[fontIndex] = fonts[fontIndex - 1];
}

void TMarkupState::PushAlign(int value) {
  ++alignIndex;
  if (alignIndex < kDepth) align[alignIndex] = value;
}

TTextLayout::TTextLayout() {
  int sprite = GetConfig("textspriterender").ToInt();
  mSpriteRule = sprite > 0;
}

TTextLayout::~TTextLayout() = default;

// The caller owns the result. The fields are set directly because each setter would run Layout
// again.
TTextLayout* TTextLayout::Create(const TString& text, int width, int height, int flags,
                                 const char* fontName, int size, const TColor& color) {
  auto* layout = new TTextLayout();
  layout->mFlags = flags;
  layout->mFontName = fontName && *fontName ? TString(fontName) : TString("__DEFAULT");
  layout->mFontSize = size;
  layout->mColor = color;
  layout->mWidth = width;
  layout->mHeight = height;
  layout->mText = text;
  layout->Layout();
  return layout;
}

// Like the setters below, it returns early on an unchanged value, since Layout redoes the whole
// text.
void TTextLayout::SetText(const TString& text) {
  if (text == mText) return;
  mText = text;
  Layout();
}

void TTextLayout::SetPlain(bool plain) {
  if (plain == mPlain) return;
  mPlain = plain;
  Layout();
}

void TTextLayout::SetFont(const char* name) {
  TString face = name && *name ? TString(name) : TString("__DEFAULT");
  if (face == mFontName) return;
  mFontName = face;
  Layout();
}

void TTextLayout::SetFontSize(int size) {
  if (size == mFontSize) return;
  mFontSize = size;
  Layout();
}

void TTextLayout::SetAlignment(int flags) {
  if (flags == mFlags) return;
  mFlags = flags;
  Layout();
}

void TTextLayout::SetColor(const TColor& color) {
  if (color == mColor) return;
  mColor = color;
  Layout();
}

void TTextLayout::SetSize(int width, int height) {
  if (width == mWidth && height == mHeight) return;
  mWidth = width;
  mHeight = height;
  Layout();
}

void TTextLayout::SetRotation(float degrees, int pivotX, int pivotY) {
  double radians = double(degrees) * std::numbers::pi / 180.0;
  mCos = float(std::cos(radians));
  mSin = float(std::sin(radians));
  // A full turn of 360 degrees leaves a sine a hair off 0. Snapping to exact values lets Draw's
  // test of mSin skip the rotation.
  if (std::fabs(mCos - 1) < 0.0001f && std::fabs(mSin) < 0.0001f) {
    mCos = 1;
    mSin = 0;
  }
  mPivotX = pivotX;
  mPivotY = pivotY;
  Layout();
}

void TTextLayout::Layout() {
  // Three nested loops: one pass of the outer loop makes a line, one of the middle loop a run, and
  // the inner one steps through characters until a tag, a newline, a font switch, an overflow, a
  // soft hyphen or the end of the text closes the run. mMarkup isn't reset between lines, so open
  // tags carry on into the next.
  ++mLayoutCount;
  mLines.clear();
  mTotalHeight = 0;
  mMarkup.Reset();
  mMarkup.fonts[0] = TMarkupFontState{mFontName, mFontSize, mColor};
  TFontManager& fonts = GetFontManager();
  TVecFont* fallback = fonts.GetFont(kFallbackFont);

  const char* s = mText.CStr();
  const int n = mText.Length();
  int pos = 0;
  bool fallbackMode = false;
  TTag tag;

  while (pos < n) {
    auto line = std::make_shared<TTextLine>();
    const int lineStart = pos;
    // The alignment in force when the line began.
    const int lineAlign = mMarkup.Align() < 0 ? mFlags : mMarkup.Align() == 1 ? kCenterX
                                                        : mMarkup.Align() == 2 ? kRight : 0;
    float x = 0, carry = 0, firstGlyphOffset = 0;
    bool firstGlyph = true, prevItalic = false;
    float firstRunOutline = 0, lastOutline = 0;
    int spaceIndex = lineStart;  // the break space, and the running x before it
    float spaceX = 0;
    // The latest soft hyphen on the line: its last byte, x with the hyphen's width included, the
    // number of runs up to and including the one it closed, and the font depth there.
    struct {
      bool set = false;
      int index = 0, runCount = 0, fontIndex = 0;
      float x = 0;
    } hyphen;
    int pad = 0, charsInLine = 0;
    bool lineEnded = false;

    auto closeRun = [&](TTextRun& run, int content) {
      run.endX = Rnd(x) / 4;
      // A run holding nothing but a tag gets no height, so a "<center>" at the start of the text
      // makes a line of height 0 rather than a blank one.
      if (content == 0) {
        run.size = 0;
        run.baseline = 0;
      }
      line->runs.push_back(run);
    };

    while (!lineEnded && pos < n) {
      const TMarkupFontState& entry = mMarkup.Font();
      TTextRun run;
      TVecFont* own = fonts.GetFont(entry.face);
      // In fallback mode the run draws with the fallback font but remembers the markup's own,
      // which is asked for each character to see when to switch back.
      run.font = fallbackMode ? fallback : own;
      run.ownFont = fallbackMode ? own : nullptr;
      run.scale = EmScale(run.font, entry.size);
      run.size = entry.size;
      run.baseline = run.font ? TruncToInt((run.font->GetAscent() + run.font->GetPadding(true)) *
                                           run.scale)
                              : 0;
      run.color = entry.color;
      run.bold = mMarkup.bold;
      run.italic = mMarkup.italic;
      run.underline = mMarkup.underline;
      run.linkId = mMarkup.linkId;
      run.linkColor = mMarkup.linkColor;
      run.outlineWidth = mMarkup.outlineWidth;
      run.outlineColor = mMarkup.outlineColor;
      run.first = pos;
      run.startX = Rnd(x) / 4;
      run.fontIndex = mMarkup.fontIndex;
      float italicShift = 0;
      // A change into or out of italics moves x by a third of the descent or ascent, to allow for
      // the slant. Draw moves its pen at the same changes.
      if (run.italic != prevItalic && run.font) {
        italicShift = run.scale / 3 * (run.italic ? run.font->GetDescent() : run.font->GetAscent());
        x += italicShift;
      }
      prevItalic = run.italic;
      int content = 0;
      bool firstStep = true;

      for (;;) {
        if (!mPlain && s[pos] == '<' && ReadTag(s, n, pos, tag)) {
          // With no characters before the tag, last falls below first, and Draw's glyph loop
          // passes the run by.
          run.last = pos - 1;
          TTagKind kind = Classify(tag);
          const TMarkupFontState& current = mMarkup.Font();
          switch (kind) {
            case kTagBr: {
              int v = 0;
              if (tag.Int("pad", v)) pad += v;
              // Counted as content, so the run keeps its font size and a "<br>" alone still makes
              // a line of full height.
              ++content;
              lineEnded = true;
              break;
            }
            case kTagEndP: ++content; lineEnded = true; break;
            case kTagA:
              if (std::string v; tag.Value("id", v)) mMarkup.linkId = TString(v.c_str());
              if (!tag.Color("color", mMarkup.linkColor, false)) mMarkup.linkColor = current.color;
              break;
            case kTagEndA:
              mMarkup.linkId = TString();
              mMarkup.linkColor = current.color;
              break;
            case kTagB: mMarkup.bold = true; break;
            case kTagEndB: mMarkup.bold = false; break;
            case kTagI: mMarkup.italic = true; break;
            case kTagEndI: mMarkup.italic = false; break;
            case kTagU: mMarkup.underline = true; break;
            case kTagEndU: mMarkup.underline = false; break;
            case kTagCursor:
              run.cursor = true;
              ++content;
              if (firstStep) x -= italicShift;
              break;
            // An alignment tag ends the line, because a line's alignment was fixed when it began;
            // the new one applies from the next line.
            case kTagCenter: mMarkup.PushAlign(1); lineEnded = true; break;
            case kTagLeft: mMarkup.PushAlign(0); lineEnded = true; break;
            case kTagRight: mMarkup.PushAlign(2); lineEnded = true; break;
            case kTagEndCenter: case kTagEndLeft: case kTagEndRight:
              mMarkup.PopAlign();
              lineEnded = true;
              break;
            case kTagFont: {
              // A copy of the current font state, so attributes the tag doesn't name are
              // inherited.
              TMarkupFontState changed = mMarkup.Font();
              int size = 0;
              if (tag.Int("size", size)) changed.size = size;
              tag.Color("color", changed.color, true);
              if (std::string v; tag.Value("face", v)) changed.face = TString(v.c_str());
              mMarkup.PushFont();
              if (mMarkup.fontIndex < TMarkupState::kDepth) mMarkup.fonts[mMarkup.fontIndex] = changed;
              break;
            }
            case kTagEndFont: mMarkup.PopFont(); break;
            case kTagOutline: {
              TColor c;
              if (tag.Color("color", c, false)) mMarkup.outlineColor = c;
              std::string v;
              mMarkup.outlineWidth = tag.Value("size", v) ? float(std::atof(v.c_str())) : 2.0f;
              break;
            }
            case kTagEndOutline:
              mMarkup.outlineWidth = 0;
              mMarkup.outlineColor = TColor();
              break;
            case kTagTab: {
              int tab = 0;
              // An absolute position: pos="50" sets x to 200 quarters. 0 is ignored, as a tabPos
              // of 0 means no tab when the run is drawn.
              if (tag.Int("pos", tab) && tab != 0) {
                x = 4.0f * float(tab);
                run.tabPos = 4 * tab;
              }
              break;
            }
            case kTagNone: break;
          }
          pos = tag.next;
          closeRun(run, content);
          break;
        }

        // A character.
        ++content;
        // Decode moves pos to the character's last byte, so the start is kept for the exits that
        // leave the character to the next run or line.
        const int charFirst = pos;
        uint32_t c = Decode(s, n, pos);
        const bool lastChar = pos >= n - 1;
        // A space is remembered with x before its own width. It clears the hyphen because it is
        // now the later place to break.
        if (c == ' ') {
          spaceIndex = pos;
          spaceX = x;
          hyphen.set = false;
        }
        if (c == '\n') {
          run.last = charFirst - 1;
          ++pos;
          lineEnded = true;
          closeRun(run, content);
          break;
        }
        const float xBefore = x;
        if (!run.font) {
          Log("ERROR: FONT missing in text when attempting to render string %s.", mText.CStr());
        } else {
          int glyph = run.font->FindGlyph(c);
          // The character is left unread and starts a new run in its own font, hence content - 1.
          // This test and the next exclude each other, so a character can't bounce between the
          // fonts.
          if (fallbackMode && run.ownFont && run.ownFont->FindGlyph(c) >= 0) {
            fallbackMode = false;
            run.last = charFirst - 1;
            pos = charFirst;
            closeRun(run, content - 1);
            break;
          }
          if (glyph < 0 && fallback && run.font != fallback && fallback->FindGlyph(c) >= 0) {
            fallbackMode = true;
            run.last = charFirst - 1;
            pos = charFirst;
            closeRun(run, content - 1);
            break;
          }
          // A character that no font has adds no width.
          if (glyph >= 0) {
            float advance = run.font->GetAdvance(glyph), width = run.font->GetWidth(glyph);
            x += carry;
            // A glyph wider than its advance first takes its full width, so that its right edge
            // counts against the line; the next glyph gives the surplus back. With advance 10,
            // width 12 and scale 1, x grows by 12 and carry is -2.
            float w = std::max(advance, width) * run.scale;
            x += w;
            carry = advance < width ? (advance - width) * run.scale : 0;
            if (firstGlyph) {
              firstGlyph = false;
              // Cancels the first glyph's left bearing and starts it 4 quarters, one unit, in.
              // With a bearing of 6 and a scale of 0.5 the offset is 4 - 3 = 1.
              firstGlyphOffset = 4 - run.font->GetLeftBearing(glyph) * run.scale;
              x += firstGlyphOffset;
              firstRunOutline = run.outlineWidth;
            }
            lastOutline = run.outlineWidth;
            // Leaves one unit free plus the outlines at both ends. For a width of 100 without
            // outlines, x = 396 still fits (400), while 397 gives 401 and breaks.
            const bool overflow =
                Rnd(x + 4 * (1 + firstRunOutline + lastOutline)) > 4 * mWidth;
            if (overflow) {
              // A hyphen that is set lies after the last space, since a space clears it, so it is
              // tried first.
              if (hyphen.set) {
                // Break at the soft hyphen: it ends the line, drawn.
                x = hyphen.x;
                TTextRun back = run;
                // Takes off the runs made after the hyphen and then the run it closed, which goes
                // back on with the hyphen as its last character.
                while (int(line->runs.size()) >= hyphen.runCount) {
                  back = line->runs.back();
                  line->runs.pop_back();
                }
                back.last = hyphen.index;
                // Tags behind the break are read again on the next line. Without setting the depth
                // back, a font tag among them would be pushed twice.
                mMarkup.fontIndex = hyphen.fontIndex;
                pos = hyphen.index + 1;
                closeRun(back, 1);
              } else if (spaceX != 0) {
                x = spaceX;
                TTextRun back = run;
                back.last = spaceIndex - 1;
                // Steps back to the run the space lies in and ends it just before the space. In
                // "ab cd" the space is at 2, so the line keeps 0 to 1 and the next starts at 3,
                // without the space.
                while (spaceIndex < back.first && !line->runs.empty()) {
                  back = line->runs.back();
                  line->runs.pop_back();
                  back.last = std::min(back.last, spaceIndex - 1);
                }
                mMarkup.fontIndex = back.fontIndex;
                pos = spaceIndex + 1;
                closeRun(back, 1);
              } else if (charsInLine == 0 || IsLegacyLineWrap()) {
                // The first character stays on its line even when it is too wide; passing it on
                // would make empty lines without end.
                run.last = pos;
                ++pos;
                closeRun(run, content);
              } else {
                // With no place to break, the character moves to the next line and its width comes
                // off again.
                x = xBefore;
                run.last = charFirst - 1;
                pos = charFirst;
                closeRun(run, content - 1);
              }
              lineEnded = true;
              break;
            }
            if (c == kSoftHyphen) {
              // A break candidate: takes no room unless a break uses it.
              run.last = charFirst - 1;
              hyphen.set = true;
              hyphen.index = pos;
              hyphen.x = x;
              hyphen.runCount = int(line->runs.size()) + 1;
              x -= w;
              ++pos;
              ++charsInLine;
              closeRun(run, content - 1);
              hyphen.fontIndex = mMarkup.fontIndex;
              break;
            }
          }
        }
        ++charsInLine;
        if (lastChar) {
          run.last = pos;
          ++pos;
          closeRun(run, content);
          break;
        }
        ++pos;
        firstStep = false;
      }
    }

    // Close the line.
    for (const TTextRun& run : line->runs) {
      // Runs without content have size and baseline 0, so they don't raise the line.
      line->height = std::max(line->height, run.size);
      line->baseline = std::max(line->baseline, run.baseline);
    }
    line->height += pad;
    int w = Rnd(x) / 4;
    if (lineAlign & kCenterX) {
      line->x = mWidth / 2;
      line->xOffset = -float(w) / 2;
    } else if (lineAlign & kRight) {
      line->x = mWidth - Rnd(lastOutline) - 1;
      line->xOffset = -float(w);
    } else {
      line->x = Rnd(firstRunOutline);
      line->xOffset = 0;
    }
    line->xOffset += firstGlyphOffset / 4 + 0.5f;
    mTotalHeight += line->height;
    mLines.push_back(std::move(line));
  }

  if (mFlags & kCenterY) {
    // The same split into a fixed anchor and an offset to be scaled, here for the height of all
    // lines.
    mTop = mHeight / 2;
    mYOffset = -float(mTotalHeight) / 2;
  } else if (mFlags & kBottom) {
    mTop = mHeight;
    mYOffset = -float(mTotalHeight);
  } else {
    mTop = 0;
    mYOffset = 0;
  }
}

// The index of the first line to show so that the end of the text fits. Three lines of height 10
// in a height of 25, at scale 1 without spacing, sum to 10, 20 and 30, so the result is 1; it is 0
// when everything fits.
int TTextLayout::CountLinesFromEnd(float scale, int spacing) const {
  float sum = 0;
  for (int i = int(mLines.size()) - 1; i >= 0; --i) {
    sum += scale * float(mLines[i]->height + spacing);
    if (sum > float(mHeight)) return i + 1;
  }
  return 0;
}

void TTextLayout::Draw(const TVec2& position, int heightLimit, float scale, int spacing,
                       float alpha, const std::shared_ptr<TTexture>& target) {
  TQvMiniVecDraw* vd = GetVecDraw();
  if (scale < 0 || mLines.empty() || !vd) return;
  TVec2 pos = position;
  float factor = 1;
  bool scaled = false;
  // Without a target the text goes to the viewport, so its corner and scale apply; a target
  // texture gets the position as given.
  if (!target) {
    TRect viewport;
    TRenderer::Instance()->GetViewport(viewport);
    pos.x += float(viewport.left);
    pos.y += float(viewport.top);
    scaled = ViewScale(factor);
  }
  const float S = scaled ? scale * factor : scale;
  vd->mCopyMode = mCopyMode;
  vd->mBlendMode = mBlendMode;
  vd->mCos = mCos;
  vd->mSin = mSin;
  float Y = mSpriteRule ? float(mTop) / scale + mYOffset : scale * mYOffset + float(mTop);
  int first = std::max(0, TruncToInt(mFirstLine));
  pos.y -= scale * (mFirstLine - std::trunc(mFirstLine)) * float(mFontSize);
  const char* s = mText.CStr();
  const int n = mText.Length();

  for (size_t li = size_t(first); li < mLines.size(); ++li) {
    const TTextLine& line = *mLines[li];
    float B = mSpriteRule ? scale * (float(mFontSize) + Y) : scale * float(line.height) + Y;
    // Lines whose bottom edge lies outside the limit are skipped, but Y still moves on below.
    if (B >= 0 && B <= float(heightLimit)) {
      float penX = 0, penY = 0;
      bool prevItalic = false;
      for (const TTextRun& run : line.runs) {
        vd->mItalic = run.italic;
        vd->mStroke[0] = vd->mStroke[1] = 0;
        const bool outlined = run.outlineWidth != 0;
        // The link colour shows only while a link is hovered, and then on every run with that id,
        // so a link broken over two lines lights up as one.
        const TColor& textColor =
            !mHovered.CStr()[0] || !(mHovered == run.linkId) ? run.color : run.linkColor;
        if (outlined) {
          vd->mStroke[0] = run.outlineWidth;
          vd->AddColor(255, run.outlineColor, alpha);
        }
        if (run.bold) {
          int k = outlined ? 1 : 0;
          vd->mStroke[k] = scale * float(run.size) * 0.0125f;
          vd->AddColor(outlined ? 254 : 255, textColor, alpha);
          // Widens the outline by the bold stroke, or the thickened letters would cover part of
          // it.
          if (outlined) vd->mStroke[0] += vd->mStroke[1];
        }
        if (scaled) {
          vd->mStroke[0] *= factor;
          vd->mStroke[1] *= factor;
        }
        float ox = scale * line.xOffset + float(line.x);
        float oy = scale * (float(line.baseline) / 4 + Y);
        if (mSin != 0) {
          float dx = ox - float(mPivotX), dy = oy - float(mPivotY);
          // Turns the run's origin about the pivot: at 90 degrees with the pivot at (0, 0), (10,
          // 0) becomes (0, 10). The pen advances below follow the same angle.
          ox = float(mPivotX) + mCos * dx - mSin * dy;
          oy = float(mPivotY) + mSin * dx + mCos * dy;
        }
        if (scaled) {
          // The position is rounded to a whole pixel before the line's own offset is added.
          ox = float(TruncToInt(factor * pos.x + 0.5f)) + factor * ox;
          oy = float(TruncToInt(factor * pos.y + 0.5f)) + factor * oy;
        } else {
          ox += pos.x;
          oy += pos.y;
        }
        vd->SetOrigin(ox, oy, target);
        vd->AddColor(1, textColor, alpha);
        if (run.italic != prevItalic && run.font) {
          float shift = scale * run.scale / 3 *
                        (run.italic ? run.font->GetDescent() : run.font->GetAscent());
          penX += mCos * shift;
          penY += mSin * shift;
        }
        prevItalic = run.italic;
        const float underX = penX, underY = penY;
        float underline = 0;
        if (run.font) {
          for (int i = std::max(run.first, 0); i <= run.last && i < n; ++i) {
            // Decode moves i to the character's last byte, so the loop's ++i reaches the next
            // character.
            int glyph = run.font->FindGlyph(Decode(s, n, i));
            if (glyph < 0) continue;
            vd->mXScale = S * run.scale;
            vd->mYScale = run.font->GetFitScale(glyph) * vd->mXScale;
            vd->DrawOutline(run.font->GetOutline(glyph), Rnd(penX), TruncToInt(penY));
            float advance = run.font->GetAdvance(glyph);
            penX += mCos * advance * run.scale * S;
            penY += mSin * advance * run.scale * S;
            // Summed unscaled, because the underline's x scale brings in the factors.
            underline += advance;
          }
        }
        if (run.tabPos) {
          penX = mCos * float(run.tabPos);
          penY = mSin * float(run.tabPos);
        }
        if (run.cursor && run.font) {
          vd->mXScale = 1.0f;
          vd->mYScale = run.scale * S;
          vd->DrawMarkerRect(0, float(Rnd(-run.font->GetAscent())), 3,
                             float(Rnd(run.font->GetDescent())), Rnd(penX), TruncToInt(penY));
        }
        if (run.underline) {
          vd->mItalic = false;
          vd->mStroke[0] = vd->mStroke[1] = 0;
          // The bar is one unit wide and gets stretched to the run's length: advances adding up to
          // 50 with a combined scale of 2 give 100.
          vd->mXScale = run.scale * S * underline;
          vd->mYScale = 1.0f;
          vd->DrawMarkerRect(0, 8, 1, 11, Rnd(underX), TruncToInt(underY));
        }
      }
    }
    Y += float(line.height + spacing);
  }
  vd->End();
}

// The point is in the layout's own coordinates, before scale and rotation, with the first shown
// line at the top.
TString TTextLayout::GetCommandAt(const TTextPoint& point, int spacing) const {
  float y = float(mTop) + mYOffset;
  for (size_t li = size_t(std::max(0, TruncToInt(mFirstLine))); li < mLines.size(); ++li) {
    const TTextLine& line = *mLines[li];
    // The spacing above a line belongs to it: a line at y = 20, 10 high with spacing 4, takes 16
    // up to but not including 30, where the next begins. That leaves no gap between lines.
    if (y - float(spacing) <= float(point.y) && float(point.y) < y + float(line.height)) {
      for (const TTextRun& run : line.runs) {
        float left = float(line.x) + line.xOffset;
        // The right edge is excluded, so a point where two runs meet belongs to the second.
        if (left + float(run.startX) <= float(point.x) && float(point.x) < left + float(run.endX))
          return run.linkId;
      }
      return TString();
    }
    y += float(spacing + line.height);
  }
  return TString();
}

// True only when the hovered link changed, which tells the caller that Draw would now colour the
// runs differently. A null point clears the hover.
bool TTextLayout::UpdateHoverCommand(const TTextPoint* point, int spacing) {
  TString command = point ? GetCommandAt(*point, spacing) : TString();
  if (command == mHovered) return false;
  mHovered = command;
  return true;
}

void TTextLayout::GetBounds(TRect& out, float scale) const {
  out.top = mTop + TruncToInt(scale * mYOffset);
  out.bottom = TruncToInt(scale * float(mTotalHeight) + float(out.top));
  bool any = false;
  int left = 0, right = 0;
  for (size_t li = size_t(std::max(0, TruncToInt(mFirstLine))); li < mLines.size(); ++li) {
    const TTextLine& line = *mLines[li];
    if (line.runs.empty()) continue;
    float base = float(line.x) + scale * line.xOffset;
    int l = TruncToInt(scale * float(line.runs.front().startX) + base);
    int r = TruncToInt(scale * float(line.runs.back().endX) + base);
    // The first line sets left outright; taking the minimum with the initial 0 would hide a
    // positive left edge.
    left = any ? std::min(left, l) : l;
    right = std::max(right, r);
    any = true;
  }
  out.left = any ? left : 0;
  out.right = std::max(right, 0);
}

// The rectangle gives only the position and the height limit. Its width isn't used, as the line
// breaks come from the layout's own width.
void DrawTextInRect(TTextLayout* layout, const TRect& rect, float scale, int spacing, float alpha,
                    const std::shared_ptr<TTexture>& target) {
  if (!layout) return;
  layout->Draw(TVec2(float(rect.left), float(rect.top)), rect.Height(), scale, spacing, alpha,
               target);
}
