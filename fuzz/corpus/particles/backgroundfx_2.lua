-- Bubbles rising from the bottom of the screen, swaying as they go.
SetTexture("fx/bubble")
SetBlendMode(kBlendNormal)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(160)

pPosition:Init(dLocus + fRange(Vec2(0, 780), Vec2(1024, 820)))
pVelocity:Init(fRange(Vec2(-15, -90), Vec2(15, -40)))
pScale:Init(fRange(Value(0.3), Value(0.9)))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity + fRange(Vec2(-30, 0), Vec2(30, 0))))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, 1, 1, fFade(pAge, 0, 800, 0.8, 14000, 0.8, 2000, 0)))
Anim(fExpire(fLess(pPosition[2], -60)))

local emit = NewParticleGenerator()

function Update(dt)
  CreateParticles(emit(9, dt * 1000))
end
