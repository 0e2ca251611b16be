-- A short burst of golden sparkles flying out from the emitter; it runs again whenever its
-- owner sets mElapsed to 0, and rests until then.
SetTexture("fx/sparkle")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(90)

pPosition:Init(dLocus + fRange(Vec2(-6, -6), Vec2(6, 6)))
pVelocity:Init(fRange(Vec2(-230, -200), Vec2(230, 160)))
pScale:Init(fRange(Value(0.18), Value(0.42)))
pAge:Init(0)

SetUpGravity(120)
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, fFade(pAge, 0.85, 900, 0.55), fFade(pAge, 0.35, 900, 0.1), fFade(pAge, 1, 450, 0.9, 550, 0)))
Anim(fExpire(fLess(1000, pAge)))

-- Seconds since the burst began: it starts at rest.
mElapsed = 10
local emit = NewParticleGenerator()

function Update(dt)
  mElapsed = mElapsed + dt
  if mElapsed < 0.35 then
    CreateParticles(emit(220, dt * 1000))
  end
end
