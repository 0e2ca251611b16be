-- Flour for the flour scene effect: the bag at the top centre of the screen calls CreateParticles(35)
-- at each shake; the dust bursts out below it, drifts down and settles away.
SetTexture("scenefx/flourdust")
SetBlendMode(kBlendNormal)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(200)

pPosition:Init(Vec2(512, 60) + fRange(Vec2(-40, -10), Vec2(40, 20)))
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
