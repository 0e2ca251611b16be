-- The scene-clear celebration: stars burst from the banner's centre, drift outwards, turn and
-- fade, then a steady shower falls over the whole screen until the scene gives way.
SetTexture("fx/star")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
pLife = Allocate(1)
SetNumParticles(260)

pPosition:Init(dLocus + fRange(Vec2(472, 354), Vec2(552, 414)))
pVelocity:Init(fRange(Vec2(-420, -320), Vec2(420, 300)))
pScale:Init(fRange(Value(0.3), Value(0.9)))
pAge:Init(0)
pLife:Init(fRange(Value(1200), Value(2400)))

SetUpGravity(90)
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, fFade(pAge, 1, 900, 0.85), fFade(pAge, 0.6, 900, 0.35), fFade(pAge, 1, 700, 0.9, 800, 0)))
Anim(fExpire(fLess(pLife, pAge)))

local elapsed = 0
local emit = NewParticleGenerator()

function Update(dt)
  if elapsed == 0 then
    CreateParticles(120)
  end
  elapsed = elapsed + dt
  if elapsed < 3 then
    CreateParticles(emit(45, dt * 1000))
  end
end
