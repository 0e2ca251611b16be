-- The hint on the place a piece belongs: a soft glow and sparkles swirling out of it for a
-- moment. It rests until its owner sets mElapsed to 0.
SetTexture("fx/sparkle")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(110)

pPosition:Init(dLocus + fRange(Vec2(-20, -20), Vec2(20, 20)))
pVelocity:Init(fRange(Vec2(-150, -150), Vec2(150, 150)))
pScale:Init(fRange(Value(0.2), Value(0.45)))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(fFade(pAge, 1, 1000, 0.7), 1, fFade(pAge, 0.6, 1000, 1), fFade(pAge, 1, 500, 0.9, 500, 0)))
Anim(fExpire(fLess(1000, pAge)))

-- Seconds since the hint began: it starts at rest.
mElapsed = 10
local emit = NewParticleGenerator()

function Update(dt)
  mElapsed = mElapsed + dt
  if mElapsed < 1.5 then
    CreateParticles(emit(70, dt * 1000))
  end
end
