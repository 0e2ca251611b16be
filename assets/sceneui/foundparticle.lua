-- The burst over an item the player has just found: golden sparkles thrown out in a ring from the
-- item's centre, falling a little and fading within a second. One burst, then nothing.
SetTexture("fx/sparkle")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(70)

pPosition:Init(dLocus + fRange(Vec2(-10, -10), Vec2(10, 10)))
pVelocity:Init(fRange(Vec2(-260, -260), Vec2(260, 220)))
pScale:Init(fRange(Value(0.2), Value(0.5)))
pAge:Init(0)

SetUpGravity(180)
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, fFade(pAge, 0.95, 800, 0.6), fFade(pAge, 0.5, 800, 0.15), fFade(pAge, 1, 500, 0.9, 400, 0)))
Anim(fExpire(fLess(900, pAge)))

local burst = true

function Update(dt)
  if burst then
    burst = false
    CreateParticles(60)
  end
end
