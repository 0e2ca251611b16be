#include "core/render/gl/gl_context.h"

#include <malloc.h>

#include <cstring>
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include "core/platform/pinlibraries.h"

namespace {

// A software rasteriser allocates its frame's bins and frees them when the frame is drawn, a few
// megabytes every frame. Returned to the system at each free, those pages fault in again on the
// next frame (more than a third of a busy frame's time); kept mapped, they are reused.
void KeepFreedHeapMapped() {
#ifdef __GLIBC__
  static const bool kDone = [] { return mallopt(M_TRIM_THRESHOLD, 32 << 20) == 1; }();
  (void)kDone;
#endif
}

// The EGL display is initialised once and kept for the process: terminating it unloads the
// driver, and initialising it again costs a driver load per display.
EGLDisplay gEglDisplay = EGL_NO_DISPLAY;

// The thread's GL state as this back end set it: the context current on the thread, and the
// newest live context the thread made (each links to the live one made before it). Plain pointers:
// contexts that end with the process's statics still find them.
thread_local TGlContext* tCurrent = nullptr;
thread_local TGlContext* tNewest = nullptr;

EGLDisplay AcquireEglDisplay(std::string& error) {
  if (gEglDisplay != EGL_NO_DISPLAY) return gEglDisplay;
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    error = "eglGetPlatformDisplayEXT missing";
    return EGL_NO_DISPLAY;
  }
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    error = "no surfaceless EGL display";
    return EGL_NO_DISPLAY;
  }
  gEglDisplay = display;
  return display;
}

class THeadlessContext final : public TGlContext {
 public:
  THeadlessContext(EGLDisplay display, EGLContext context) : mDisplay(display), mContext(context) {}
  ~THeadlessContext() override {
    if (eglGetCurrentContext() == mContext) eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(mDisplay, mContext);
  }
  bool Bind() override { return eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mContext) == EGL_TRUE; }
  void Swap() override {}
  void SetSwapInterval(int) override {}
  void GetDrawableSize(int& width, int& height) override { width = height = 0; }
  SDL_Window* Window() const override { return nullptr; }

 private:
  EGLDisplay mDisplay;
  EGLContext mContext;
};

class TWindowContext final : public TGlContext {
 public:
  TWindowContext(SDL_Window* window, SDL_GLContext context) : mWindow(window), mContext(context) {}
  ~TWindowContext() override {
    // Another context current on the thread stays so.
    if (IsCurrent()) SDL_GL_MakeCurrent(mWindow, nullptr);
    SDL_GL_DeleteContext(mContext);
  }
  bool Bind() override { return SDL_GL_MakeCurrent(mWindow, mContext) == 0; }
  void Swap() override { SDL_GL_SwapWindow(mWindow); }
  void SetSwapInterval(int interval) override { SDL_GL_SetSwapInterval(interval); }
  void GetDrawableSize(int& width, int& height) override { SDL_GL_GetDrawableSize(mWindow, &width, &height); }
  SDL_Window* Window() const override { return mWindow; }

 private:
  SDL_Window* mWindow;
  SDL_GLContext mContext;
};

}  // namespace

TGlContext::TGlContext() : mNewest(&tNewest), mBefore(tNewest) {
  if (mBefore != nullptr) mBefore->mAfter = this;
  tNewest = this;
}

TGlContext::~TGlContext() {
  // The derived end has released the API's context where it was current.
  if (mBefore != nullptr) mBefore->mAfter = mAfter;
  if (mAfter != nullptr)
    mAfter->mBefore = mBefore;
  else
    *mNewest = mBefore;
  if (tCurrent != this) return;
  tCurrent = nullptr;
  if (mBefore != nullptr && mNewest == &tNewest) mBefore->MakeCurrent();
}

bool TGlContext::MakeCurrent() {
  tCurrent = Bind() ? this : nullptr;
  return tCurrent == this;
}

bool TGlContext::IsCurrent() const { return tCurrent == this; }

std::unique_ptr<TGlContext> CreateHeadlessGlContext(std::string& error) {
  KeepFreedHeapMapped();
  EGLDisplay display = AcquireEglDisplay(error);
  if (display == EGL_NO_DISPLAY) return nullptr;
  EGLContext context = EGL_NO_CONTEXT;
  if (eglBindAPI(EGL_OPENGL_API)) {
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
    context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  }
  if (context == EGL_NO_CONTEXT) {
    error = "no OpenGL context on the EGL display";
    return nullptr;
  }
  auto result = std::make_unique<THeadlessContext>(display, context);
  if (!result->MakeCurrent()) {
    error = "cannot make the EGL context current";
    return nullptr;
  }
  return result;
}

std::unique_ptr<TGlContext> CreateWindowGlContext(SDL_Window* window, std::string& error) {
  KeepFreedHeapMapped();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    error = SDL_GetError();
    return nullptr;
  }
  // The GL libraries stay loaded when the window goes: unloaded, the driver's allocations for the
  // life of the process look like leaks whose callers have vanished.
  PinLoadedGlLibraries();
  auto result = std::make_unique<TWindowContext>(window, context);
  if (!result->MakeCurrent()) {
    error = SDL_GetError();
    return nullptr;
  }
  return result;
}
