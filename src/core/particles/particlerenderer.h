// Particle storage (fixed slots on a live and a free list) and the renderer that draws the live
// particles as textured, coloured quads in one draw call.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "core/platform/tstring.h"
#include "core/platform/vecmath.h"
#include "core/render/drawspec.h"

class TTexture;

using TParticleList = std::list<float*>;

class TParticleCollection {
 public:
  TParticleCollection() = default;
  virtual ~TParticleCollection();
  TParticleCollection(const TParticleCollection&) = delete;
  TParticleCollection& operator=(const TParticleCollection&) = delete;

  // n slots of stride floats, in the given storage (kept by the caller) or in its own; every
  // slot becomes free.
  void Resize(int n, int strideFloats, float* storage);
  void Clear();
  int GetCount() const { return mLiveCount; }
  int GetCapacity() const { return mCapacity; }
  // Bytes per slot.
  int GetStride() const { return mStride; }

  // Takes the first free slot to the end of the live list; null when none is free.
  float* Create();
  // Moves a live slot (by its live-list position) to the front of the free list; returns the
  // position after it.
  TParticleList::iterator Retire(TParticleList::iterator live);

  TParticleList& GetLive() { return mLive; }
  const TParticleList& GetFree() const { return mFree; }

 private:
  float* mStorage = nullptr;
  int mCapacity = 0;
  int mStride = 0;
  bool mExternal = false;
  TParticleList mLive;
  TParticleList mFree;
  int mLiveCount = 0;
};

class TParticleRenderer {
 public:
  virtual ~TParticleRenderer() = default;
  virtual void Draw(const TVec3& offset, float alpha, const TParticleList& live, int capacity) = 0;
  virtual void SetTexture(const std::shared_ptr<TTexture>& texture) = 0;
  virtual void SetOption(const TString& name, const std::vector<float>& values) = 0;
  virtual const float* GetDefaults() const = 0;
  virtual int GetDefaultCount() const = 0;
  // Script text that allocates the members the renderer reads.
  virtual TString GetLayoutScript() const = 0;
};

class T2dParticleRenderer : public TParticleRenderer {
 public:
  // Member offsets made by the layout script.
  enum : int { kPosition = 0, kUp = 2, kScale = 4, kColor = 5, kFrame = 9, kMembers = 10 };

  T2dParticleRenderer();
  ~T2dParticleRenderer() override;
  T2dParticleRenderer(const T2dParticleRenderer&) = delete;
  T2dParticleRenderer& operator=(const T2dParticleRenderer&) = delete;

  void Draw(const TVec3& offset, float alpha, const TParticleList& live, int capacity) override;
  void SetTexture(const std::shared_ptr<TTexture>& texture) override;
  // "blendmode": the renderer's blend mode number; other names are ignored.
  void SetOption(const TString& name, const std::vector<float>& values) override;
  const float* GetDefaults() const override { return mDefaults; }
  int GetDefaultCount() const override { return kMembers; }
  TString GetLayoutScript() const override;

  int GetBlendMode() const { return mBlendMode; }
  TVec2 GetSize() const { return mSize; }
  std::shared_ptr<TTexture> GetTexture() const { return mTexture; }
  // Vertices the shared arrays hold room for.
  static int GetVertexCapacity();

 private:
  void EnsureBuffers(int particles);
  // Writes the particle's vertices at out; returns the count written.
  int BuildQuad(const float* particle, const TVec3& h, float alpha, TDxVertex* out);

  int mBlendMode = 0;
  TVec2 mSize{1, 1};
  float mDefaults[kMembers] = {0, 0, 0, -1, 1, 1, 1, 1, 1, 0};
  std::shared_ptr<TTexture> mTexture;
  bool mBrokenIndices = false;
};
