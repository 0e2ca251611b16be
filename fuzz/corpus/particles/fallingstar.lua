-- Falling stars: little stars that light up anywhere on the screen, drift down and to the right,
-- twinkle and fade out. A background for the quieter screens.
SetTexture("fx/star")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
pLife = Allocate(1)
SetNumParticles(240)

pPosition:Init(dLocus + fRange(Vec2(-80, -40), Vec2(1024, 768)))
pVelocity:Init(fRange(Vec2(20, 40), Vec2(45, 110)))
pScale:Init(fRange(Value(0.25), Value(0.7)))
pAge:Init(0)
pLife:Init(fRange(Value(2500), Value(5500)))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, 0.95, fFade(pAge, 0.6, 1200, 1, 1200, 0.7), fFade(pAge, 0, 500, 1, 1500, 0.6, 900, 1, 1400, 0)))
Anim(fExpire(fLess(pLife, pAge)))

local emit = NewParticleGenerator()
local first = true

function Update(dt)
  if first then
    first = false
    CreateParticles(60)
  end
  CreateParticles(emit(28, dt * 1000))
end
