#include "core/platform/enginecontext.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The context of tools and test programs that build none: constant-initialised, so it is there
// before any static's constructor; it ends with the process's statics.
constinit TEngineContext gProcessContext;

// The context in place; the only pointer to run state the engine keeps at namespace scope.
constinit std::atomic<TEngineContext*> gCurrent{&gProcessContext};

}  // namespace

size_t TEngineContext::NewSlot() {
  static std::atomic<size_t> next{0};
  size_t slot = next.fetch_add(1);
  if (slot >= kMaxParts) {
    std::fprintf(stderr, "TEngineContext: more than %zu part types\n", kMaxParts);
    std::abort();
  }
  return slot;
}

void* TEngineContext::Make(size_t slot, void* (*create)(), void (*destroy)(void*)) {
  // Made outside the lock: a part's constructor asks for the parts it needs. Two threads asking
  // at once for a part not yet made (which the engine avoids) each make one; the first kept wins.
  void* made = create();
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (void* kept = mSlots[slot].load(std::memory_order_acquire)) {
      destroy(made);
      return kept;
    }
    mMade[mMadeCount++] = {slot, destroy};
    mSlots[slot].store(made, std::memory_order_release);
  }
  return made;
}

size_t TEngineContext::PartCount() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mMadeCount;
}

void TEngineContext::Clear() {
  for (;;) {
    TMade last{};
    void* part = nullptr;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      if (mMadeCount == 0) return;
      last = mMade[mMadeCount - 1];
      part = mSlots[last.slot].load(std::memory_order_acquire);
    }
    // Destroyed while still reachable: its destructor may read itself through the accessor.
    last.destroy(part);
    std::lock_guard<std::mutex> lock(mMutex);
    mSlots[last.slot].store(nullptr, std::memory_order_release);
    // Parts its destructor made came after it in the list: remove it by its slot.
    size_t at = mMadeCount;
    while (at > 0 && mMade[at - 1].slot != last.slot) --at;
    if (at > 0) {
      for (; at < mMadeCount; ++at) mMade[at - 1] = mMade[at];
      --mMadeCount;
    }
  }
}

TEngineContext::~TEngineContext() { Clear(); }

TEngineContext& Context() { return *gCurrent.load(std::memory_order_acquire); }

TEngineContextScope::TEngineContextScope() : mPrevious(gCurrent.exchange(&mContext, std::memory_order_acq_rel)) {}

TEngineContextScope::~TEngineContextScope() {
  mContext.Clear();
  gCurrent.store(mPrevious, std::memory_order_release);
}
