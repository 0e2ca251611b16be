-- The dialect's library additions and the 5.0-only library functions: format's %B, %Q and %b,
-- lualex, pack and unpack, methods on strings, gfind, getn/setn, foreach, math.mod and the
-- global __pow.
local function hex(s)
  local out = string.gsub(s, ".", function(c) return string.format("%02x ", string.byte(c)) end)
  return out
end

-- Methods on string values.
local s = "Lumenforge"
print(s:upper(), s:len(), s:sub(1, 5), s:find("forge"), ("%d+%d"):format(1, 2))
print(getmetatable("x") == string, ("x").len == string.len)

-- format additions.
print(string.format("%B|%B|%B", nil, false, 1 == 1))
print(string.format("%Q", 'say "hi"\n\t\\ \1\200'))
print(string.format("%Q", L"wide \x263A \"q\""))
print(hex(string.format("%bb%bw%bd", 513, 513, 513)))
print(hex(string.format("%bf|%bF", 0.5, -2)))
print(string.format("<%bq%s>", 123, "used up one argument"))
print(loadstring("return " .. string.format("%Q", "round\0trip\255"))() == "round\0trip\255")

-- lualex.
print(string.lualex("tab\\there\\33", 0))
print(hex(string.lualex("\\65\\66", 1)), hex(string.lualex("\\x263A!", 1)))
print(string.lualex("\\x41\\x4a\\x4g\\xg", 0))

-- pack and unpack.
local data = string.pack("iz", 7, "short")
print(string.len(data), hex(data))
print(string.unpack(data, "iz"))
print(hex(string.pack("@4:32b@", 1)), hex(string.pack(">I<I", 1, 1)))
print(string.unpack(string.pack("B h wz p", true, -300, L"w", "pp"), "B h wz p"))
print(string.unpack(string.pack("ii", 1, 2), "iii"))
print(pcall(string.pack, "q", 1))
print(pcall(string.unpack, "abc", "b@"))

-- gfind: every match in turn, captures or the whole match.
for k, v in string.gfind("width=10, height=20", "(%a+)=(%d+)") do print(k, v) end
for word in string.gfind("one two", "%a+") do print(word) end

-- A gsub function that returns nothing removes the match.
print(string.gsub("a-b-c", "-", function() end))

-- getn and setn, foreach and foreachi.
local t = {10, 20, 30}
print(table.getn(t), table.getn({n = 7}))
table.setn(t, 5)
print(table.getn(t))
table.foreachi({"x", "y"}, print)
table.foreach({first = 1}, print)

-- math.mod and the power operator on values that convert to numbers.
print(math.mod(7, 3), math.mod(-7, 3), "2" ^ 10, 2 ^ 10)
