#include "core/particles/particlestate.h"

namespace {

TParticleState gState;

}  // namespace

TParticleState& ParticleState() { return gState; }
