-- The hint over the element whose card sways: golden sparkles appear on a ring around it, drift
-- and twinkle out, while mTime (seconds) lasts. The viewer sets mTime = 2 for each hint and moves
-- the particles onto the element.
SetTexture("fx/sparkle")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(240)

pPosition:Init(dLocus + f2dRadius(Value(46)) + fRange(Vec2(-8, -8), Vec2(8, 8)))
pVelocity:Init(fRange(Vec2(-40, -60), Vec2(40, 20)))
pScale:Init(fRange(Value(0.2), Value(0.5)))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, 0.85, 0.4, fFade(pAge, 0, 150, 0.8, 450, 0.6, 300, 0)))
Anim(fExpire(fLess(900, pAge)))

mTime = 0
local emit = NewParticleGenerator()

function Update(dt)
  if mTime > 0 then
    mTime = mTime - dt
    CreateParticles(emit(90, dt * 1000))
  end
end
