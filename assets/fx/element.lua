-- The trail of a found special item in flight: sparkles left behind along its way, small and
-- quick to fade, for as long as it flies.
SetTexture("fx/sparkle")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(120)

pPosition:Init(dLocus + fRange(Vec2(-10, -10), Vec2(10, 10)))
pVelocity:Init(fRange(Vec2(-40, -40), Vec2(40, 40)))
pScale:Init(fRange(Value(0.15), Value(0.4)))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, 0.95, 0.6, fFade(pAge, 0.9, 600, 0)))
Anim(fExpire(fLess(600, pAge)))

local elapsed = 0
local emit = NewParticleGenerator()

function Update(dt)
  elapsed = elapsed + dt
  if elapsed < 1.2 then
    CreateParticles(emit(90, dt * 1000))
  end
end
