-- Rain for the rain scene effect: drops fall from a band between (dStartX, dStartY) and (dEndX, dStartY)
-- and vanish at dEndY. The scene file's keys arrive as the d* globals; gActive false stops new drops.
dStartX = dStartX or 0
dEndX = dEndX or 1024
dStartY = dStartY or -40
dEndY = dEndY or 768
dSpeedX = dSpeedX or -40
dSpeedY = dSpeedY or 600
dRandomX = dRandomX or 0
dRandomY = dRandomY or 60
dEmitSpeed = dEmitSpeed or 80
SetTexture(dTextureName or "scenefx/raindrop")
SetBlendMode(kBlendNormal)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(600)

local fall = math.max(1, dEndY - dStartY)
local life = fall / math.max(1, dSpeedY) * 1000

pPosition:Init(fRange(Vec2(dStartX, dStartY), Vec2(dEndX, dStartY + 1)))
pVelocity:Init(fRange(Vec2(dSpeedX - dRandomX, dSpeedY - dRandomY), Vec2(dSpeedX + dRandomX, dSpeedY + dRandomY)))
pScale:Init(fRange(Value(0.5), Value(0.9)))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(1, 1, 1, fFade(pAge, 0, 80, 0.75, life - 160, 0.75, 80, 0)))
Anim(fExpire(fLess(life * 0.9, pAge)))

local emit = NewParticleGenerator()

function Update(dt)
  if gActive ~= false then
    CreateParticles(emit(dEmitSpeed, dt * 1000))
  end
end
