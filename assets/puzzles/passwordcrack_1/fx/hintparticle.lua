-- The hint over the slot that waits for its piece: golden stars rising from the slot's outline
-- for a second, then fading. It rests until its owner sets mElapsed to 0.
SetTexture("fx/star")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(120)

pPosition:Init(dLocus + fRange(Vec2(-48, -52), Vec2(48, 52)))
pVelocity:Init(fRange(Vec2(-30, -120), Vec2(30, -40)))
pScale:Init(fRange(Value(0.15), Value(0.35)))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, fFade(pAge, 0.95, 900, 0.7), fFade(pAge, 0.45, 900, 0.2), fFade(pAge, 1, 500, 0.9, 400, 0)))
Anim(fExpire(fLess(900, pAge)))

-- Seconds since the hint began: it starts at rest.
mElapsed = 10
local emit = NewParticleGenerator()

function Update(dt)
  mElapsed = mElapsed + dt
  if mElapsed < 1.2 then
    CreateParticles(emit(90, dt * 1000))
  end
end
