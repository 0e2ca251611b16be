-- A found special item on its way to its place: its picture ("sceneui/" .. dTexture) follows the
-- emitter, shrinking from 1.3 to its size in the screen's row; with dRot it turns as it flies.
-- It rests at the place a moment, then fades.
SetTexture("sceneui/" .. (dTexture or "star_scene"))
SetBlendMode(kBlendNormal)
pAge = Allocate(1)
SetNumParticles(1)

pPosition:Init(dLocus)
pScale:Init(1.3)
pAge:Init(0)

pAge:Anim(pAge + fAge())
pPosition:Anim(dLocus)
pScale:Anim(fFade(pAge, 1.3, 1200, 0.5))
pColor:Anim(Color(1, 1, 1, fFade(pAge, 1, 1500, 1, 400, 0)))
local spin = 0.0105 * (dRot or 0)
if spin ~= 0 then
  pUp:Anim(f2dRotation(pAge * spin - 1.5708))
end
Anim(fExpire(fLess(1900, pAge)))

local once = true

function Update(dt)
  if once then
    once = false
    CreateParticles(1)
  end
end
