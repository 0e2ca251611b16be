-- Leaves blown across the screen from the left.
SetTexture("fx/leaf")
SetBlendMode(kBlendNormal)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(120)

pPosition:Init(dLocus + fRange(Vec2(-60, -60), Vec2(600, 700)))
pVelocity:Init(fRange(Vec2(60, 10), Vec2(130, 60)))
pScale:Init(fRange(Value(0.3), Value(0.7)))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, 1, 1, fFade(pAge, 0, 700, 1, 7000, 1, 1300, 0)))
Anim(fExpire(fLess(9000, pAge)))

local emit = NewParticleGenerator()

function Update(dt)
  CreateParticles(emit(8, dt * 1000))
end
