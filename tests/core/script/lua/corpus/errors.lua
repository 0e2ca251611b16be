-- Error handling: pcall and error with strings, levels and tables; assert; xpcall handlers;
-- errors crossing metamethods and nested protected calls.

local function fails(msg) error(msg) end
local function failsAtCaller(msg) error(msg, 2) end
local function failsPlain(msg) error(msg, 0) end

print(pcall(fails, "plain message"))
print(pcall(function() failsAtCaller("blame the caller") end))
print(pcall(failsPlain, "no position"))
print(pcall(error))
print(pcall(error, nil))
print(pcall(error, 42))

-- Successful calls return every result after true.
print(pcall(function(a, b) return a + b, a * b end, 6, 7))
print(pcall(print, "printed inside pcall"))

-- Tables as error values keep their identity.
local E = {}
local ok, e = pcall(function() error(setmetatable({code = 7}, E)) end)
print(ok, getmetatable(e) == E, e.code)

-- Error objects with __tostring.
local Err = {__tostring = function(self) return "Err<" .. self.what .. ">" end}
ok, e = pcall(error, setmetatable({what = "disk"}, Err))
print(ok, tostring(e))

-- assert passes values through and raises its message.
print(pcall(assert, false, "assert message"))
print(pcall(assert, nil))
print(pcall(assert, 1 == 2, "numbers differ"))
print((assert(10, "unused")))

-- Nested pcall: the inner error is caught, the outer call continues.
local log = ""
local function step(n)
  log = log .. "step" .. n .. ";"
  if n == 2 then error("step two failed", 0) end
  return n
end
local outerOk, outerResult = pcall(function()
  local results = ""
  local k = 1
  while k <= 3 do
    local ok2, r = pcall(step, k)
    results = results .. tostring(ok2) .. ":" .. tostring(r) .. " "
    k = k + 1
  end
  return results
end)
print(outerOk, outerResult, log)

-- Rethrowing with added context.
local function wrapErr(f)
  local ok3, err = pcall(f)
  if not ok3 then error("wrapped: " .. err, 0) end
  return err
end
print(pcall(wrapErr, function() error("inner", 0) end))
print(pcall(wrapErr, function() return "fine" end))

-- xpcall calls the handler with the error value; its result comes back.
print(xpcall(function() error("xp failure") end, function(m) return "handled [" .. m .. "]" end))
print(xpcall(function() return "no error", 2 end, function(m) return "never" end))
print(xpcall(function() error({1, 2, 3}) end, function(t) return t[1] + t[2] + t[3] end))

-- Run-time errors are caught like raised ones.
local runtime = {
  function() local t = nil; return t.field end,
  function() return 1 + {} end,
  function() return "abc" + 1 end,
  function() local f = 5; f() end,
  function() return {} < {} end,
  function() return "a" .. {} end,
}
local flags = ""
for _, f in ipairs(runtime) do
  local ok4, m = pcall(f)
  flags = flags .. tostring(ok4) .. "/" .. type(m) .. " "
end
print(flags)

-- Errors inside metamethods propagate through the operator.
local angry = setmetatable({}, {__add = function() error("no adding", 0) end,
                                __index = function(_, k) error("no field " .. k, 0) end})
print(pcall(function() return angry + 1 end))
print(pcall(function() return angry.missing end))

-- A pcall inside a pcall catches the error; the outer one succeeds.
print(pcall(pcall, error, "deep"))
print(pcall(pcall, error, "deeper", 0))

-- Errors in loaded chunks carry the chunk name.
local chunk = loadstring("error('from chunk')")
print(pcall(chunk))
local broken = loadstring("x = = 1")
print(broken == nil)
