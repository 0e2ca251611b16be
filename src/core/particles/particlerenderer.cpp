/*
 * Hands out fixed particle slots and turns the live ones into quads. A collection moves list nodes
 * between a free and a live list, so a slot's address stays the same while its particle lives.
 * Drawing sizes vertex and index arrays that renderers share through ParticleState().buffers,
 * rewrites the vertices from the live list on each call, then submits them. The arrays hold
 * nothing between draws that a renderer may rely on as its own, and they go when the last renderer
 * is destroyed.
 */
#include "core/particles/particlerenderer.h"

#include <algorithm>
#include <cstring>

#include "core/particles/particlestate.h"
#include "core/platform/config.h"
#include "core/render/animatedtexture.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"

namespace {

// Texture corner (u, v) and the matching offset from the quad's centre, as a fraction of its size.
struct TCorner {
  float u, v, fx, fy;
};
const TCorner kQuad4[4] = {{0, 0, -0.5f, -0.5f}, {1, 0, 0.5f, -0.5f}, {0, 1, -0.5f, 0.5f}, {1, 1, 0.5f, 0.5f}};
// The corners of kQuad4 in the order 0, 1, 2, 1, 3, 2, the same two triangles that the index
// pattern in EnsureBuffers makes.
const TCorner kQuad6[6] = {{0, 0, -0.5f, -0.5f}, {1, 0, 0.5f, -0.5f}, {0, 1, -0.5f, 0.5f},
                           {1, 0, 0.5f, -0.5f},  {1, 1, 0.5f, 0.5f},  {0, 1, -0.5f, 0.5f}};

// 16-bit indices reach 65536 vertices.
constexpr int kMaxIndexedQuads = 65536 / 4;

}  // namespace

TParticleCollection::~TParticleCollection() { Clear(); }

// Clears first, so pointers from an earlier Create must no longer be used. Own storage starts
// zeroed; external storage keeps its contents.
void TParticleCollection::Resize(int n, int strideFloats, float* storage) {
  Clear();
  n = std::max(n, 0);
  mStride = strideFloats * int(sizeof(float));
  if (storage) {
    mStorage = storage;
    mExternal = true;
  } else {
    mStorage = new float[size_t(n) * size_t(std::max(strideFloats, 0))]();
    mExternal = false;
  }
  mCapacity = n;
  for (int i = 0; i < n; ++i) mFree.push_back(mStorage + size_t(i) * size_t(strideFloats));
}

void TParticleCollection::Clear() {
  if (!mExternal) delete[] mStorage;
  mStorage = nullptr;
  mCapacity = mStride = mLiveCount = 0;
  mExternal = false;
  mLive.clear();
  mFree.clear();
}

// The slot keeps whatever floats its last particle left, so the caller must initialise it.
// Splicing relinks the node without allocating.
float* TParticleCollection::Create() {
  if (mFree.empty()) return nullptr;
  mLive.splice(mLive.end(), mFree, mFree.begin());
  ++mLiveCount;
  return mLive.back();
}

TParticleList::iterator TParticleCollection::Retire(TParticleList::iterator live) {
  // Taken before the splice, because afterwards the node's successor is in the free list and a
  // loop over live particles would wander off.
  auto next = std::next(live);
  mFree.splice(mFree.begin(), mLive, live);
  --mLiveCount;
  return next;
}

T2dParticleRenderer::T2dParticleRenderer() {
  ++ParticleState().buffers.instances;
  mBrokenIndices = GetConfig("brokenindexedverts").ToInt() != 0;
}

T2dParticleRenderer::~T2dParticleRenderer() {
  if (--ParticleState().buffers.instances == 0) ParticleState().buffers = TParticleBuffers();
}

int T2dParticleRenderer::GetVertexCapacity() { return ParticleState().buffers.vertexCapacity; }

TString T2dParticleRenderer::GetLayoutScript() const {
  return "pPosition = Allocate(2);\npUp = Allocate(2);\npScale = Allocate(1);\npColor = Allocate(4);\n"
         "pFrame = Allocate(1);\n";
}

void T2dParticleRenderer::SetOption(const TString& name, const std::vector<float>& values) {
  if (name == "blendmode" && !values.empty()) mBlendMode = TruncToInt(values[0]);
}

void T2dParticleRenderer::SetTexture(const std::shared_ptr<TTexture>& texture) {
  mTexture = texture;
  if (mTexture) mSize = TVec2(float(mTexture->GetWidth()), float(mTexture->GetHeight()));
}

void T2dParticleRenderer::EnsureBuffers(int particles) {
  int v = mBrokenIndices ? 6 : 4;
  // Rebuilds also when the last user had the other quad layout, since vertices and indices depend
  // on it.
  if (ParticleState().buffers.vertexCapacity >= particles * v && ParticleState().buffers.verticesPerQuad == v) return;
  // Doubling leaves room to grow: 100 particles at 4 vertices make 800, so calls for up to 200
  // return early.
  ParticleState().buffers.vertexCapacity = 2 * particles * v;
  ParticleState().buffers.verticesPerQuad = v;
  ParticleState().buffers.vertices.assign(size_t(ParticleState().buffers.vertexCapacity), TDxVertex{});
  const TCorner* corners = mBrokenIndices ? kQuad6 : kQuad4;
  for (int i = 0; i < ParticleState().buffers.vertexCapacity; ++i) {
    TDxVertex& vertex = ParticleState().buffers.vertices[size_t(i)];
    vertex.w = 0.5f;
    vertex.specular = TColor32(255, 255, 255, 255);
    vertex.u = corners[i % v].u;
    vertex.v = corners[i % v].v;
  }
  if (!mBrokenIndices) {
    int quads = 2 * particles;
    ParticleState().buffers.indices.resize(size_t(quads) * 6);
    // Beyond quad 16383 the 16-bit values wrap, but Draw restarts from the first index for each
    // run and never reads that far.
    for (int k = 0; k < quads; ++k) {
      const int pattern[6] = {0, 1, 2, 1, 3, 2};
      for (int j = 0; j < 6; ++j)
        ParticleState().buffers.indices[size_t(k) * 6 + size_t(j)] = uint16_t(4 * k + pattern[j]);
    }
  }
}

int T2dParticleRenderer::BuildQuad(const float* p, const TVec3& h, float alpha, TDxVertex* out) {
  int count = mBrokenIndices ? 6 : 4;
  const TCorner* corners = mBrokenIndices ? kQuad6 : kQuad4;
  float scale = p[kScale];
  TVec2 size = mSize;
  TVec2 centre(p[kPosition] + h.x, p[kPosition + 1] + h.y);
  float ux = p[kUp], uy = p[kUp + 1];
  std::shared_ptr<TAnimatedTexture> animated = TAnimatedTexture::Cast(mTexture);
  TRect frame;
  float surfaceW = 1, surfaceH = 1;
  if (animated) {
    int f = TruncToInt(p[kFrame]);
    frame = animated->GetFrameRect(f);
    int w, hgt;
    animated->GetSurfaceSize(w, hgt);
    // At least 1, as the texture coordinates are divided by it.
    surfaceW = float(std::max(w, 1));
    surfaceH = float(std::max(hgt, 1));
    if (GetConfig("animatedparticles").ToInt() != 0) {
      TRect r0 = animated->GetFrameRect(0);
      TVec2 g0 = animated->GetFrameRegistration(0), g = animated->GetFrameRegistration(f);
      size = TVec2(float(frame.right - frame.left), float(frame.bottom - frame.top));
      // Keeps registration points together when frames differ in size. With equal registrations,
      // scale 1 and an upright quad, a 48 wide frame after a 32 wide frame 0 moves the centre by
      // 8, so both left edges lie 16 left of the original centre.
      centre.x += scale * (g0.x - g.x) + scale * float((r0.left + frame.right - r0.right - frame.left) / 2);
      centre.y += scale * (g0.y - g.y) + scale * float((r0.top + frame.bottom - r0.bottom - frame.top) / 2);
    }
  }
  TVec2 s = size * scale;
  TColor c(std::clamp(p[kColor], 0.0f, 1.0f), std::clamp(p[kColor + 1], 0.0f, 1.0f),
           std::clamp(p[kColor + 2], 0.0f, 1.0f), std::clamp(p[kColor + 3], 0.0f, 1.0f));
  TColor32 colour = TColor32::FromColor(c);
  // Clamped before narrowing, so a draw alpha above 1 saturates instead of wrapping. Alpha 200 at
  // 0.5 gives 100.
  colour.SetAlpha(uint8_t(std::clamp(TruncToInt(float(colour.GetAlpha()) * alpha), 0, 255)));
  for (int i = 0; i < count; ++i) {
    const TCorner& k = corners[i];
    TDxVertex& v = out[i];
    // Up (0, -1) leaves the quad upright; (1, 0) turns it a quarter. The vector isn't normalised,
    // so its length also scales the quad.
    v.x = centre.x - uy * s.x * k.fx - ux * s.y * k.fy;
    v.y = centre.y + ux * s.x * k.fx - uy * s.y * k.fy;
    v.z = h.z;
    v.diffuse = colour;
    if (animated) {
      v.u = float(k.u == 0 ? frame.left : frame.right) / surfaceW;
      v.v = float(k.v == 0 ? frame.top : frame.bottom) / surfaceH;
    }
  }
  return count;
}

void T2dParticleRenderer::Draw(const TVec3& offset, float alpha, const TParticleList& live, int capacity) {
  if (capacity <= 0) return;
  TRenderer* renderer = TRenderer::Instance();
  EnsureBuffers(capacity);
  renderer->SetTexture(mTexture);
  renderer->SetBlendMode(mBlendMode);
  TVec3 h(offset.x - 0.5f, offset.y - 0.5f, offset.z);
  int written = 0, quads = 0;
  for (const float* particle : live) {
    // The arrays are only guaranteed to hold capacity quads.
    if (quads >= capacity) break;
    written += BuildQuad(particle, h, alpha, ParticleState().buffers.vertices.data() + written);
    ++quads;
  }
  if (mBrokenIndices) {
    renderer->DrawVertices(4, TVertexSet(ParticleState().buffers.vertices.data(), written));
  } else {
    // 16-bit indices: larger systems are drawn in runs.
    for (int first = 0; first < quads; first += kMaxIndexedQuads) {
      // Advancing the vertex pointer lets every run reuse the same indices: 40000 quads go out as
      // 16384, 16384 and 7232.
      int n = std::min(kMaxIndexedQuads, quads - first);
      renderer->DrawIndexedVertices(4, TVertexSet(ParticleState().buffers.vertices.data() + size_t(first) * 4, n * 4),
                                    ParticleState().buffers.indices.data(), n * 6);
    }
  }
  renderer->SetBlendMode(0);
}
