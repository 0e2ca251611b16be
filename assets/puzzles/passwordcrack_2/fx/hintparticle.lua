-- The hint on the code note (or on Test when the code is entered right): a burst of white and
-- golden sparkles. It rests until its owner sets mElapsed to 0.
SetTexture("fx/sparkle")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(100)

pPosition:Init(dLocus + fRange(Vec2(-40, -30), Vec2(40, 30)))
pVelocity:Init(fRange(Vec2(-180, -180), Vec2(180, 120)))
pScale:Init(fRange(Value(0.18), Value(0.4)))
pAge:Init(0)

SetUpGravity(90)
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, 1, fFade(pAge, 0.9, 1000, 0.4), fFade(pAge, 1, 600, 0.9, 500, 0)))
Anim(fExpire(fLess(1100, pAge)))

-- Seconds since the hint began: it starts at rest.
mElapsed = 10
local emit = NewParticleGenerator()

function Update(dt)
  mElapsed = mElapsed + dt
  if mElapsed < 0.5 then
    CreateParticles(emit(180, dt * 1000))
  end
end
