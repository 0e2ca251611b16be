// Text layout: a UTF-8 text with inline markup laid out in lines of uniformly styled runs inside
// a box, drawn through the glyph rasteriser to the screen or into a texture.
//
// Markup: <br pad='n'>, </p>, <a id='x' color='#rrggbb'>, </a>, <b>, <i>, <u> (and closers),
// <cursor>, <center>/<left>/<right> (and closers), <font size='n' color='#rrggbb' face='name'>,
// </font>, <outline color='#rrggbb' size='n'>, </outline>, <tab pos='n'>. A backslash takes the
// next character literally.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "core/platform/tstring.h"
#include "core/platform/vecmath.h"
#include "core/render/color.h"
#include "core/render/rect.h"

class TTexture;
class TVecFont;

// A point in a layout's own pixels.
struct TTextPoint {
  int x = 0, y = 0;
};

struct TTextRun {
  TVecFont* font = nullptr;      // the glyphs' font (the fallback font for a fallback run)
  float scale = 0;               // quarter pixels per font unit
  int size = 0;                  // pixels; 0 for a run without content
  int baseline = 0;              // quarter pixels below the line top
  TVecFont* ownFont = nullptr;   // the run's own font while it uses the fallback font
  TColor color;
  bool bold = false, italic = false, underline = false, cursor = false;
  int first = -2, last = -2;     // byte indices, inclusive
  int startX = 0, endX = 0;      // pixels from the line start
  TString linkId;
  TColor linkColor;
  float outlineWidth = 0;
  TColor outlineColor;
  int tabPos = 0;                // quarter pixels, when the run ends at a tab tag
  int fontIndex = 0;
};

struct TTextLine {
  int height = 0;
  int baseline = 0;    // quarter pixels
  int x = 0;           // anchor, pixels
  float xOffset = 0;   // pixels added to the anchor
  std::vector<TTextRun> runs;
};

struct TMarkupFontState {
  TString face;
  int size = 16;
  TColor color;
};

// Markup state of a layout pass. Both stacks hold 32 entries; deeper pushes are counted but store
// nothing, so pops stay balanced.
struct TMarkupState {
  static constexpr int kDepth = 32;
  TMarkupFontState fonts[kDepth];
  int fontIndex = 0;
  bool bold = false, italic = false, underline = false;
  int align[kDepth] = {-1};
  int alignIndex = 0;
  TString linkId;
  TColor linkColor;
  float outlineWidth = 0;
  TColor outlineColor;

  void Reset();
  const TMarkupFontState& Font() const { return fonts[std::min(fontIndex, kDepth - 1)]; }
  int Align() const { return align[std::min(alignIndex, kDepth - 1)]; }
  void PushFont();
  void PopFont() { fontIndex = std::max(fontIndex - 1, 0); }
  void PushAlign(int value);
  void PopAlign() { alignIndex = std::max(alignIndex - 1, 0); }
};

class TTextLayout {
 public:
  enum : int { kCenterX = 1, kRight = 2, kCenterY = 4, kBottom = 8 };

  static TTextLayout* Create(const TString& text, int width, int height, int flags,
                             const char* fontName, int size, const TColor& color);
  static void Delete(TTextLayout* layout) { delete layout; }
  TTextLayout();
  ~TTextLayout();
  TTextLayout(const TTextLayout&) = delete;
  TTextLayout& operator=(const TTextLayout&) = delete;

  // Each setter lays the text out again when the value changes.
  void SetText(const TString& text);
  // Plain: every character of the text is shown as it is, '<' included (no markup). For text that
  // is data (server texts, player names).
  void SetPlain(bool plain);
  void SetFont(const char* name);
  void SetFontSize(int size);
  void SetAlignment(int flags);
  void SetColor(const TColor& color);
  // Always lays out again.
  void SetRotation(float degrees, int pivotX, int pivotY);
  void SetSize(int width, int height);

  const TString& GetText() const { return mText; }
  const TString& GetFontName() const { return mFontName; }
  int GetFontSize() const { return mFontSize; }
  int GetLineCount() const { return int(mLines.size()); }
  // How many times the text was laid out so far.
  int GetLayoutCount() const { return mLayoutCount; }
  const TTextLine& GetLine(int i) const { return *mLines[i]; }
  int GetTotalHeight() const { return mTotalHeight; }
  int GetTop() const { return mTop; }
  float GetYOffset() const { return mYOffset; }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  // The first line index from which the rest fits in the box; 0 when everything fits.
  int CountLinesFromEnd(float scale, int spacing) const;

  void Draw(const TVec2& position, int heightLimit, float scale, int spacing, float alpha,
            const std::shared_ptr<TTexture>& target);
  // The link id under a point in the layout's own pixels; empty for none.
  TString GetCommandAt(const TTextPoint& point, int spacing) const;
  // True when the hovered link changed (null: the pointer left).
  bool UpdateHoverCommand(const TTextPoint* point, int spacing);
  const TString& GetHoverCommand() const { return mHovered; }
  void GetBounds(TRect& out, float scale) const;

  // Drawn into a texture: copy (replace pixels) or blend (alpha over alpha) write modes.
  bool mCopyMode = false;
  bool mBlendMode = false;
  // Index of the first line drawn; its fraction scrolls the block up.
  float mFirstLine = 0;
  // Vertical placement of text sprites.
  bool mSpriteRule = false;

 private:
  void Layout();

  TString mText;
  int mLayoutCount = 0;
  TMarkupState mMarkup;
  int mTop = 0;
  int mTotalHeight = 0;
  int mWidth = 0, mHeight = 0;
  float mCos = 1, mSin = 0;
  int mPivotX = 0, mPivotY = 0;
  std::vector<std::shared_ptr<TTextLine>> mLines;
  TString mFontName = "__DEFAULT";
  int mFontSize = 16;
  TColor mColor;
  float mYOffset = 0;
  TString mHovered;
  int mFlags = 0;
  bool mPlain = false;
};

// Draws the layout at the rectangle's top-left corner, limited to its height.
void DrawTextInRect(TTextLayout* layout, const TRect& rect, float scale, int spacing, float alpha,
                    const std::shared_ptr<TTexture>& target);
