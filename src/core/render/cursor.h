// The program's own mouse pointer: pictures prepared as runs of visible pixels in the display's
// format, the pointer state the device context keeps, and the blend of runs onto locked pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/platform/tasks.h"
#include "core/render/displaydevice.h"

class TTexture;
class TDXContext;

// One pixel of a run: each colour field of the display format (the 8-bit channel cut to its
// field's bits) multiplied by the alpha, and 255 - alpha.
struct TCursorPixel {
  uint16_t product[3] = {0, 0, 0};  // red, green, blue
  uint8_t inverse = 0;
};

// A horizontal stretch of visible pixels, starting at column x of row y of the picture.
struct TCursorRun {
  uint16_t x = 0, y = 0;
  std::vector<TCursorPixel> pixels;
};

using TCursorRuns = std::vector<TCursorRun>;

// The premultiplied pixel of a colour (8-bit channels) and alpha for the format.
TCursorPixel PremultiplyColour(const TDevPixelFormat& format, uint8_t red, uint8_t green, uint8_t blue,
                               uint8_t alpha);
// Runs of a picture of 0xAARRGGBB pixels (pitch in pixels). Colour key: magenta (red and blue
// 248 or more, green 0) is transparent and every other pixel opaque. Alpha: alpha 0 is
// transparent and the other pixels keep their alpha.
TCursorRuns BuildColourKeyRuns(const TDevPixelFormat& format, const uint32_t* pixels, int pitch, int width,
                               int height);
TCursorRuns BuildAlphaRuns(const TDevPixelFormat& format, const uint32_t* pixels, int pitch, int width,
                           int height);
// Blends the runs into locked pixels of the format holding the picture's area: picture pixel
// (x, y) sits at bits + (y - area.top) * pitch + (x - area.left) * bytes. Runs outside the area
// are clipped. Per field: (destination x (255 - alpha) + product) / 255, rounded; bits outside
// the colour fields (a 32-bit pixel's alpha byte) are kept.
void BlendCursorRuns(const TCursorRuns& runs, const TDevPixelFormat& format, uint8_t* bits, int pitch,
                     const TDevRect& area);

// A restore task that prepares the pointer pictures again after a device restore, as long as
// its context exists; it stays in the restore list until the context lets it go.
class MouseTextureListener : public TTask {
 public:
  explicit MouseTextureListener(TDXContext* context) : mContext(context) {}
  ~MouseTextureListener() override;
  bool Run() override;
  void Detach() { mContext = nullptr; }

 private:
  TDXContext* mContext;
};

// Pointer state of the device context, guarded by its mouse mutex.
struct TCursorState {
  std::shared_ptr<TTexture> mainImage, overlayImage;
  bool overlayActive = false;
  TCursorRuns mainRuns, overlayRuns;
  int mainHotX = 0, mainHotY = 0, overlayHotX = 0, overlayHotY = 0;
  int hotOffsetX = 0, hotOffsetY = 0;  // minus the active picture's hot spot
  int width = 0, height = 0;           // the active picture's surface size; 0 x 0: no pointer
  // The screen under the pointer (kept at picture coordinates) and the surface where background
  // and pointer are blended.
  TSurfaceHandle saveSurface, compositeSurface;
  int positionX = -1, positionY = -1;  // last mouse position in game coordinates
  int drawnX = -1, drawnY = -1;        // position of the last drawing
  // Where the pointer was last drawn: its clipped rectangle on the buffers and the top-left of
  // the unclipped picture.
  TDevRect drawnRect;
  int drawnOriginX = 0, drawnOriginY = 0;
  bool drawn = false;  // the presented frame (front buffer) shows the pointer over a saved background
  bool shown = false;  // drawn since the last reset
  uint32_t lastDrawTime = 0;
  bool surfacesLost = false;
  bool needsImageRestore = false;
  bool needsSurfaceRestore = false;
  bool softwareWanted = true;
  // The system pointer made from the overlay picture (hosted program).
  bool hardwareCursor = false;
  int hardwareHotX = 0, hardwareHotY = 0;
  MouseTextureListener* listener = nullptr;  // owned by the restore-task list
};
