-- Smoke for the smoke scene effect: soft puffs rise from the emitter, grow and fade. The scene file's
-- keys arrive as the d* globals; gActive false stops new puffs, the ones in the air live on.
dSpeedX = dSpeedX or 6
dSpeedY = dSpeedY or -40
dEmitSpeed = dEmitSpeed or 5
dDuration = dDuration or 3000
dDurationVariation = dDurationVariation or 800
dMinScale = dMinScale or 0.3
dMaxScale = dMaxScale or 1
dAlpha = dAlpha or 0.6
SetTexture(dTextureName or "scenefx/smokepuff")
SetBlendMode(kBlendNormal)
RequireVelocity()
pAge = Allocate(1)
pLife = Allocate(1)
pGrow = Allocate(1)
SetNumParticles(120)

pPosition:Init(dLocus + fRange(Vec2(-6, -4), Vec2(6, 4)))
pVelocity:Init(fRange(Vec2(dSpeedX - 6, dSpeedY * 1.2), Vec2(dSpeedX + 6, dSpeedY * 0.8)))
pScale:Init(Value(dMinScale))
pGrow:Init(fRange(Value((dMaxScale - dMinScale) * 0.8), Value(dMaxScale - dMinScale)))
pAge:Init(0)
pLife:Init(fRange(Value(dDuration - dDurationVariation), Value(dDuration + dDurationVariation)))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pScale:Anim(pScale + fTimeScale(pGrow * (1000 / dDuration)))
pColor:Anim(Color(1, 1, 1, fFade(pAge, 0, 400, dAlpha, dDuration - 400, 0)))
Anim(fExpire(fLess(pLife, pAge)))

local emit = NewParticleGenerator()

function Update(dt)
  if gActive ~= false then
    CreateParticles(emit(dEmitSpeed, dt * 1000))
  end
end
