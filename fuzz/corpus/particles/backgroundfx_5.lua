-- Music notes floating up and fading, in warm colours.
SetTexture("fx/note")
SetBlendMode(kBlendNormal)
RequireVelocity()
pAge = Allocate(1)
pTint = Allocate(4)
SetNumParticles(120)

pPosition:Init(dLocus + fRange(Vec2(0, 200), Vec2(1024, 800)))
pVelocity:Init(fRange(Vec2(-20, -70), Vec2(20, -30)))
pScale:Init(fRange(Value(0.35), Value(0.75)))
pAge:Init(0)
pTint:Init(fPick(Color(1, 0.85, 0.4, 1), Color(1, 0.6, 0.7, 1), Color(0.6, 0.85, 1, 1)))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(pTint[1], pTint[2], pTint[3], fFade(pAge, 0, 600, 0.9, 4000, 0.9, 1400, 0)))
Anim(fExpire(fLess(6000, pAge)))

local emit = NewParticleGenerator()

function Update(dt)
  CreateParticles(emit(10, dt * 1000))
end
