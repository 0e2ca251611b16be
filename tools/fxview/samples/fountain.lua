-- A fountain of warm sparks: a sample effect for fxview.
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(400)

pPosition:Init(dLocus + fRange(Vec2(-4, -2), Vec2(4, 2)))
pVelocity:Init(fRange(Vec2(-60, -260), Vec2(60, -180)))
pScale:Init(fRange(Value(6), Value(10)))
pAge:Init(0)

SetUpGravity(300)
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, fFade(pAge, 0.9, 1500, 0.3), fFade(pAge, 0.4, 1500, 0.05), fFade(pAge, 1, 1200, 1, 600, 0)))
Anim(fExpire(fLess(1800, pAge)))

local emit = NewParticleGenerator()

function Update(dt)
  CreateParticles(emit(160, dt * 1000))
end
