-- The hint of a spot-the-difference puzzle: for about a second, white and leaf-green
-- sparkles spring from the place of a difference and fall back around it. It runs again
-- whenever the puzzle sets mElapsed to 0, and rests until then.
SetTexture("fx/sparkle")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(160)

pPosition:Init(dLocus + fRange(Vec2(-8, -8), Vec2(8, 8)))
pVelocity:Init(fRange(Vec2(-120, -170), Vec2(120, 40)))
pScale:Init(fRange(Value(0.25), Value(0.55)))
pAge:Init(0)

SetUpGravity(160)
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(fFade(pAge, 0.85, 900, 0.5), 1, fFade(pAge, 0.9, 900, 0.45), fFade(pAge, 1, 600, 0.9, 500, 0)))
Anim(fExpire(fLess(1100, pAge)))

-- Seconds since the hint began: it starts at rest.
mElapsed = 10
local emit = NewParticleGenerator()

function Update(dt)
  mElapsed = mElapsed + dt
  if mElapsed < 1.0 then
    CreateParticles(emit(120, dt * 1000))
  end
end
