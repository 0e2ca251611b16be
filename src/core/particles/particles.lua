-- The particle library: run in every new particle script state before the renderer's layout
-- and the effect's own script. Arithmetic on members and expression values builds expression
-- nodes; Init and Anim compile them into the system's init and anim programs.

kBlendNormal = 0
kBlendOpaque = 1
kBlendAdditiveAlpha = 2
kBlendSubtractive = 3
kBlendMultiplicative = 4
kBlendMode = "blendmode"

ValueMT = {}

function CreateValue(name, params)
  local node = { cmd = name, params = params }
  setmetatable(node, ValueMT)
  return node
end

function CompileParameters(list)
  local widths = {}
  for i = 1, table.getn(list) do
    widths[i] = CompileParam(list[i])
  end
  return widths
end

local function binary(name)
  return function(a, b)
    return CreateValue(name, { a, b })
  end
end

local function unary(a)
  return CreateValue("unm", { a })
end

for _, mt in ipairs({ ValueMT, ParticleMemberMT }) do
  mt.__lt = binary("lt")
  mt.__le = binary("le")
  mt.__add = binary("add")
  mt.__sub = binary("sub")
  mt.__div = binary("div")
  mt.__mul = binary("mul")
  mt.__unm = unary
end

ValueMT.__index = function(value, key)
  if type(key) == "number" then
    return CreateValue("vindex", { value, key })
  end
  return rawget(ValueMT, key)
end

ParticleMemberMT.__index = function(member, key)
  if type(key) == "number" then
    local base, size = GetParticleMemberParts(member)
    return CreateValue("index", { base, key })
  end
  return rawget(ParticleMemberMT, key)
end

local function assign(member, expression)
  local base, size = GetParticleMemberParts(member)
  CompileParameters({ CreateValue("assign", { expression, base, size }) })
end

function ParticleMemberMT.Init(member, expression)
  assign(member, expression)
  AccumulateInitStream()
end

function ParticleMemberMT.Anim(member, expression)
  assign(member, expression)
  AccumulateAnimStream()
end

function Init(statement)
  CompileParameters({ statement })
  AccumulateInitStream()
end

function Anim(statement)
  CompileParameters({ statement })
  AccumulateAnimStream()
end

function fGreater(a, b)
  return fLess(b, a)
end

function fGreaterEqual(a, b)
  return fLessEqual(b, a)
end

local function constant(t)
  setmetatable(t, ValueMT)
  return t
end

function Value(x)
  return constant({ x })
end

function Vec2(x, y)
  return constant({ x, y })
end

function Vec3(x, y, z)
  return constant({ x, y, z })
end

function Color(r, g, b, a)
  return constant({ r, g, b, a })
end

function SetBlendMode(mode)
  SetRendererOption1(kBlendMode, mode)
end

function SetTexture(name)
  _SetTexture(name)
end

function RequireVelocity()
  if not pVelocity then
    pVelocity = Allocate(2)
  end
end

function SetUpGravity(accel)
  RequireVelocity()
  pVelocity:Anim(pVelocity + fTimeScale(Vec2(0, accel)))
end

-- An emission function: called with a rate in particles per second and the elapsed
-- milliseconds, it returns how many particles to create now.
function NewParticleGenerator()
  local accumulator = 0
  local generator = function(rate, ms)
    if rate <= 0 then
      return 0
    end
    accumulator = accumulator + ms
    local n = math.floor(accumulator / 1000 * rate)
    accumulator = accumulator - math.floor(n * 1000 / rate)
    return n
  end
  ParticlesPerSecond = generator
  return generator
end

-- A timeout function: called with the elapsed seconds, true once the time has run out.
function NewTimeout(seconds)
  local remaining = seconds
  return function(elapsed)
    if remaining < 0 then
      return true
    end
    remaining = remaining - elapsed
    return false
  end
end

function Spawn(n)
  CreateParticles(n)
  Create()
end

function Update()
end

function GUI_Slider(default)
  return default
end

function GUI_Texture(default)
  return default
end

function GUI_Select(default)
  return default
end

function GUI_PickTexture(default)
  return default
end

function GUI_ColorPick(r, g, b, a)
  return r, g, b, a
end

function GUI_Graph(t)
  return t
end
