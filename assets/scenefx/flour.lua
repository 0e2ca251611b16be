-- Flour for the flour scene effect: the bag on its rope at the top centre calls CreateParticles(35)
-- at each shake, at its lowest; the dust bursts out of its bottom (y 250), drifts down and settles away.
SetTexture("scenefx/flourdust")
SetBlendMode(kBlendNormal)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(200)

pPosition:Init(Vec2(512, 250) + fRange(Vec2(-40, -10), Vec2(40, 20)))
pVelocity:Init(fRange(Vec2(-120, 20), Vec2(120, 160)))
pScale:Init(fRange(Value(0.6), Value(1.6)))
pAge:Init(0)

SetUpGravity(60)
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, 1, 1, fFade(pAge, 0.9, 1800, 0)))
Anim(fExpire(fLess(1800, pAge)))

function Update(dt)
end
