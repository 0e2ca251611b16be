// OpenGL contexts for the GL device: one on an SDL window, one headless (EGL, no surface).
//
// Which context is current is the state of a thread, which these contexts follow: each thread
// knows the one it made current last, and a context that ends while current on its thread makes
// current again the live context the thread made just before it (so a nested context's end gives
// the outer one back), or none. A context is made, made current and ended on one thread.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

class TGlContext {
 public:
  virtual ~TGlContext();
  TGlContext(const TGlContext&) = delete;
  TGlContext& operator=(const TGlContext&) = delete;

  // Makes the context current on this thread; false when the GL refused.
  bool MakeCurrent();
  // The context is the one current on this thread.
  bool IsCurrent() const;
  // Window contexts: shows the default framebuffer. Headless: nothing.
  virtual void Swap() = 0;
  virtual void SetSwapInterval(int interval) = 0;
  // Size of the default framebuffer in pixels (0 x 0 when headless).
  virtual void GetDrawableSize(int& width, int& height) = 0;
  virtual SDL_Window* Window() const = 0;

 protected:
  TGlContext();
  // The API's own make-current of this context on this thread.
  virtual bool Bind() = 0;

 private:
  TGlContext** mNewest;          // the newest live context of the thread that made this one
  TGlContext* mBefore;           // the live context that thread made just before this one
  TGlContext* mAfter = nullptr;  // the live one it made just after
};

// A compatibility-profile context without any surface (Mesa's EGL surfaceless platform).
std::unique_ptr<TGlContext> CreateHeadlessGlContext(std::string& error);
// A compatibility-profile context on an OpenGL window.
std::unique_ptr<TGlContext> CreateWindowGlContext(SDL_Window* window, std::string& error);
