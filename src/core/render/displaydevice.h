// The display device: the small interface the rendering back end draws through.
//
// It offers what the back end needs of a display: a display with front and back buffers, surfaces
// (textures and plain surfaces) that can be created, uploaded, locked, copied and filled, the fixed
// render and texture-stage states, transforms, viewport, two 32-byte vertex layouts, frames, present
// and a device loss that can be simulated. The rendering layer owns this interface; the display
// back end implements it: CreateGlDevice (OpenGL, gl/gl_device.h) and TRecordingDevice (a fake
// that records calls, gl/recording_device.h).
//
// Conventions (kept by every implementation):
// - Pixel centres lie at integer coordinates: the pixel (x, y) covers x - 0.5 .. x + 0.5.
// - Surfaces store rows top-down: row 0 of a lock is the top row.
// - 32-bit pixels are 0xAARRGGBB words, in memory bytes B, G, R, A.
// - Texture coordinate (0, 0) is the top-left corner of a texture; texel centres at (i + 0.5) / size.
// - With no texture set, stage 0 reads the texture as opaque white.
// - Matrices are 4 x 4 floats, row-major, for row vectors (v' = v * M); the device multiplies
//   world, then view, then projection; projection output is in the device's clip space (x and y in
//   -1..1 with y up, z in 0..1), which the viewport maps onto its rectangle (y = 1 at its top).
// - Blending applies the same factor pair to the colour and to the target's alpha.
// - Results are TDevResult codes: DEV_OK (0) or a negative error code named as below.
// - Surfaces are named by TSurfaceHandle; a handle is invalid once released and after
//   DestroyDisplay (calls with it then fail with DDERR_INVALIDOBJECT). Handles are never reused.
// - One thread (the main thread) uses a device.
//
// What the back end's display calls become:
// - creating the display object, its cooperative level and mode, the front (primary) and back
//   surfaces, the depth buffer and the 3D device: CreateDisplay; releasing all of it: DestroyDisplay;
//   restoring the desktop mode and showing the desktop surface need nothing.
// - the display mode, device description, adapter identifier, free video memory, texture format
//   enumeration: GetDisplayMode, GetCaps, GetAdapterIdentifier, GetAvailableVideoMemory,
//   GetTextureFormats. The device is always counted as a hardware one.
// - flip or window blit: Present (with SetVSync for waiting on the vertical blank); flip and blit
//   status: GetFlipStatus.
// - lost surfaces: IsSurfaceLost, RestoreSurface, RestoreAllSurfaces, TestCooperativeLevel; a loss
//   happens only through SimulateDeviceLoss.
// - texture creation of the utility kit and of plain surfaces: CreateSurface; loading a texture
//   from 32-bit memory (with format conversion): LoadFromMemory; surface description: GetSurfaceDesc;
//   lock and unlock (always waiting): Lock, Unlock; fast and stretching copies: Blt; colour fills:
//   ColorFill.
// - scene, clear, render states, texture-stage states, texture, transforms, viewport, material,
//   plain and indexed drawing: BeginScene, EndScene, Clear, SetRenderState, SetStageState,
//   SetTexture, SetTransform, SetViewport, SetMaterial, DrawPrimitive, DrawIndexedPrimitive.
// - not offered: pointing the device at another render target (drawing always goes to the back
//   buffer), device-context copies, unlit vertices with normals and lighting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The back end's window, opaque to the rendering layer (the platform back end's main window).
struct TDeviceWindow;

// ---- Result codes ---------------------------------------------------------------------------
// The GL device never answers DDERR_WASSTILLDRAWING, DDERR_WRONGMODE, DDERR_NOEXCLUSIVEMODE,
// DDERR_EXCLUSIVEMODEALREADYSET, DDERR_CURRENTLYNOTAVAIL or D3DERR_SCENE_END_FAILED (its presents
// finish at once and it owns its window); they exist for the back end's recovery branches, which
// the recording device reaches through FailNext. DDERR_SURFACELOST follows SimulateDeviceLoss.

using TDevResult = int32_t;

constexpr TDevResult DevCode(uint32_t code) { return static_cast<TDevResult>(code); }

constexpr TDevResult DEV_OK = 0;
// The surface's memory was lost (device loss); restore it (RestoreSurface, RestoreAllSurfaces).
constexpr TDevResult DDERR_SURFACELOST = DevCode(0x887601C2u);
// A previous flip or copy is still running; ask again.
constexpr TDevResult DDERR_WASSTILLDRAWING = DevCode(0x8876021Cu);
// Video memory ran out while creating or loading a surface.
constexpr TDevResult DDERR_OUTOFVIDEOMEMORY = DevCode(0x8876017Cu);
// The display mode changed under the display; a new display must be created.
constexpr TDevResult DDERR_WRONGMODE = DevCode(0x8876024Bu);
// Another program holds the display exclusively (from TestCooperativeLevel).
constexpr TDevResult DDERR_NOEXCLUSIVEMODE = DevCode(0x88760245u);
// Exclusive mode is already set (from TestCooperativeLevel).
constexpr TDevResult DDERR_EXCLUSIVEMODEALREADYSET = DevCode(0x887600E1u);
// The operation is not available now (for example a render target the device cannot use).
constexpr TDevResult DDERR_CURRENTLYNOTAVAIL = DevCode(0x88760028u);
// EndScene could not finish the scene.
constexpr TDevResult D3DERR_SCENE_END_FAILED = DevCode(0x887602FBu);
// A call outside BeginScene / EndScene that needs a scene, or BeginScene twice.
constexpr TDevResult D3DERR_SCENE_NOT_IN_SCENE = DevCode(0x887602F9u);
constexpr TDevResult D3DERR_SCENE_IN_SCENE = DevCode(0x887602F8u);
// The surface is locked.
constexpr TDevResult DDERR_SURFACEBUSY = DevCode(0x887601AEu);
// The surface is not locked.
constexpr TDevResult DDERR_NOTLOCKED = DevCode(0x887602E6u);
// Bad handle, or no display.
constexpr TDevResult DDERR_INVALIDOBJECT = DevCode(0x88760082u);
// Bad arguments (a viewport outside the render target, an unknown format, a bad rectangle).
constexpr TDevResult DDERR_INVALIDPARAMS = DevCode(0x80070057u);
// Missing output pointer.
constexpr TDevResult DDERR_INVALIDPOINTER = DevCode(0x80004003u);
// Any other failure.
constexpr TDevResult DDERR_GENERIC = DevCode(0x80004005u);

constexpr bool DevFailed(TDevResult r) { return r < 0; }
constexpr bool DevSucceeded(TDevResult r) { return r >= 0; }

// ---- Pixel formats and surfaces -------------------------------------------------------------

enum class TDevFormat : uint8_t {
  Unknown,
  A8R8G8B8,  // 32 bits, alpha
  X8R8G8B8,  // 32 bits, top byte unused (reads as opaque)
  A4R4G4B4,  // 16 bits, alpha
  R5G6B5,    // 16 bits
};

struct TDevPixelFormat {
  TDevFormat format = TDevFormat::Unknown;
  int bitCount = 0;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
  bool HasAlpha() const { return alphaMask != 0; }
};

// Bit count and masks of a format (all zero for Unknown).
TDevPixelFormat DevPixelFormat(TDevFormat format);
// Bytes per pixel of a format (0 for Unknown).
int DevBytesPerPixel(TDevFormat format);

struct TSurfaceHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TSurfaceHandle&) const = default;
};

enum class TSurfaceKind : uint8_t {
  Texture,  // may be set as the texture of stage 0
  Plain,    // only copied, filled and locked (cursor pictures and their save areas)
  Front,    // the display's front buffer: what the last Present showed (writes into it are kept
            // but not shown on their own)
  Back,     // the display's back buffer (the render target; has a depth buffer)
};

struct TSurfaceDesc {
  TSurfaceKind kind = TSurfaceKind::Plain;
  int width = 0, height = 0;
  TDevPixelFormat format;
  int pitch = 0;          // bytes per row as Lock reports it
  bool mipmaps = false;   // texture with a full mip chain
};

struct TDevRect {  // right and bottom exclusive
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const TDevRect&) const = default;
};

struct TLockedRect {
  void* bits = nullptr;  // first byte of the locked rectangle's top row
  int pitch = 0;         // bytes from one row to the next
};

// ---- Display and device description ---------------------------------------------------------

struct TDesktopInfo {
  int width = 0, height = 0;
  int colours = -1;         // -1: more than 256 colours (true colour); else the palette size
  int refreshRate = 0;      // Hz, 0 when unknown
};

struct TDisplayParams {
  TDeviceWindow* window = nullptr;  // the back end's window; null: headless display
  bool fullScreen = false;       // a desktop-sized window showing the picture scaled and letterboxed
  int width = 1024, height = 768;  // picture size (back buffer size)
  int bitsPerPixel = 32;         // 32 or 16; buffers and the display mode take this depth
  bool keepWindowLayout = false; // windowed: leave the window's size and position alone
  bool antialiasHint = false;    // accepted; has no effect
};

struct TDisplayModeDesc {
  int width = 0, height = 0;  // picture size
  TDevPixelFormat format;     // the back buffer's format
  int refreshRate = 0;        // Hz
};

struct TDeviceCaps {
  int maxTextureWidth = 0, maxTextureHeight = 0;
  int maxTextureAspectRatio = 0;  // 0: no limit
  bool squareTexturesOnly = false;
  bool separateTextureMemories = false;
  bool specularGouraudRgb = false;  // specular colour is interpolated
  bool gouraudRgb = false;          // diffuse colour is interpolated
  bool hardware = false;            // counts as a hardware rasteriser
  bool hardwareTransform = false;
  bool supportsRenderDepth16 = false, supportsRenderDepth32 = false;
  int depthBits = 0;                // the back buffer's depth buffer
};

struct TAdapterIdentifier {
  std::string driver;
  std::string description;
  uint32_t driverVersionHigh = 0, driverVersionLow = 0;
  uint32_t vendorId = 0, deviceId = 0, subSysId = 0, revision = 0;
  uint32_t guid[4] = {0, 0, 0, 0};
};

// Where the picture lands in the window (letterboxing) and how window pixels map back to it.
struct TPresentTransform {
  float scale = 1.0f;           // window pixels per picture pixel
  int offsetX = 0, offsetY = 0; // top-left of the picture in the window
  int windowWidth = 0, windowHeight = 0;
  // A window pixel position as a picture position (truncated; may lie outside the picture).
  void WindowToPicture(int wx, int wy, int& px, int& py) const;
};

// The largest scale at which the picture fits the window, centred (bars left and right, or above
// and below, where the shapes differ).
TPresentTransform FitPicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight);

// ---- Render states --------------------------------------------------------------------------

enum class TRenderState : uint8_t {
  BlendEnable,       // bool
  SrcBlend,          // TBlend
  DestBlend,         // TBlend
  AlphaTestEnable,   // bool
  AlphaRef,          // 0..255
  AlphaFunc,         // TCmpFunc
  ZEnable,           // bool (depth test, less or equal)
  ZWriteEnable,      // bool
  CullMode,          // TCull
  ShadeMode,         // TShade
  SpecularEnable,    // bool: the vertices' specular colour is added after texturing
  TextureFactor,     // 0xAARRGGBB, the TFactor argument of the texture stage
  // Stored and reported by GetRenderState; they change nothing on the two vertex layouts
  // (which are lit already):
  Clipping, Lighting, Ambient, ColorVertex, NormalizeNormals, DiffuseMaterialSource,
  AmbientMaterialSource, SpecularMaterialSource, EmissiveMaterialSource, Wrap0, Antialias,
  Count
};

enum class TBlend : uint32_t {
  Zero = 1, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestAlpha, InvDestAlpha,
  DestColor, InvDestColor
};
enum class TCmpFunc : uint32_t { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class TCull : uint32_t { None = 1, Clockwise, CounterClockwise };
enum class TShade : uint32_t { Flat = 1, Gouraud };

enum class TStageState : uint8_t {
  ColorOp, ColorArg1, ColorArg2,  // TTexOp, TTexArg
  AlphaOp, AlphaArg1, AlphaArg2,  // TTexOp, TTexArg
  MagFilter, MinFilter,           // TFilter
  MipFilter,                      // TMipFilter
  AddressU, AddressV,             // TAddress
  Count
};

enum class TTexOp : uint32_t { Disable = 1, SelectArg1, SelectArg2, Modulate };
// Arguments; OR TexArgAlphaReplicate into a value to spread its alpha over red, green and blue.
enum class TTexArg : uint32_t { Diffuse = 0, Current = 1, Texture = 2, TFactor = 3 };
constexpr uint32_t TexArgAlphaReplicate = 0x20;
constexpr uint32_t TexArg(TTexArg a, bool alphaReplicate = false) {
  return static_cast<uint32_t>(a) | (alphaReplicate ? TexArgAlphaReplicate : 0u);
}
enum class TFilter : uint32_t { Point = 1, Linear };
enum class TMipFilter : uint32_t { None = 1, Point, Linear };
enum class TAddress : uint32_t { Wrap = 1, Mirror, Clamp };

constexpr uint32_t DevValue(auto e) { return static_cast<uint32_t>(e); }

// The state of a fresh device (after CreateDisplay):
// blending off, SrcBlend One, DestBlend Zero, alpha test off (ref 0, func Always), depth test and
// writes on, cull CounterClockwise, Gouraud, specular off, texture factor 0xFFFFFFFF;
// stage 0: colour Modulate(Texture, Current), alpha SelectArg1(Texture), filters Point, mip None,
// addressing Wrap; no texture; identity transforms; viewport the whole back buffer, z 0..1.

enum class TTransform : uint8_t { World, View, Projection };

// Material of lit geometry: stored and reported; the two vertex layouts carry their own colours.
struct TDevMaterial {
  float diffuse[4] = {1, 1, 1, 1};   // r, g, b, a
  float ambient[4] = {0, 0, 0, 0};
  float specular[4] = {0, 0, 0, 0};
  float emissive[4] = {0, 0, 0, 0};
  float power = 0;
};

struct TDevViewport {
  int x = 0, y = 0, width = 0, height = 0;  // in back-buffer pixels; must lie inside it
  float minZ = 0.0f, maxZ = 1.0f;
  bool operator==(const TDevViewport&) const = default;
};

// Clear flags.
constexpr uint32_t DevClearTarget = 1, DevClearZBuffer = 2, DevClearStencil = 4;

// ---- Vertices and primitives ----------------------------------------------------------------

// The 32-byte vertex of both layouts: x, y, z, w, diffuse (0xAARRGGBB), specular, u, v.
struct TDevVertex {
  float x, y, z;
  float w;  // Lit: reserved; Transformed: reciprocal of the homogeneous w (0 counts as 1)
  uint32_t diffuse;
  uint32_t specular;  // red, green and blue are added when SpecularEnable is on
  float u, v;
};
static_assert(sizeof(TDevVertex) == 32);

enum class TVertexLayout : uint8_t {
  Lit,          // positions go through world, view and projection, then the viewport
  Transformed,  // positions are back-buffer pixels (x, y) and depth z: no transform and no
                // viewport mapping, but drawing stays inside the viewport's rectangle
};

enum class TPrimitive : uint8_t {
  PointList = 1, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan
};

// ---- The device -----------------------------------------------------------------------------

class TDisplayDevice {
 public:
  virtual ~TDisplayDevice() = default;

  // Display.
  virtual TDesktopInfo GetDesktop() = 0;
  // Creates the display (destroying a previous one): front and back buffer of params.width x
  // params.height at params.bitsPerPixel, with a depth buffer on the back buffer, and resets the
  // render state. Windowed: the window's client area is sized to the picture (unless
  // keepWindowLayout) and moved into the usable desktop area. Full screen: the window covers the
  // desktop and Present scales the picture to fit, centred, with black bars.
  virtual TDevResult CreateDisplay(const TDisplayParams& params) = 0;
  // Releases the display and every surface; the window stays.
  virtual void DestroyDisplay() = 0;
  virtual bool HasDisplay() const = 0;
  virtual bool IsFullScreen() const = 0;
  virtual TSurfaceHandle GetFrontBuffer() const = 0;
  virtual TSurfaceHandle GetBackBuffer() const = 0;
  virtual TDisplayModeDesc GetDisplayMode() const = 0;
  virtual TDeviceCaps GetCaps() const = 0;
  virtual TAdapterIdentifier GetAdapterIdentifier() const = 0;
  virtual uint32_t GetAvailableVideoMemory() const = 0;
  // Texture formats the device can create at that depth, the preferred first.
  virtual std::vector<TDevPixelFormat> GetTextureFormats(int bitCount) const = 0;
  virtual TPresentTransform GetPresentTransform() const = 0;

  // Frames. Drawing and Clear are allowed only between BeginScene and EndScene.
  virtual TDevResult BeginScene() = 0;
  virtual TDevResult EndScene() = 0;
  // Shows the back buffer: it is copied to the front buffer and to the window. The back buffer
  // keeps its content.
  virtual TDevResult Present() = 0;
  virtual void SetVSync(bool on) = 0;
  virtual bool GetVSync() const = 0;
  // DEV_OK when the last present has finished (always, here), else DDERR_WASSTILLDRAWING.
  virtual TDevResult GetFlipStatus() = 0;

  // Loss. SimulateDeviceLoss marks every surface lost: lost surfaces refuse locks, copies, fills
  // and scenes with DDERR_SURFACELOST until restored; restoring clears their content to zero.
  virtual void SimulateDeviceLoss() = 0;
  virtual TDevResult TestCooperativeLevel() = 0;
  virtual TDevResult RestoreAllSurfaces() = 0;
  virtual TDevResult IsSurfaceLost(TSurfaceHandle surface) = 0;  // DEV_OK or DDERR_SURFACELOST
  virtual TDevResult RestoreSurface(TSurfaceHandle surface) = 0;

  // Surfaces. Texture: sampling surface for stage 0 (mipmaps: a full chain, rebuilt from level 0
  // at each upload or unlock). Plain: copy-only. Content starts as zero. Sizes are exactly as
  // asked (any size from 1 to 4096; DDERR_INVALIDPARAMS beyond).
  virtual TDevResult CreateSurface(TSurfaceKind kind, int width, int height, TDevFormat format,
                                   bool mipmaps, TSurfaceHandle* out) = 0;
  virtual TDevResult ReleaseSurface(TSurfaceHandle surface) = 0;
  virtual TDevResult GetSurfaceDesc(TSurfaceHandle surface, TSurfaceDesc* out) = 0;
  // Locks a rectangle (null: the whole surface) for reading and writing in the surface's own
  // format; Unlock makes the writes visible. Locking the back buffer reads back what was drawn.
  virtual TDevResult Lock(TSurfaceHandle surface, const TDevRect* rect, TLockedRect* out) = 0;
  virtual TDevResult Unlock(TSurfaceHandle surface) = 0;
  // Writes 32-bit B, G, R, A pixels (srcPitch bytes a row) into the rectangle dstRect (null: from
  // (0, 0) with the surface's size) converting to the surface's format: each channel keeps its top
  // bits; a format without alpha drops it.
  virtual TDevResult LoadFromMemory(TSurfaceHandle surface, const TDevRect* dstRect,
                                    const void* pixels, int srcPitch) = 0;
  // Copies srcRect of src (null: whole) onto dstRect of dst (null: whole); sizes that differ
  // stretch by nearest pixel. Formats are converted as LoadFromMemory does. Overlapping copies
  // within one surface are not supported.
  virtual TDevResult Blt(TSurfaceHandle dst, const TDevRect* dstRect, TSurfaceHandle src,
                         const TDevRect* srcRect) = 0;
  // Fills a rectangle (null: whole) with a pixel value in the surface's own format.
  virtual TDevResult ColorFill(TSurfaceHandle dst, const TDevRect* rect, uint32_t value) = 0;

  // States.
  virtual TDevResult SetRenderState(TRenderState state, uint32_t value) = 0;
  virtual uint32_t GetRenderState(TRenderState state) const = 0;
  virtual TDevResult SetStageState(TStageState state, uint32_t value) = 0;  // texture stage 0
  virtual uint32_t GetStageState(TStageState state) const = 0;
  virtual TDevResult SetTexture(TSurfaceHandle texture) = 0;  // empty handle: none (white)
  virtual TSurfaceHandle GetTexture() const = 0;
  virtual TDevResult SetTransform(TTransform which, const float matrix[16]) = 0;
  virtual TDevResult GetTransform(TTransform which, float matrix[16]) const = 0;
  virtual TDevResult SetMaterial(const TDevMaterial& material) = 0;
  virtual TDevMaterial GetMaterial() const = 0;
  // Refuses (DDERR_INVALIDPARAMS) a viewport that is empty or reaches outside the back buffer.
  virtual TDevResult SetViewport(const TDevViewport& viewport) = 0;
  virtual TDevViewport GetViewport() const = 0;

  // Clears the viewport's area of the back buffer: colour (0xAARRGGBB), depth, stencil.
  virtual TDevResult Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) = 0;
  virtual TDevResult DrawPrimitive(TPrimitive type, TVertexLayout layout, const TDevVertex* vertices,
                                   int vertexCount) = 0;
  virtual TDevResult DrawIndexedPrimitive(TPrimitive type, TVertexLayout layout,
                                          const TDevVertex* vertices, int vertexCount,
                                          const uint16_t* indices, int indexCount) = 0;
};

// The device a display set-up makes when no factory is installed: the linked back end's own
// (defined in the back end's folder).
std::unique_ptr<TDisplayDevice> CreateBackendDisplayDevice();
