-- Marks where the next photo can be taken: a ring of pink sparkles that opens around the
-- emitter and a few that rise from its middle. It runs again whenever its owner sets mElapsed
-- to 0, and rests until then.
SetTexture("fx/sparkle")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(120)

pPosition:Init(dLocus + fRange(Vec2(-4, -4), Vec2(4, 4)))
pVelocity:Init(fRange(Vec2(-150, -150), Vec2(150, 150)))
pScale:Init(fRange(Value(0.25), Value(0.5)))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, fFade(pAge, 0.6, 1400, 0.4), fFade(pAge, 0.85, 1400, 0.5), fFade(pAge, 1, 900, 0.9, 1400, 0)))
Anim(fExpire(fLess(1500, pAge)))

-- Seconds since the burst began: it starts at rest.
mElapsed = 10
local emit = NewParticleGenerator()

function Update(dt)
  mElapsed = mElapsed + dt
  if mElapsed < 1.2 then
    CreateParticles(emit(90, dt * 1000))
  end
end
