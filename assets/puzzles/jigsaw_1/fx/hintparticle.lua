-- The hint of a jigsaw: for about two seconds golden sparkles rise from the place where the hinted
-- piece belongs, while its ghost flies there. It runs again whenever the puzzle sets mElapsed to
-- 0, and rests until then.
SetTexture("fx/sparkle")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(200)

pPosition:Init(dLocus + fRange(Vec2(-40, -40), Vec2(40, 40)))
pVelocity:Init(fRange(Vec2(-30, -90), Vec2(30, -20)))
pScale:Init(fRange(Value(0.2), Value(0.5)))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, fFade(pAge, 0.95, 900, 0.6), fFade(pAge, 0.45, 900, 0.15), fFade(pAge, 1, 500, 0.9, 500, 0)))
Anim(fExpire(fLess(1000, pAge)))

-- Seconds since the hint began: it starts at rest.
mElapsed = 10
local emit = NewParticleGenerator()

function Update(dt)
  mElapsed = mElapsed + dt
  if mElapsed < 1.8 then
    CreateParticles(emit(90, dt * 1000))
  end
end
