// The engine's test seams: every replaceable call the tests and tools reach into, in one struct,
// a part of the engine context (enginecontext.h). The shipped program never fills it; every seam left empty means the real behaviour. A test
// fills the seams it needs through a TTestSeamsScope, which puts back all of them at its end.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/platform/tstring.h"

class TTaskList;
class TSoundDevice;
class TDisplayDevice;
class TLogCapture;
struct TAdapterEntry;

// One seam read from any thread: an atomic that copies like a value.
template <typename T>
class TSeam {
 public:
  TSeam(T value = T()) : mValue(value) {}  // implicit: a seam is filled like its value
  TSeam(const TSeam& other) : mValue(other.Get()) {}
  TSeam& operator=(const TSeam& other) {
    Set(other.Get());
    return *this;
  }
  TSeam& operator=(T value) {
    Set(value);
    return *this;
  }
  T Get() const { return mValue.load(std::memory_order_acquire); }
  void Set(T value) { mValue.store(value, std::memory_order_release); }
  explicit operator bool() const { return Get() != T(); }

 private:
  std::atomic<T> mValue;
};

struct TTestSeams {
  // platform
  TSeam<void (*)(int code)> exit;                    // ExitProgram calls it in place of exiting
  TSeam<void (*)(int step)> saveStep;                // each step of a safe save
  TSeam<std::vector<TAdapterEntry> (*)()> adapters;  // the network adapters of the computer id
  std::optional<uint32_t> startSeed;                 // GetStartSeed's value
  TSeam<TLogCapture*> logCapture;                    // the innermost TLogCapture
  TSeam<void (*)(const char* title, const char* text)> box;  // shown in place of the system's boxes
  // platform/sdl
  TSeam<bool> forceForeground;                // the window counts as in the foreground
  TSeam<int (*)(const char* url)> urlOpener;  // the system's link opener (0 on success)
  // render
  std::function<std::unique_ptr<TDisplayDevice>()> displayDevice;  // the display handler's device
  TTaskList* spriteTasks = nullptr;                                // the task list of animated sprites
  // audio
  TSeam<int32_t (*)(std::unique_ptr<TSoundDevice>& device)> soundDevice;  // the sound manager's device
  TSeam<void (*)()> soundMutexWait;                                       // called before each wait on the sound mutex
  // ui
  TString (*clipboard)() = nullptr;                   // the text edits' clipboard
  void (*linkOpener)(const TString& link) = nullptr;  // the cross-sell window's links
  // particles
  std::optional<uint32_t> particleSeed;  // every particle system's seed
  // services
  TSeam<void (*)()> httpNameLookup;  // called on an HTTP worker as its request's name lookup starts
};

// The seams in place (all empty in the shipped program).
const TTestSeams& TestSeams();

// Fills seams for its lifetime: the seams in place when it was made come back at its end.
// Scopes nest; each puts back what it found, in the context that was current when it was made
// (a context scope made inside it ends before it).
class TTestSeamsScope {
 public:
  TTestSeamsScope();
  explicit TTestSeamsScope(const TTestSeams& seams);
  ~TTestSeamsScope();
  TTestSeamsScope(const TTestSeamsScope&) = delete;
  TTestSeamsScope& operator=(const TTestSeamsScope&) = delete;

  // The seams in place, to fill.
  TTestSeams* operator->();
  TTestSeams& operator*();

 private:
  TTestSeams& mSeams;
  TTestSeams mSaved;
};

// The seams in place, for the single-seam setters kept for tools and the game's fixtures.
TTestSeams& EditTestSeams();
