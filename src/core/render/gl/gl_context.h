// OpenGL contexts for the GL device: one on an SDL window, one headless (EGL, no surface).
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

class TGlContext {
 public:
  virtual ~TGlContext() = default;
  virtual bool MakeCurrent() = 0;
  // Window contexts: shows the default framebuffer. Headless: nothing.
  virtual void Swap() = 0;
  virtual void SetSwapInterval(int interval) = 0;
  // Size of the default framebuffer in pixels (0 x 0 when headless).
  virtual void GetDrawableSize(int& width, int& height) = 0;
  virtual SDL_Window* Window() const = 0;
};

// A compatibility-profile context without any surface (Mesa's EGL surfaceless platform).
std::unique_ptr<TGlContext> CreateHeadlessGlContext(std::string& error);
// A compatibility-profile context on an OpenGL window.
std::unique_ptr<TGlContext> CreateWindowGlContext(SDL_Window* window, std::string& error);
