// Helpers shared by the device tests: vertices, the 2D projection the renderer uses, read-back,
// and the game's screen on the device for tests that draw whole frames.
#pragma once

#include "core/render/dxdisplayhandler.h"
#include "core/render/gl/gl_device.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Off-centre orthographic projection that maps viewport pixels (x, y) so that a vertex at an
// integer position lies on a pixel's corner: what the renderer sets for 2D drawing.
inline std::array<float, 16> PixelProjection(int width, int height) {
  float l = 0.5f, r = width + 0.5f, t = 0.5f, b = height + 0.5f;
  return {2.0f / (r - l), 0, 0, 0,
          0, 2.0f / (t - b), 0, 0,
          0, 0, 1, 0,
          (l + r) / (l - r), (t + b) / (b - t), 0, 1};
}

inline TDevVertex Vertex(float x, float y, uint32_t diffuse, float u = 0, float v = 0) {
  return TDevVertex{x, y, 0.1f, 0.5f, diffuse, 0xFF000000u, u, v};
}

// Four corners of a rectangle in fan order: top-left, top-right, bottom-right, bottom-left.
inline std::array<TDevVertex, 4> Quad(float l, float t, float r, float b, uint32_t diffuse, float u0 = 0,
                                      float v0 = 0, float u1 = 1, float v1 = 1) {
  return {Vertex(l, t, diffuse, u0, v0), Vertex(r, t, diffuse, u1, v0), Vertex(r, b, diffuse, u1, v1),
          Vertex(l, b, diffuse, u0, v1)};
}

// A GL device with the game's 1024 x 768 32-bit display, attached to the display handler (what
// the frame pass draws on); nullptr when the display can't be made.
inline std::unique_ptr<TDisplayDevice> AttachGlScreen() {
  std::unique_ptr<TDisplayDevice> gl = CreateGlDevice();
  TDisplayParams params;
  params.width = 1024;
  params.height = 768;
  params.bitsPerPixel = 32;
  if (!gl || gl->CreateDisplay(params) != DEV_OK) return nullptr;
  TDisplayHandler::Instance()->AttachDevice(gl.get());
  return gl;
}

// The whole surface as 0xAARRGGBB words (32-bit surfaces), rows top-down.
inline std::vector<uint32_t> ReadPixels(TDisplayDevice& device, TSurfaceHandle surface) {
  TSurfaceDesc desc;
  std::vector<uint32_t> pixels;
  if (DevFailed(device.GetSurfaceDesc(surface, &desc))) return pixels;
  TLockedRect locked;
  if (DevFailed(device.Lock(surface, nullptr, &locked))) return pixels;
  pixels.resize(static_cast<size_t>(desc.width) * desc.height);
  for (int y = 0; y < desc.height; ++y)
    for (int x = 0; x < desc.width; ++x) {
      const uint8_t* p = static_cast<const uint8_t*>(locked.bits) + y * locked.pitch + x * 4;
      pixels[static_cast<size_t>(y) * desc.width + x] =
          static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
  device.Unlock(surface);
  return pixels;
}
