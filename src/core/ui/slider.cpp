/*
 * Runs a slider whose value from 0 to 1 follows a thumb image dragged along a rail of up to three
 * textures. Init reads the style, then sets the rails and the thumb, which together decide the
 * thickness. Mouse presses start a drag or ask for a page step, moves turn the position into a
 * value through SetValue, and the release ends the drag. The parent hears of all this through
 * bubbled messages carrying the slider's name.
 */
#include "core/ui/slider.h"

#include <cmath>
#include <cstdlib>

#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/script/windowstyle.h"
#include "core/ui/image.h"
#include "core/ui/message.h"
#include "core/ui/windowmanager.h"

TSlider::TSlider() : mThumb(new TImage(true)) {}

TSlider::~TSlider() {
  mThumbTexture.reset();
  mRolloverTexture.reset();
  mRailTop.reset();
  mRailMiddle.reset();
  mRailBottom.reset();
  // The thumb joins the child list only in SetThumbImages; until then it has no parent and must be
  // deleted here.
  if (!mThumb->GetParent()) delete mThumb;
}

void TSlider::Send(int kind) {
  TWindow* parent = GetParent();
  if (!parent) return;
  parent->BubbleMessage(new TMessage(kind, GetName(), nullptr));
}

// Clamps to 0 .. 1 and turns NaN, the one value unequal to itself, into 0. The thumb moves even
// when silent; only the message is left out.
void TSlider::SetValue(float value, bool silent) {
  if (!(value == value)) value = 0;
  mValue = value < 0 ? 0 : (value > 1 ? 1 : value);
  PlaceThumb();
  if (!silent) Send(kSliderValChanged);
}

// The thumb travels the slider's length less its own: at value 0.5, a 20 wide thumb on a 200 wide
// slider stands at 90, and at 1 it ends flush at 180.
void TSlider::PlaceThumb() {
  if (mHorizontal)
    mThumb->SetPosition(static_cast<int>(mValue * static_cast<float>(Width() - mThumb->Width())), mYOffset);
  else
    mThumb->SetPosition(mYOffset, static_cast<int>(mValue * static_cast<float>(Height() - mThumb->Height())));
}

// Takes the largest of the scaled rail widths and the thumb's extent plus its offset: a 16 wide
// rail at scale 1 with a 24 high thumb at offset -4 gives 28. A rail texture's width lies across
// the rail in both orientations.
void TSlider::UpdateThickness() {
  mThickness = 0;
  for (const auto* piece : {&mRailTop, &mRailMiddle, &mRailBottom}) {
    if (!*piece) continue;
    float across = mScale * static_cast<float>((*piece)->GetWidth());
    if (across > static_cast<float>(mThickness)) mThickness = static_cast<int>(across);
  }
  int t = std::abs(mYOffset) + (mHorizontal ? mThumb->Height() : mThumb->Width());
  if (t > mThickness) mThickness = t;
  if (mHorizontal)
    SetSize(Width(), mThickness);
  else
    SetSize(mThickness, Height());
}

void TSlider::SetRails(std::shared_ptr<TTexture> top, std::shared_ptr<TTexture> middle,
                       std::shared_ptr<TTexture> bottom) {
  mRailTop = std::move(top);
  mRailMiddle = std::move(middle);
  mRailBottom = std::move(bottom);
  UpdateThickness();
}

void TSlider::SetThumbImages(std::shared_ptr<TTexture> thumb, std::shared_ptr<TTexture> rollover) {
  mThumbTexture = std::move(thumb);
  mRolloverTexture = std::move(rollover);
  mThumb->SetTexture(mThumbTexture, mScale);
  if (!mThumb->GetParent()) AddChild(mThumb, true);
  UpdateThickness();
}

void TSlider::ShowThumb(bool rollover) { mThumb->SetTexture(rollover ? mRolloverTexture : mThumbTexture, mScale); }

void TSlider::Init(TWindowStyle& style) {
  TWindow::Init(style);
  // A repeated Init only runs the base class part and keeps the slider's own state.
  if (mInitialised) return;
  mInitialised = true;
  double w = style.GetNumber("w", 0), h = style.GetNumber("h", 0);
  double hslider = style.GetNumber("hslider", -1);
  // An hslider of 0 or more decides the direction; otherwise the slider is horizontal only if
  // wider than high, so equal sides make it vertical.
  mHorizontal = hslider >= 0 ? hslider != 0 : static_cast<int>(w) > static_cast<int>(h);
  TString railTop = style.GetString("railtop", ""), railMid = style.GetString("railmid", "");
  TString railBot = style.GetString("railbot", ""), image = style.GetString("sliderimage", "");
  TString rollover = style.GetString("sliderrollimage", ""), name = style.GetString("name", "");
  float scale = static_cast<float>(style.GetNumber("scale", 1.0));
  mYOffset = style.GetInt("yoffset", 0, -4096, 4096);
  SetValue(static_cast<float>(style.GetNumber("value", 0)), true);
  std::shared_ptr<TTexture> thumb = image.Length() ? TTexture::Get(image, 0) : nullptr;
  std::shared_ptr<TTexture> roll = rollover.Length() ? TTexture::Get(rollover, 0) : nullptr;
  SetName(name);
  // Set before the rails and the thumb, whose sizes are computed with it.
  mScale = scale;
  SetRails(railTop.Length() ? TTexture::Get(railTop, 0) : nullptr,
           railMid.Length() ? TTexture::Get(railMid, 0) : nullptr,
           railBot.Length() ? TTexture::Get(railBot, 0) : nullptr);
  SetThumbImages(thumb, roll);
  // Placed again now that the thumb and the slider have their final sizes; the earlier SetValue
  // worked without them.
  PlaceThumb();
}

// Fills two triangles for one rail piece starting at offset and returns its length along the rail,
// which Draw adds to place the next piece. A null texture gives 0 and leaves the vertices unset.
int TSlider::BuildRailPiece(const TTexture* texture, int offset, bool stretch, TDxVertex out[6]) const {
  if (!texture) return 0;
  float w = static_cast<float>(texture->GetWidth());
  float h = static_cast<float>(texture->GetHeight());
  float ownHeight = h;
  if (stretch) {
    int top = mRailTop ? mRailTop->GetHeight() : 0;
    int bottom = mRailBottom ? mRailBottom->GetHeight() : 0;
    // The middle piece takes what the ends leave: a rail of 200 with two ends of 16 gives 168. On
    // a rail shorter than its ends it shrinks to 0.
    h = static_cast<float>(std::max(RailLength() - top - bottom, 0));
  }
  // Centres the piece across the slider: thickness 28 and width 16 leave 6 on each side.
  int across = ((mHorizontal ? Height() : Width()) - static_cast<int>(w)) / 2;
  int surfaceW = 0, surfaceH = 0;
  texture->GetSurfaceSize(surfaceW, surfaceH);
  // The picture may fill only part of its surface: 20 pixels of a 32 wide surface end at u 0.625.
  // The texture's own height is used for v, so a stretched piece shows its whole picture once.
  float u1 = surfaceW ? w / static_cast<float>(surfaceW) : 0;
  float v1 = surfaceH ? ownHeight / static_cast<float>(surfaceH) : 0;
  static const float kCorners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 6; ++i) {
    float a = kCorners[i][0], b = kCorners[i][1];
    float acrossPos = static_cast<float>(across) + a * w;
    float alongPos = static_cast<float>(offset) + b * h;
    TDxVertex& v = out[i];
    // A horizontal rail swaps the axes, so the texture's height runs along x.
    v.x = mHorizontal ? alongPos : acrossPos;
    v.y = mHorizontal ? acrossPos : alongPos;
    v.z = 0.1f;
    v.w = 0.5f;
    v.diffuse = TColor32(255, 255, 255, 255);
    v.specular = TColor32(0, 0, 0, 255);
    v.u = a * u1;
    v.v = b * v1;
  }
  return static_cast<int>(h);
}

void TSlider::Draw() {
  T2dDrawScope scope;
  TRenderer* renderer = TRenderer::Instance();
  int offset = 0;
  const std::shared_ptr<TTexture>* pieces[3] = {&mRailTop, &mRailMiddle, &mRailBottom};
  for (int i = 0; i < 3; ++i) {
    TDxVertex vertices[6];
    int length = BuildRailPiece(pieces[i]->get(), offset, i == 1, vertices);
    // Done on the first pass even without a top piece, so the later pieces get the same modes.
    if (i == 0) {
      renderer->SetBlendMode(0);
      renderer->SetCullMode(0);
    }
    if (!*pieces[i]) continue;
    renderer->SetTexture(*pieces[i]);
    renderer->DrawVertices(4, TVertexSet(vertices, 6));
    offset += length;
  }
}

TRect TSlider::ThumbRect() const { return mThumb->GetRect(); }

// A press on the thumb starts a drag. A press elsewhere leaves the value alone and only asks the
// parent for a page step: up before the thumb's start, down from there on.
bool TSlider::OnMouseDown(const TPoint& p) {
  if (!mThumb) return false;
  TRect thumb = ThumbRect();
  if (RectContains(thumb, p)) {
    mDragging = 1;
    if (TWindowManager* manager = GetWindowManager()) manager->AddMouseOver(this);
    return true;
  }
  int along = mHorizontal ? p.x : p.y;
  int start = mHorizontal ? thumb.left : thumb.top;
  Send(along < start ? kSliderPageUp : kSliderPageDown);
  return true;
}

bool TSlider::OnMouseMove(const TPoint& p) {
  TWindowManager* manager = GetWindowManager();
  // During a drag the thumb keeps its rollover image and the slider stays registered for
  // mouse-over, even with the pointer outside.
  ShowThumb(RectContains(ThumbRect(), p) || mDragging);
  if (RectContains(GetClientRect(), p) || mDragging) {
    if (manager) manager->AddMouseOver(this);
  } else {
    if (manager) manager->RemoveMouseOver(this);
    ShowThumb(false);
  }
  if (!mDragging) return false;
  int length = RailLength();
  if (length <= 0) return true;
  // Position 50 on a length of 200 gives 0.25. Positions beyond either end are clamped by
  // SetValue, which reports to the parent on each move of a drag.
  SetValue(static_cast<float>(mHorizontal ? p.x : p.y) / static_cast<float>(length), false);
  return true;
}

bool TSlider::OnMouseUp(const TPoint& p) {
  if (!mDragging) return false;
  // Cleared first, so the thumb image now depends only on where the pointer is.
  mDragging = 0;
  ShowThumb(RectContains(ThumbRect(), p));
  if (!RectContains(GetClientRect(), p)) {
    if (TWindowManager* manager = GetWindowManager()) manager->RemoveMouseOver(this);
    ShowThumb(false);
  }
  Send(kSliderMouseUp);
  return true;
}

bool TSlider::OnMouseLeave() {
  // A drag goes on outside the window, so the rollover image and the registration stay until the
  // button is released.
  if (mDragging) return true;
  ShowThumb(false);
  if (TWindowManager* manager = GetWindowManager()) manager->RemoveMouseOver(this);
  return true;
}
