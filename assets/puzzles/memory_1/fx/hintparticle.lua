-- The memory puzzles' hint: golden sparkles twinkle over a card and drift up from it for about a
-- second and a half. The puzzle moves the emitter to the card's centre and sets mElapsed to 0 to
-- start it again; it rests until then.
SetTexture("fx/sparkle")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
pLife = Allocate(1)
SetNumParticles(160)

pPosition:Init(dLocus + fRange(Vec2(-56, -74), Vec2(56, 74)))
pVelocity:Init(fRange(Vec2(-24, -70), Vec2(24, -20)))
pScale:Init(fRange(Value(0.25), Value(0.6)))
pAge:Init(0)
pLife:Init(fRange(Value(600), Value(1100)))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, fFade(pAge, 1, 700, 0.8), fFade(pAge, 0.6, 700, 0.25), fFade(pAge, 0, 150, 1, 500, 0)))
Anim(fExpire(fLess(pLife, pAge)))

-- Seconds since the hint began: it starts at rest.
mElapsed = 10
local emit = NewParticleGenerator()

function Update(dt)
  mElapsed = mElapsed + dt
  if mElapsed < 1.5 then
    CreateParticles(emit(90, dt * 1000))
  end
end
