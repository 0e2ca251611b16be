-- A short burst of golden sparkles flying out from the emitter; it runs again whenever its
-- owner sets mElapsed to 0, and rests until then.
SetTexture("fx/sparkle")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(120)

pPosition:Init(dLocus + fRange(Vec2(-6, -6), Vec2(6, 6)))
pVelocity:Init(fRange(Vec2(-170, -170), Vec2(170, 170)))
pScale:Init(fRange(Value(0.35), Value(0.8)))
pAge:Init(0)

SetUpGravity(120)
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, fFade(pAge, 0.95, 900, 0.6), fFade(pAge, 0.6, 900, 0.2), fFade(pAge, 1, 500, 1, 500, 0)))
Anim(fExpire(fLess(1000, pAge)))

-- Seconds since the burst began: it starts at rest.
mElapsed = 10
local emit = NewParticleGenerator()

function Update(dt)
  mElapsed = mElapsed + dt
  if mElapsed < 0.35 then
    CreateParticles(emit(300, dt * 1000))
  end
end
