// The program's own mouse pointer on the device context.
//
// The pointer is blended into the back buffer just before a present and taken out again right
// after it, so the presented picture (front buffer and window) shows it while the back buffer,
// which frames keep drawing on and render targets read back, never holds it between frames. The
// screen under the pointer is kept in a save surface; a composite surface takes the blend.
// The front buffer is not shown on its own, so the pointer is drawn only when a frame presents:
// a mouse move outside a frame records the position and asks the windows for a redraw.
#include "core/render/cursor.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/render/directx.h"
#include "core/render/displayenv.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/renderstate.h"
#include "core/render/texture.h"

namespace {

constexpr const char* kSourceName = "cursor.cpp";
constexpr int kSystemCursorSize = 32;

// Position and width of one colour channel in a pixel. A green mask of 0x07E0 gives shift 5, bits
// 6 and a Max() of 63; a zero mask gives 0 for all three.
struct TField {
  int shift = 0, bits = 0;
  explicit TField(uint32_t mask) : shift(mask ? std::countr_zero(mask) : 0), bits(std::popcount(mask)) {}
  uint32_t Max() const { return (1u << bits) - 1; }
};

// A 15-bit pixel still occupies two bytes, while 15 / 8 would give 1.
int BytesPerPixel(const TDevPixelFormat& format) { return format.bitCount == 15 ? 2 : format.bitCount / 8; }

using TPixelTest = bool (*)(uint32_t argb, uint8_t& alpha);

// Cuts each row into runs of neighbouring visible pixels, so that the blend never meets a hidden
// one. The pitch counts pixels, not bytes. A row of hidden, visible, visible, hidden, visible
// gives a run of two pixels at x 1 and a run of one at x 4.
TCursorRuns BuildRuns(const TDevPixelFormat& format, const uint32_t* pixels, int pitch, int width, int height,
                      TPixelTest visible) {
  TCursorRuns runs;
  // A run stores its start in 16 bits, so larger pictures are cut off.
  width = std::min(width, 0xFFFF);
  height = std::min(height, 0xFFFF);
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * pitch;
    // Points into the vector, whose elements may move when it grows; a run is therefore added only
    // while this is null, and the pointer is taken anew afterwards.
    TCursorRun* run = nullptr;
    for (int x = 0; x < width; ++x) {
      uint8_t alpha = 0;
      if (!visible(row[x], alpha)) {
        run = nullptr;
        continue;
      }
      if (!run) {
        runs.emplace_back();
        run = &runs.back();
        run->x = static_cast<uint16_t>(x);
        run->y = static_cast<uint16_t>(y);
      }
      uint32_t v = row[x];
      run->pixels.push_back(PremultiplyColour(format, uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), alpha));
    }
  }
  return runs;
}

// Hides near-magenta: red and blue from 248 up with green exactly 0. That includes 0xF800F8, which
// is full magenta cut to five bits per channel (31 << 3 = 248). Visible pixels count as opaque,
// whatever their alpha byte holds.
bool ColourKeyVisible(uint32_t v, uint8_t& alpha) {
  uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
  alpha = 255;
  return !(r >= 248 && b >= 248 && g == 0);
}

bool AlphaVisible(uint32_t v, uint8_t& alpha) {
  alpha = static_cast<uint8_t>(v >> 24);
  return alpha != 0;
}

// The intersection; empty (all zero) when they don't meet.
TDevRect Intersect(const TDevRect& a, const TDevRect& b) {
  TDevRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return TDevRect{};
  return r;
}

bool IsEmpty(const TDevRect& r) { return r.left >= r.right || r.top >= r.bottom; }

TDevRect Offset(const TDevRect& r, int dx, int dy) {
  return TDevRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

// Reduces the channels to the widths of the display format and multiplies them by alpha ahead of
// time, which leaves the blend one multiplication per channel. With a 5-bit red field, red 200 at
// alpha 128 becomes 200 >> 3 = 25, then 25 * 128 = 3200, with an inverse of 127. The largest
// product, 255 * 255 = 65025, fits 16 bits.
TCursorPixel PremultiplyColour(const TDevPixelFormat& format, uint8_t red, uint8_t green, uint8_t blue,
                               uint8_t alpha) {
  TCursorPixel p;
  const uint32_t masks[3] = {format.redMask, format.greenMask, format.blueMask};
  const uint8_t channels[3] = {red, green, blue};
  for (int i = 0; i < 3; ++i) {
    TField field(masks[i]);
    uint32_t value = field.bits >= 8 ? channels[i] : channels[i] >> (8 - field.bits);
    p.product[i] = static_cast<uint16_t>(value * alpha);
  }
  p.inverse = static_cast<uint8_t>(255 - alpha);
  return p;
}

TCursorRuns BuildColourKeyRuns(const TDevPixelFormat& format, const uint32_t* pixels, int pitch, int width,
                               int height) {
  return BuildRuns(format, pixels, pitch, width, height, ColourKeyVisible);
}

TCursorRuns BuildAlphaRuns(const TDevPixelFormat& format, const uint32_t* pixels, int pitch, int width,
                           int height) {
  return BuildRuns(format, pixels, pitch, width, height, AlphaVisible);
}

// Blends the runs into locked pixels. The area is in picture coordinates and bits points at its
// top left corner, so runs are clipped to the area and addressed relative to it. With an area from
// x 10 to 32, a run of 8 pixels at x 6 contributes its pixels 4 to 7, written from the start of
// the row.
void BlendCursorRuns(const TCursorRuns& runs, const TDevPixelFormat& format, uint8_t* bits, int pitch,
                     const TDevRect& area) {
  int bytes = BytesPerPixel(format);
  if (bytes < 2 || bytes > 4 || !bits) return;
  const TField fields[3] = {TField(format.redMask), TField(format.greenMask), TField(format.blueMask)};
  const uint32_t colourMask = format.redMask | format.greenMask | format.blueMask;
  for (const TCursorRun& run : runs) {
    if (run.y < area.top || run.y >= area.bottom) continue;
    int first = std::max<int>(run.x, area.left);
    int last = std::min<int>(run.x + static_cast<int>(run.pixels.size()), area.right);
    uint8_t* row = bits + static_cast<size_t>(run.y - area.top) * pitch;
    for (int x = first; x < last; ++x) {
      const TCursorPixel& p = run.pixels[static_cast<size_t>(x - run.x)];
      uint8_t* at = row + static_cast<size_t>(x - area.left) * bytes;
      // A pixel of two or three bytes fills only the low end of the word, given little-endian
      // order, so the rest must start at zero.
      uint32_t v = 0;
      std::memcpy(&v, at, bytes);
      // Bits outside the colour masks keep what the surface had.
      uint32_t out = v & ~colourMask;
      for (int i = 0; i < 3; ++i) {
        uint32_t d = (v >> fields[i].shift) & fields[i].Max();
        // Division by 255, rounded to nearest. The 5-bit red 25 at alpha 128 over a background of
        // 10 gives (10 * 127 + 3200 + 127) / 255 = 18.
        uint32_t blended = (d * p.inverse + p.product[i] + 127) / 255;
        out |= std::min(blended, fields[i].Max()) << fields[i].shift;
      }
      std::memcpy(at, &out, bytes);
    }
  }
}

// The context holds a raw pointer to its listener; clearing it lets SetCursorImage make a new one
// later.
MouseTextureListener::~MouseTextureListener() {
  if (mContext) mContext->mCursor.listener = nullptr;
}

// True means only that a context was there to serve. Whether the picture came back is told by
// needsImageRestore, which makes the next present try again.
bool MouseTextureListener::Run() {
  if (!mContext) return false;
  mContext->RestoreMouseImage();
  return true;
}

// ---- The device context's pointer -----------------------------------------------------------

bool TDXContext::HasWindowedHardwareCursor() const { return mCursor.hardwareCursor && mDisplay.IsWindowed(); }

// Undoes the present transform first and the view scale second. At a scale of 2, picture position
// 301 becomes 150, since the cast truncates; a scale of 0 or below is ignored.
void TDXContext::WindowToGame(int& x, int& y) {
  if (mDevice && mDevice->HasDisplay()) mDevice->GetPresentTransform().WindowToPicture(x, y, x, y);
  float scale = GetDisplayEnvironment()->GetViewScale();
  if (scale > 0.0f && scale != 1.0f) {
    x = static_cast<int>(x / scale);
    y = static_cast<int>(y / scale);
  }
}

// Takes no lock itself; its callers here hold mMouseMutex.
void TDXContext::ReadMousePosition() {
  int x = 0, y = 0;
  GetDisplayEnvironment()->GetMouseInWindow(x, y);
  WindowToGame(x, y);
  mCursor.positionX = x;
  mCursor.positionY = y;
}

void TDXContext::GetMousePosition(int& x, int& y) {
  std::lock_guard<std::recursive_timed_mutex> lock(mMouseMutex);
  ReadMousePosition();
  x = mCursor.positionX;
  y = mCursor.positionY;
}

// Acts only when the window rectangle has changed. Marking the pointer as not drawn turns a later
// RestoreCursorBackground into a no-op, so nothing saved under the old bounds is copied back.
void TDXContext::UpdateWindowBounds() {
  std::lock_guard<std::recursive_timed_mutex> lock(mMouseMutex);
  TRect before = mDisplay.GetWindowRect();
  mDisplay.UpdateBounds();
  if (mDisplay.GetWindowRect() == before) return;
  mCursor.drawn = false;
  ReadMousePosition();
}

// The background is put back before the state is cleared, because the restore does nothing once
// drawn is false. The mutex is recursive, which lets HideCursor and SetCursorImage call this while
// holding it.
void TDXContext::ResetCursor() {
  std::lock_guard<std::recursive_timed_mutex> lock(mMouseMutex);
  if (mCursor.drawn) RestoreCursorBackground(GetFrontBuffer());
  mCursor.positionX = mCursor.positionY = -1;
  mCursor.drawnX = mCursor.drawnY = -1;
  mCursor.shown = mCursor.drawn = false;
  mDisplay.UpdateBounds();
}

std::shared_ptr<TTexture> TDXContext::GetCursorTexture() {
  std::lock_guard<std::recursive_timed_mutex> lock(mMouseMutex);
  if (mCursor.mainImage && mCursor.width > 0 && mCursor.height > 0) return mCursor.mainImage;
  return nullptr;
}

// Fills the runs from the texture's pixels; no texture is a success with no runs. When the display
// is missing or the lock fails, both restore flags are set so that a later present tries again.
// The runs hold values for the current display format, so a change of format calls for building
// them anew.
bool TDXContext::BuildRuns(const std::shared_ptr<TTexture>& texture, bool alpha, TCursorRuns& runs) {
  runs.clear();
  if (!texture) return true;
  uint32_t* pixels = nullptr;
  int pitch = 0;
  if (!mDevice->HasDisplay() || !texture->Lock(pixels, pitch)) {
    mCursor.needsImageRestore = mCursor.needsSurfaceRestore = true;
    return false;
  }
  TDevPixelFormat format = mDevice->GetDisplayMode().format;
  runs = alpha ? BuildAlphaRuns(format, pixels, pitch, texture->GetWidth(), texture->GetHeight())
               : BuildColourKeyRuns(format, pixels, pitch, texture->GetWidth(), texture->GetHeight());
  texture->Unlock();
  return true;
}

// Losing the save surface loses the background under the pointer, so drawn must be cleared with
// it.
void TDXContext::ReleaseCursorSurfaces() {
  for (TSurfaceHandle* s : {&mCursor.saveSurface, &mCursor.compositeSurface}) {
    if (*s && mDevice) mDevice->ReleaseSurface(*s);
    *s = TSurfaceHandle();
  }
  mCursor.drawn = false;
}

// Makes both surfaces at the size of the active picture. True does not promise that they exist: an
// empty size or exhausted video memory also counts as success, and DrawCursor then leaves the
// pointer out. Other failures set needsSurfaceRestore and return false.
bool TDXContext::CreateCursorSurfaces() {
  ReleaseCursorSurfaces();
  // While this is set no creation is attempted, so presents don't keep asking for memory that ran
  // out.
  if (mCursor.surfacesLost) return true;
  mCursor.needsSurfaceRestore = false;
  if (mCursor.width <= 0 || mCursor.height <= 0) return true;
  for (TSurfaceHandle* s : {&mCursor.saveSurface, &mCursor.compositeSurface}) {
    TDevResult r = mDisplay.CreateSurface(s, mCursor.width, mCursor.height, TDevFormat::Unknown);
    if (r == DDERR_OUTOFVIDEOMEMORY) r = mDisplay.CreateSurface(s, mCursor.width, mCursor.height, TDevFormat::Unknown);
    if (r == DDERR_OUTOFVIDEOMEMORY) {
      // Without memory for it the pointer is simply not drawn.
      ReleaseCursorSurfaces();
      mCursor.surfacesLost = true;
      return true;
    }
    if (DevFailed(r)) {
      DxErrorLine(r, kSourceName, __LINE__);
      ReleaseCursorSurfaces();
      mCursor.needsSurfaceRestore = true;
      return false;
    }
  }
  return true;
}

// Stores the main or overlay picture and rebuilds what depends on it: runs, hot spot, size and
// surfaces. The old pointer is hidden first, while the save surface and size still describe it.
// When the runs or surfaces fail the picture stays stored, so that RestoreMouseImage can set it
// again.
bool TDXContext::SetCursorImage(const std::shared_ptr<TTexture>& texture, int hotX, int hotY, bool overlay) {
  if (!mDevice || !mDevice->HasDisplay()) return false;
  std::lock_guard<std::recursive_timed_mutex> lock(mMouseMutex);
  TCursorState& c = mCursor;
  bool inUse = c.mainImage || c.overlayActive;
  HideCursor();
  // Under this setting an overlay goes to the system cursor, and the runs, size and surfaces of
  // the drawn pointer stay as they are.
  if (overlay && GetConfig("activex", "") == "1") return MakeHardwareCursor(texture, hotX, hotY);

  bool ok = true;
  if (overlay) {
    c.overlayImage = texture;
    c.overlayHotX = hotX;
    c.overlayHotY = hotY;
    c.overlayActive = texture != nullptr;
    // An overlay is blended by its alpha channel, while the main picture is cut out by its colour
    // key.
    ok = BuildRuns(texture, true, c.overlayRuns);
  } else {
    c.mainImage = texture;
    c.mainHotX = hotX;
    c.mainHotY = hotY;
    ok = BuildRuns(texture, false, c.mainRuns);
  }

  // Stays zero when no picture is active, which keeps DrawCursor from drawing.
  c.width = c.height = 0;
  // Made with the first main picture and reused by later ones until its destructor clears the
  // field.
  if (c.mainImage && !c.listener) {
    c.listener = new MouseTextureListener(this);
    GetDisplayEnvironment()->AddRestoreTask(c.listener);
  }
  // The pointer follows whichever picture is active: clearing the overlay brings the main one back.
  const std::shared_ptr<TTexture>& active = c.overlayActive ? c.overlayImage : c.mainImage;
  if (active) {
    // Negated so that it can be added to the mouse position: a hot spot of 5, 3 puts the picture's
    // corner 5 left of and 3 above the mouse.
    c.hotOffsetX = -(c.overlayActive ? c.overlayHotX : c.mainHotX);
    c.hotOffsetY = -(c.overlayActive ? c.overlayHotY : c.mainHotY);
    active->GetSurfaceSize(c.width, c.height);
    if (!CreateCursorSurfaces()) {
      c.needsImageRestore = c.needsSurfaceRestore = true;
      ok = false;
    }
  } else {
    ReleaseCursorSurfaces();
  }
  mDisplay.UpdateBounds();
  if (inUse) {
    // Drawn again by the next present, at the mouse position.
    ResetCursor();
    GetDisplayEnvironment()->InvalidateWindows();
  }
  return ok;
}

// Copies the picture into a 32 by 32 icon and hands that to the environment. A smaller picture
// leaves the rest zero; a larger one loses what lies beyond 32 pixels to the right and below.
// Without a texture, or when a step fails, an earlier hardware cursor is withdrawn and the result
// is false.
bool TDXContext::MakeHardwareCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY) {
  TDisplayEnvironment* env = GetDisplayEnvironment();
  TCursorState& c = mCursor;
  c.overlayImage = texture;
  c.overlayHotX = c.hardwareHotX = hotX;
  c.overlayHotY = c.hardwareHotY = hotY;
  bool made = false;
  if (texture) {
    std::vector<uint32_t> icon(kSystemCursorSize * kSystemCursorSize, 0);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (texture->Lock(pixels, pitch)) {
      int w = std::min(texture->GetWidth(), kSystemCursorSize), h = std::min(texture->GetHeight(), kSystemCursorSize);
      for (int y = 0; y < h; ++y)
        std::memcpy(&icon[static_cast<size_t>(y) * kSystemCursorSize], pixels + static_cast<size_t>(y) * pitch,
                    sizeof(uint32_t) * static_cast<size_t>(w));
      texture->Unlock();
      made = env->SetSystemCursorImage(icon.data(), hotX, hotY);
    }
  }
  // Tests the flag of the previous cursor, so it has to come before the assignment below.
  if (!made && c.hardwareCursor) env->SetSystemCursorImage(nullptr, 0, 0);
  c.hardwareCursor = made;
  ApplyHardwareCursor(c.softwareWanted);
  return made;
}

void TDXContext::ApplyHardwareCursor(bool wanted) {
  std::lock_guard<std::recursive_timed_mutex> lock(mMouseMutex);
  GetDisplayEnvironment()->ShowSystemCursor(wanted && HasWindowedHardwareCursor());
}

// Showing only asks for a redraw, since the pointer is drawn by a present, while hiding takes
// effect at once. With a windowed hardware cursor in use, switching the system cursor is all there
// is to do.
void TDXContext::ShowCursor(bool show) {
  std::lock_guard<std::recursive_timed_mutex> lock(mMouseMutex);
  ApplyHardwareCursor(show);
  if (HasWindowedHardwareCursor()) return;
  if (mCursor.softwareWanted == show) return;
  mCursor.softwareWanted = show;
  if (show)
    GetDisplayEnvironment()->InvalidateWindows();
  else
    HideCursor();
}

// Leaves softwareWanted alone, so a pointer that is still wanted returns with a later present.
// After a present, drawn stands for the pointer in the front buffer, which is why the background
// goes there.
void TDXContext::HideCursor() {
  std::lock_guard<std::recursive_timed_mutex> lock(mMouseMutex);
  if (mCursor.drawn) RestoreCursorBackground(GetFrontBuffer());
  // Keeps ResetCursor from restoring the background a second time.
  mCursor.drawn = false;
  if (!mCursor.shown) return;
  ResetCursor();
  GetDisplayEnvironment()->InvalidateWindows();
}

// The result is false in either case, so DrawCursor goes on to draw only when a frame calls it.
bool TDXContext::MayDrawCursor(int x, int y) {
  // The front buffer isn't shown on its own: a move is drawn by the frame it asks for.
  if (x != -1 || y != -1) {
    mCursor.shown = true;
    GetDisplayEnvironment()->InvalidateWindows();
  }
  return false;
}

// Takes a position, or -1, -1 to read the mouse. Outside a frame it gets no further than recording
// the position and asking for a redraw. Within one it saves the background, blends the pointer
// over a copy of it and puts that copy on the back buffer; drawn becomes true only after the last
// step has succeeded.
void TDXContext::DrawCursor(int& x, int& y, bool fromFrame) {
  TDisplayEnvironment* env = GetDisplayEnvironment();
  std::lock_guard<std::recursive_timed_mutex> lock(mMouseMutex);
  TCursorState& c = mCursor;
  // Only both values at -1 mean no position; -1, 20 is a real one.
  bool given = x != -1 || y != -1;
  if (given) {
    c.positionX = x;
    c.positionY = y;
  }
  if (c.needsImageRestore || env->IsMinimized() || !c.softwareWanted) {
    x = c.positionX;
    y = c.positionY;
    return;
  }
  // The system draws this pointer, so only the position is brought up to date.
  if (HasWindowedHardwareCursor()) {
    if (!given) ReadMousePosition();
    x = c.positionX;
    y = c.positionY;
    return;
  }
  if (!fromFrame && !MayDrawCursor(x, y)) {
    x = c.positionX;
    y = c.positionY;
    return;
  }
  if (c.width <= 0 || c.height <= 0) return;
  if (!given) ReadMousePosition();
  x = c.positionX;
  y = c.positionY;
  // An early return below leaves this false, so PresentWithCursor won't take out a pointer that
  // was never put in.
  c.drawn = false;
  TSurfaceHandle target = GetBackBuffer();
  if (!c.saveSurface || !c.compositeSurface || !target) return;

  // The picture's place on the back buffer, clipped to it.
  float scale = env->GetViewScale();
  // The position is scaled to the back buffer and rounded; the hot spot is in picture pixels and
  // added unscaled. With x 101, scale 1.5 and offset -4, floor(151.5 + 0.5) = 152 gives 148.
  int originX = static_cast<int>(std::floor(x * scale + 0.5f)) + c.hotOffsetX;
  int originY = static_cast<int>(std::floor(y * scale + 0.5f)) + c.hotOffsetY;
  TDisplayModeDesc mode = mDevice->GetDisplayMode();
  TDevRect whole{0, 0, mode.width, mode.height};
  TDevRect rect = Intersect(TDevRect{originX, originY, originX + c.width, originY + c.height}, whole);
  // A mouse outside the window (or not yet seen over it) shows no pointer.
  if (!env->IsMouseInWindow()) return;
  if (IsEmpty(rect)) return;
  // The visible part in the picture's own coordinates. A picture 32 wide with its origin at x -4
  // has rect 0 to 28 and source 4 to 32.
  TDevRect source = Offset(rect, -originX, -originY);

  // The blend needs a second surface because the saved background must stay untouched for taking
  // the pointer out again.
  TDevResult r = mDevice->Blt(c.saveSurface, &source, target, &rect);
  if (DevSucceeded(r)) r = mDevice->Blt(c.compositeSurface, &source, c.saveSurface, &source);
  TLockedRect locked;
  if (DevSucceeded(r)) r = mDevice->Lock(c.compositeSurface, &source, &locked);
  if (DevFailed(r)) {
    // A lost surface is not logged; the flag makes the next present set the picture again, which
    // also rebuilds the surfaces.
    if (r == DDERR_SURFACELOST) c.needsImageRestore = true;
    else DxErrorLine(r, kSourceName, __LINE__);
    return;
  }
  // The lock covers only source, so the locked bits begin at the corner that BlendCursorRuns
  // expects.
  BlendCursorRuns(c.overlayActive ? c.overlayRuns : c.mainRuns, mode.format, static_cast<uint8_t*>(locked.bits),
                  locked.pitch, source);
  mDevice->Unlock(c.compositeSurface);
  r = mDevice->Blt(target, &rect, c.compositeSurface, &source);
  if (DevFailed(r)) {
    if (r == DDERR_SURFACELOST) c.needsImageRestore = true;
    else DxErrorLine(r, kSourceName, __LINE__);
    return;
  }
  c.drawnX = x;
  c.drawnY = y;
  // The restore needs the place and clipping of this draw, as the mouse may have moved by then.
  c.drawnRect = rect;
  c.drawnOriginX = originX;
  c.drawnOriginY = originY;
  c.drawn = c.shown = true;
  c.lastDrawTime = env->GetTimer();
}

// Copies the saved background over the pointer; with nothing drawn that is a success. Afterwards
// drawn stays set, because the other buffer may still hold the pointer, and callers that are done
// with it clear the flag themselves.
bool TDXContext::RestoreCursorBackground(TSurfaceHandle target) {
  TCursorState& c = mCursor;
  if (c.width <= 0 || c.height <= 0 || !c.drawn) return true;
  if (!c.saveSurface || !target) return false;
  TDevRect source = Offset(c.drawnRect, -c.drawnOriginX, -c.drawnOriginY);
  TDevResult r = mDevice->Blt(target, &c.drawnRect, c.saveSurface, &source);
  if (DevFailed(r)) {
    if (r == DDERR_SURFACELOST) c.needsImageRestore = true;
    c.drawn = false;
    return false;
  }
  return true;
}

void TDXContext::EraseCursor(TSurfaceHandle target) {
  if (mCursor.width <= 0 || mCursor.height <= 0) return;
  RestoreCursorBackground(target);
}

// Repairs what was lost, draws the pointer, presents and takes the pointer out again, under one
// lock so that other threads can't move or hide it in between. The result is that of the present
// alone.
TDevResult TDXContext::PresentWithCursor() {
  std::lock_guard<std::recursive_timed_mutex> lock(mMouseMutex);
  TCursorState& c = mCursor;
  mDisplay.UpdateBounds();
  if (c.needsImageRestore) RestoreMouseImage();
  // Setting the picture builds the surfaces too, so this serves the case where only they are
  // missing.
  if (c.needsSurfaceRestore && !c.needsImageRestore) CreateCursorSurfaces();
  // This present replaces the picture that showed the pointer.
  c.drawn = false;
  // A pointer that can't be prepared yet is left out; the frame is shown all the same.
  if (!c.needsImageRestore && !c.needsSurfaceRestore) {
    int x = -1, y = -1;
    DrawCursor(x, y, true);
  }
  TDevResult r = mDisplay.Present();
  // The back buffer goes back to the frame as drawn; the front buffer keeps the pointer.
  if (c.drawn && !RestoreCursorBackground(GetBackBuffer())) c.drawn = false;
  return r;
}

// Windowed mode copies nothing and reports success. Otherwise the copy brings the pointer along
// from the front buffer, and it has to be erased from the back buffer.
TDevResult TDXContext::CopyFrontToBack() {
  if (mDisplay.IsWindowed()) return DEV_OK;
  std::lock_guard<std::recursive_timed_mutex> lock(mMouseMutex);
  TDevResult r = mDevice->Blt(GetBackBuffer(), nullptr, GetFrontBuffer(), nullptr);
  if (DevFailed(r)) {
    DxErrorLine(r, kSourceName, __LINE__);
    return r;
  }
  if (mCursor.drawn) EraseCursor(GetBackBuffer());
  return r;
}

void TDXContext::RestoreMouseImage() {
  bool expected = false;
  // The recursive mutex would let the same thread in again, so a flag turns away a nested call as
  // well as one from another thread.
  if (!RenderState().restoringMouseImage.compare_exchange_strong(expected, true)) {
    Log("Second concurrent call to RestoreMouseImage");
    return;
  }
  // Clears the flag on every way out. Being declared before the lock guard, it is destroyed after
  // it, so the mutex is free before another call can enter.
  struct TLeave {
    ~TLeave() { RenderState().restoringMouseImage = false; }
  } leave;
  std::lock_guard<std::recursive_timed_mutex> lock(mMouseMutex);
  TCursorState& c = mCursor;
  // During a movie no picture is set and the restore flags stay, leaving the work to a later call.
  if (GetDisplayEnvironment()->IsMovieLocked()) {
    c.drawn = false;
    return;
  }
  // Copies: setting a picture replaces the members.
  std::shared_ptr<TTexture> main = c.mainImage, overlay = c.overlayImage;
  if (main && !HasWindowedHardwareCursor()) {
    if (SetCursorImage(main, c.mainHotX, c.mainHotY, false)) {
      c.needsImageRestore = false;
      // The system cursor is hidden only once a main picture with a size is there to take its
      // place.
      if (GetCursorTexture()) GetDisplayEnvironment()->ShowSystemCursor(false);
    }
  }
  if (overlay) {
    if (HasWindowedHardwareCursor()) {
      c.needsImageRestore = false;
    } else if (SetCursorImage(overlay, c.overlayHotX, c.overlayHotY, true)) {
      c.needsImageRestore = false;
      if (GetCursorTexture()) GetDisplayEnvironment()->ShowSystemCursor(false);
    }
  }
}

// ---- The display handler's pointer services ---------------------------------------------------

void TDisplayHandler::UpdateMouseCursor(int& x, int& y) {
  TDXContext* context = GetContext();
  if (!context) return;
  // The marker -1, -1 must not be converted: a scale of 0.5 would turn it into -2, -2, a real
  // position.
  if (x != -1 || y != -1) context->WindowToGame(x, y);
  context->DrawCursor(x, y, false);
}

void TDisplayHandler::HideMouseCursor() {
  if (TDXContext* context = GetContext()) context->HideCursor();
}

// Without a context the result stays -1, -1.
void TDisplayHandler::GetMousePosition(int& x, int& y) {
  x = y = -1;
  if (TDXContext* context = GetContext()) context->GetMousePosition(x, y);
}

void TDisplayHandler::ResetMouseCursor() {
  if (TDXContext* context = GetContext()) context->ResetCursor();
}

void TDisplayHandler::UpdateWindowBounds() {
  if (TDXContext* context = GetContext()) context->UpdateWindowBounds();
}

// Applies the present wish again without changing it, since the outcome also depends on whether
// the display is windowed.
void TDisplayHandler::ApplyCursor() {
  if (TDXContext* context = GetContext()) context->ApplyHardwareCursor(context->IsCursorWanted());
}

void TDisplayHandler::ShowCursor(bool show) {
  if (TDXContext* context = GetContext()) context->ShowCursor(show);
}

// The result is dropped; after a failed lock or surface creation the restore flags make a later
// present try again.
void TDisplayHandler::SetCursorTexture(const std::shared_ptr<TTexture>& texture, int hotX, int hotY, bool overlay) {
  if (TDXContext* context = GetContext()) context->SetCursorImage(texture, hotX, hotY, overlay);
}
