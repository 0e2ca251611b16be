-- Soft glowing motes drifting upward, like fireflies.
SetTexture("fx/glow")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(90)

pPosition:Init(dLocus + fRange(Vec2(0, 0), Vec2(1024, 768)))
pVelocity:Init(fRange(Vec2(-12, -30), Vec2(12, -8)))
pScale:Init(fRange(Value(0.12), Value(0.32)))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, 0.9, 0.5, fFade(pAge, 0, 1200, 0.55, 800, 0.2, 800, 0.6, 1600, 0)))
Anim(fExpire(fLess(4400, pAge)))

local emit = NewParticleGenerator()
local first = true

function Update(dt)
  if first then
    first = false
    CreateParticles(30)
  end
  CreateParticles(emit(8, dt * 1000))
end
