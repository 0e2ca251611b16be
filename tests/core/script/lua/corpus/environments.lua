-- Chunks and environments: loadstring, globals through _G, getfenv and setfenv.

local f = loadstring("return 1 + 2, 'three'")
print(f())
local g = loadstring("local a, b = 5, 6 return a * b")
print(g(), type(g))

-- A loaded chunk sees globals; locals of the loader are out of reach.
counter = 10
local hidden = "local"
local h = loadstring("counter = counter + 1; return counter, hidden")
print(h())
print(h())
print(counter)

-- Chunks compiled once run many times, each with fresh locals.
local acc = loadstring("local t = {} t[1] = (t[1] or 0) + 1 total = (total or 0) + t[1] return total")
print(acc(), acc(), acc())

-- Syntax errors give nil and a message.
local bad, msg = loadstring("return +")
print(bad, type(msg))

-- Globals live in _G.
newGlobal = "ng"
print(_G.newGlobal, _G["print"] == print, rawget(_G, "newGlobal"))
_G.viaG = 99
print(viaG)
rawset(_G, "rawGlobal", "rg")
print(rawGlobal)

-- A sandboxed function sees only its own environment.
local function probe()
  return x, print
end
local env = {x = "sandboxed"}
setfenv(probe, env)
print(probe())
print(getfenv(probe) == env, getfenv(print) == _G or getfenv(print) ~= nil)

-- Environments with __index fall back to the real globals.
local overlay = setmetatable({x = "overlay"}, {__index = _G})
local function show() return x, type(print) end
setfenv(show, overlay)
print(show())
x = "global"
print(show(), x)

-- setfenv on a loaded chunk before running it.
local chunk = loadstring("y = 'set in chunk' return y")
local box = {}
setfenv(chunk, box)
print(chunk(), box.y, y)

-- getfenv(1) inside a function whose environment was replaced.
local function whoami() return getfenv(1).name end
setfenv(whoami, {name = "custom env", getfenv = getfenv})
print(whoami())

-- Global assignments through an environment with __newindex.
local writes = ""
local tracked = setmetatable({}, {__index = _G, __newindex = function(t, k, v)
  writes = writes .. k .. ";"
  rawset(t, k, v)
end})
local writer = loadstring("alpha = 1 beta = 2 alpha = 3 return alpha + beta")
setfenv(writer, tracked)
print(writer(), writes, alpha)

-- Functions defined by a chunk keep the chunk's environment.
local maker = loadstring("function made() return tag end")
local menv = setmetatable({tag = "from env"}, {__index = _G})
setfenv(maker, menv)
maker()
print(menv.made(), made)
