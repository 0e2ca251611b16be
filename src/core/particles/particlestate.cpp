/*
 * Reaches the particle library's shared state through the engine context.
 */
#include "core/particles/particlestate.h"

#include "core/platform/enginecontext.h"

TParticleState::TParticleState() { RequirePlatformParts(); }

TParticleState& ParticleState() { return Context().Part<TParticleState>(); }
