-- Sparkles over a medal earned since the last visit: a burst at first, then a gentle shine.
SetTexture("fx/sparkle")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(160)

pPosition:Init(dLocus + fRange(Vec2(-60, -60), Vec2(60, 60)))
pVelocity:Init(fRange(Vec2(-25, -50), Vec2(25, -10)))
pScale:Init(fRange(Value(0.25), Value(0.5)))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, 1, fFade(pAge, 0.7, 1200, 1), fFade(pAge, 0, 200, 1, 1000, 0)))
Anim(fExpire(fLess(1200, pAge)))

mElapsed = 0
local emit = NewParticleGenerator()

function Update(dt)
  mElapsed = mElapsed + dt * 1000
  local rate = 14
  if mElapsed < 1500 then
    rate = 70
  end
  CreateParticles(emit(rate, dt * 1000))
end
