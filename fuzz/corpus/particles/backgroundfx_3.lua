-- Snow falling slowly over the whole screen.
SetTexture("fx/snow")
SetBlendMode(kBlendNormal)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(300)

pPosition:Init(dLocus + fRange(Vec2(-60, -40), Vec2(1024, 768)))
pVelocity:Init(fRange(Vec2(5, 30), Vec2(30, 70)))
pScale:Init(fRange(Value(0.2), Value(0.6)))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, 1, 1, fFade(pAge, 0, 1000, 0.9, 9000, 0.9, 1500, 0)))
Anim(fExpire(fLess(11500, pAge)))

local emit = NewParticleGenerator()
local first = true

function Update(dt)
  if first then
    first = false
    CreateParticles(120)
  end
  CreateParticles(emit(22, dt * 1000))
end
