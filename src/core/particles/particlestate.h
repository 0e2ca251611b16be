// The particle library's run state, its part of the engine context (enginecontext.h): what every
// particle system, 2D particle renderer and effect sprite shares while any of them exists. Only
// particles/*.cpp include this header.
#pragma once

#include <cstdint>
#include <vector>

#include "core/particles/particlefunction.h"
#include "core/render/drawspec.h"

class TFxSpriteAnimTask;
class TScript;
class TRandom;

// Arrays shared by every 2D particle renderer while one exists.
struct TParticleBuffers {
  std::vector<TDxVertex> vertices;
  std::vector<uint16_t> indices;
  int vertexCapacity = 0;
  int verticesPerQuad = 0;  // the layout the arrays were filled for
  int instances = 0;
};

struct TParticleState {
  TParticleState();

  // Particle systems (particlesystem.cpp): how many live, the next id, and the script shared by
  // all of them in shared mode with its number of users.
  int instances = 0;
  uint32_t nextId = 0;
  TScript* sharedScript = nullptr;
  int sharedUsers = 0;

  TRandom* random = nullptr;                // the generator shared by every particle system; null while none exists
  uint32_t generators = 0;                  // generators made from a test run's seed so far
  TFailure failure;                         // where the particle functions report faults (the log)
  TParticleBuffers buffers;                 // particlerenderer.cpp
  TFxSpriteAnimTask* sharedTask = nullptr;  // the task animating every effect sprite (fxsprite.cpp)
};

TParticleState& ParticleState();
