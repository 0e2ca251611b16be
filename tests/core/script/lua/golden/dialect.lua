-- What only 5.0 and the engine's dialect do: generic for over a table, continue and break N,
-- bitwise operators with ^ as exclusive-or, hexadecimal literals, \x escapes, wide strings,
-- table size hints and the version string.
print(_VERSION)

-- A table after in iterates it as next would.
local list = {10, 20, 30}
for k, v in list do print(k, v) end

-- continue and multi-level break.
local out = ""
for i = 1, 6 do
  if i == 2 or i == 4 then continue end
  out = out .. i .. " "
end
print(out)
out = ""
local i = 0
while i < 3 do
  i = i + 1
  local j = 0
  while j < 5 do
    j = j + 1
    if j == 2 then continue 2 end
    if i == 3 then break 2 end
    out = out .. i .. j .. " "
  end
end
print(out, i)
out = ""
local n = 0
repeat
  n = n + 1
  if n == 2 then continue end
  out = out .. n .. " "
until n >= 4
print(out)

-- Bitwise operators on 32-bit values.
print(5 ^ 3, 1 << 32, -1 >> 28, -1 & 255, 2147483648 | 0, 3.9 & 7)
print(0xFF, 0xffffffff, 0x10 | 0x01, 6 & 3 | 8, 1 << 4 + 1, 255 >> 4 << 1)
print(pcall(function() return "3" & 1 end))

-- Escapes.
print("\x41\x4a\x4g", "\xg", "a\x7e")

-- Wide strings: literals, equality, concatenation with numbers, conversions.
local w = L"wide"
print(w, type(w), w == L"wide", w == "wide", L"12" + 1, L"0x1.8p1" * 2)
print(L"n=" .. 12, 3 .. L"!", tostring(L"\x263A"), towstring(12) == L"12")
print(pcall(function() return L"a" .. "b" end))
print(pcall(function() return "a" .. L"b" end))
local keys = {}
keys["k"] = "narrow"
keys[L"k"] = "wide"
print(keys["k"], keys[L"k"])

-- Table constructors with size hints.
local hinted = {&4 &16}
local filled = {&2 1, 2, 3, x = 4}
print(type(hinted), filled[3], filled.x)
