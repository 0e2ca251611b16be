-- All five stars of a level found: a fountain of stars from the banner at (174, 660), rising and
-- falling back for two seconds. It rests until the viewer sets mTotalTime.
SetTexture("fx/star")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(300)

pPosition:Init(dLocus + fRange(Vec2(40, 640), Vec2(308, 680)))
pVelocity:Init(fRange(Vec2(-160, -520), Vec2(160, -220)))
pScale:Init(fRange(Value(0.3), Value(0.8)))
pAge:Init(0)

SetUpGravity(420)
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, fFade(pAge, 1, 900, 0.8), fFade(pAge, 0.7, 900, 0.3), fFade(pAge, 1, 1100, 0.9, 500, 0)))
Anim(fExpire(fLess(1600, pAge)))

mTotalTime = 0
local elapsed = -1
local emit = NewParticleGenerator()

function Update(dt)
  if mTotalTime > 0 then
    mTotalTime = 0
    elapsed = 0
    CreateParticles(70)
  end
  if elapsed >= 0 and elapsed < 2 then
    elapsed = elapsed + dt
    CreateParticles(emit(70, dt * 1000))
  end
end
