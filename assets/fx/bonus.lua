-- Behind a "bonus" label rising from a found star: one puff of little golden stars thrown out
-- around it, fading within a second.
SetTexture("fx/star")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(30)

pPosition:Init(dLocus + fRange(Vec2(-20, -12), Vec2(20, 12)))
pVelocity:Init(fRange(Vec2(-170, -190), Vec2(170, 90)))
pScale:Init(fRange(Value(0.2), Value(0.45)))
pAge:Init(0)

SetUpGravity(160)
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, 0.9, 0.4, fFade(pAge, 1, 600, 0.8, 400, 0)))
Anim(fExpire(fLess(1000, pAge)))

local burst = true

function Update(dt)
  if burst then
    burst = false
    CreateParticles(24)
  end
end
