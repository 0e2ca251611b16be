-- The base library as 5.0 and the dialect have it: messages, type tables, protected metatables
-- and environments, newproxy, unpack, require and dofile through the file layer.
print(tonumber("100000000", 16), tonumber("-1", 16), tonumber("0x10"), tonumber(" 0x10 ", 16))
print(pcall(function() local x = tonumber("1", 99) end))
print(pcall(function() local x = setmetatable(nil, {}) end))
print(pcall(function() local x = setmetatable({}, 1) end))
print(pcall(function() local x = rawget("s", 1) end))
print(pcall(function() local x = ipairs() end))
print(pcall(function() local x = next({}, "missing") end))

-- Every type has a method table: getmetatable gives it for non-tables, and plain tables
-- share one.
print(getmetatable("a") == getmetatable("b"), getmetatable(1) == getmetatable(2), getmetatable(nil))
print(getmetatable({}) == getmetatable({}), getmetatable(true) ~= getmetatable(1))
local extra = getmetatable("")
extra.shout = function(s) return s .. "!" end
print(("hey"):shout())

-- Protected metatables.
local guarded = setmetatable({}, {__metatable = "locked"})
print(getmetatable(guarded), pcall(setmetatable, guarded, {}))

-- Environments: __fenv stands in for the environment; setfenv refuses C functions.
local function f() return 1 end
setfenv(f, {__fenv = "hidden"})
print(getfenv(f))
print(pcall(setfenv, f, {}))
print(pcall(setfenv, print, {}))
print(pcall(getfenv, -1))

-- newproxy.
local p = newproxy(true)
local q = newproxy(p)
print(type(newproxy()), getmetatable(p) == getmetatable(q), type(getmetatable(p)))
print(pcall(newproxy, 1))

-- Errors with levels and non-string values; assert.
local function lvl2() error("at level 2", 2) end
print(pcall(function() lvl2() end))
print(pcall(error, L"wide message"))
print(pcall(assert, false))
print(select, pcall(assert))

-- Memory queries give numbers; collectgarbage returns nothing.
local count, threshold = gcinfo()
print(type(count), type(threshold), collectgarbage())

-- require: LUA_PATH templates, _LOADED, _REQUIREDNAME.
LUA_PATH = "::lib/?.lua"
loads = 0
print(require("counted"), require("counted"), loads, _LOADED.counted, _REQUIREDNAME)
print(require("silent"), _LOADED.silent)
print(pcall(require, "nosuch"))
_LOADED.preset = "given"
print(require("preset"))

-- dofile and loadfile read through the file layer ("::" names a real path).
print(dofile("::lib/values.lua"))
local chunk, msg = loadfile("::lib/missing.lua")
print(chunk, msg)
print(loadfile("::lib/values.lua") ~= nil)

-- Coroutines: statuses and messages of resume.
local co
co = coroutine.create(function()
  local inner = coroutine.create(function() return coroutine.status(co) end)
  print("outer seen from inner:", coroutine.resume(inner))
  print(coroutine.resume(co))
end)
coroutine.resume(co)
print(coroutine.resume(co))
print(pcall(coroutine.create, print))
local gen = coroutine.wrap(function() error("wrapped failure") end)
print(pcall(gen))

-- setfenv(0, t) replaces the globals of the running thread (print finds tostring there);
-- getfenv(0) reads them.
local saved = getfenv(0)
local fresh = {tostring = function(v) return "<" .. saved.tostring(v) .. ">" end}
setfenv(0, fresh)
print(getfenv(0) == fresh, getfenv(0) ~= saved)
setfenv(0, saved)
print(getfenv(0) == _G, assert(1, "message ignored", "extra"))
