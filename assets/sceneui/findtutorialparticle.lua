-- The shimmer that points the search tutorial's object out: a steady trickle of soft golden
-- sparkles rising round the emitter's place while its owner keeps mElapsed true.
SetTexture("fx/sparkle")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(80)

pPosition:Init(dLocus + fRange(Vec2(-36, -30), Vec2(36, 30)))
pVelocity:Init(fRange(Vec2(-18, -50), Vec2(18, -15)))
pScale:Init(fRange(Value(0.15), Value(0.35)))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, 0.9, 0.45, fFade(pAge, 0, 250, 0.85, 750, 0)))
Anim(fExpire(fLess(1000, pAge)))

local emit = NewParticleGenerator()
mElapsed = false

function Update(dt)
  if mElapsed then
    CreateParticles(emit(45, dt * 1000))
  end
end
