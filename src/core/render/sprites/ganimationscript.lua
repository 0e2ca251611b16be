-- Helpers for frame animations, run in every animated sprite's own state. The sprite binds
-- SetCurrentFrame, WaitLuaNextFrame, Die, Pause, IsPlaying, Load, GetScript, SetAlpha,
-- SetLayer, RemoveSprite and Random.

alpha = 1
alphadelta = 0
alphacount = 0

local frameDelay = 16

function delay(ms)
  frameDelay = ms
end

function pause(ms)
  WaitLuaNextFrame(ms)
end

function showFrame()
  WaitLuaNextFrame(frameDelay)
end

function fadeout(n)
  alphadelta = -alpha / n
  alphacount = n
end

function fadein(n)
  alphadelta = (1 - alpha) / n
  alphacount = n
end

function setAlpha(a)
  alpha = a
  SetAlpha(a)
end

function frames(t)
  for i = 1, table.getn(t) do
    frame = t[i]
    if alphacount ~= 0 then
      alpha = alpha + alphadelta
      SetAlpha(alpha)
      alphacount = alphacount - 1
      if alphacount == 0 then
        alphadelta = 0
      end
    end
    SetCurrentFrame(frame - 1)
    WaitLuaNextFrame(frameDelay)
  end
end

function loop(n, t)
  for i = 1, n do
    frames(t)
  end
end

function run(t)
  local name = t[1]
  local image = t.image or ""
  local mask = t.mask or ""
  local anim = t.anim or "DoAnim"
  if Load(name, image, mask) then
    local f = loadstring(GetScript())
    if f then
      f()
      _G[anim]()
    end
  end
end

function die()
  Die()
end

function halt()
  Pause(true, -1)
end

function isPlaying(d)
  return IsPlaying(d or -1)
end

function endReferences()
end

function stop(d)
  Pause(true, d or -1)
end

function random(a, b)
  return Random(a, b)
end
