// The engine's run state: one TEngineContext owns a state part per library (the platform's, the
// renderer's, the sound's, the window system's ...), each made the first time its library asks for
// it and destroyed, when the context ends, in the reverse order of creation, so that a higher
// library's part, which may still call the platform at its end, goes before the platform's.
//
// A library reaches its part through the current context: Context().Part<TRenderLibState>().
// The program makes its own context current for the whole run (TEngineContextScope in main); where
// none was made (tools, test programs) the process-default context serves, torn down with the
// process's statics. A test that wants a fresh state builds a TEngineContextScope of its own.
//
// A part type is default-constructible. A part whose destructor uses another part asks for that
// part in its constructor, so that the other is made first and goes after it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

class TEngineContext {
 public:
  // Most part types an engine has; the slot of each type is fixed the first time it is asked for.
  static constexpr size_t kMaxParts = 32;

  constexpr TEngineContext() = default;
  ~TEngineContext();
  TEngineContext(const TEngineContext&) = delete;
  TEngineContext& operator=(const TEngineContext&) = delete;

  // The part of type T, made on first use. Safe from any thread; cheap once made (one load).
  template <typename T>
  T& Part() {
    const size_t slot = SlotOf<T>();
    if (void* part = mSlots[slot].load(std::memory_order_acquire)) return *static_cast<T*>(part);
    return *static_cast<T*>(Make(slot, [] { return static_cast<void*>(new T()); },
                                 [](void* part) { delete static_cast<T*>(part); }));
  }

  // The part of type T if it was made, else null; never makes one.
  template <typename T>
  T* Find() const {
    return static_cast<T*>(mSlots[SlotOf<T>()].load(std::memory_order_acquire));
  }

  // How many parts live.
  size_t PartCount() const;

  // Destroys every part, the last made first; a part made by a destructor meanwhile goes too.
  // The context stays usable: a later Part makes a fresh one.
  void Clear();

 private:
  struct TMade {
    size_t slot;
    void (*destroy)(void*);
  };

  template <typename T>
  static size_t SlotOf() {
    static const size_t slot = NewSlot();
    return slot;
  }
  static size_t NewSlot();
  void* Make(size_t slot, void* (*create)(), void (*destroy)(void*));

  // Fixed arrays only: nothing of the context itself is freed at its end, so that a static that
  // still asks for a part after the process-default context ended finds it whole (and gets a
  // part the process keeps to its exit).
  std::array<std::atomic<void*>, kMaxParts> mSlots{};
  mutable std::mutex mMutex;              // guards making parts and mMade
  std::array<TMade, kMaxParts> mMade{};  // in the order made
  size_t mMadeCount = 0;
};

// Makes the platform's parts of the current context now, if not yet made: a part whose end still
// logs or reads files calls it in its constructor, so that the platform's parts go after it.
void RequirePlatformParts();

// The context in place: the innermost TEngineContextScope's, else the process-default one.
TEngineContext& Context();

// A fresh context, current from its start to its end. At its end it destroys its parts while
// still current (their destructors reach the accessors), then puts back the context it found.
// Scopes nest; a scope ends on the thread that made it, after the threads that read its parts.
class TEngineContextScope {
 public:
  TEngineContextScope();
  ~TEngineContextScope();
  TEngineContextScope(const TEngineContextScope&) = delete;
  TEngineContextScope& operator=(const TEngineContextScope&) = delete;

  TEngineContext& Get() { return mContext; }

 private:
  TEngineContext mContext;
  TEngineContext* mPrevious;
};
