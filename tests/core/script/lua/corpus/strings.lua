-- The string library on what 5.0 and 5.1 share: sub, rep, byte, char, case, find, gsub, format
-- and the method form on string values.

-- Slicing and simple conversions.
local s = "Hello, World"
print(string.len(s), string.len(""), s:len())
print(string.sub(s, 1, 5), string.sub(s, -5), string.sub(s, 8), string.sub(s, 0), string.sub(s, 5, 2) == "")
print(string.sub(s, -100, 3), string.sub(s, 3, -3), string.sub(s, 20), s:sub(2, 4))
print(string.upper(s), string.lower(s), s:upper():lower())
print(string.rep("ab", 3), string.rep("x", 0) == "", string.rep("", 5) == "", ("-"):rep(10))
print(string.byte("A"), string.byte("ABC", 2), string.byte("ABC", -1), s:byte(1))
print(string.char(72, 105, 33), string.char() == "", string.char(string.byte("z")))

-- find: plain text, patterns, anchors, init and captures.
print(string.find(s, "World"))
print(string.find(s, "o", 6))
print(string.find(s, "l+"))
print(string.find(s, "^Hello"))
print(string.find(s, "^World"))
print(string.find(s, "World$"))
print(string.find(s, "(%a+), (%a+)"))
print(string.find(s, "%s"))
print(string.find("a.b.c", ".", 1, true))
print(string.find("a+b", "+", 1, true))
print(string.find("abc", "b", -1))
print(string.find("abc", "", 10))
print(string.find("key = value", "(%w+)%s*=%s*(%w+)"))
print(string.find("  padded  ", "^%s*(.-)%s*$"))
print(string.find("THE (quick) fox", "%((%a+)%)"))
print(string.find("f(a(b)c)d", "%b()"))
print(string.find("say [[this]] now", "%[%[(.-)%]%]"))
print(string.find("hello hello", "(h%a+) %1"))
print(string.find("abc", "()b()"))
print(string.find("x = 10", "[%d]+"))
print(string.find("a-b", "[a-]+"))
print(string.find("]x", "[]]"))
print(string.find("abc123", "[^%a]"))
print(string.find("tab\there", "%c"))
print(string.find("3.14e5", "^[%d%.e]+$"))
print(string.find("CamelCase", "%u%l+", 2))
print(string.find("0xFF", "%x+", 3))
print(string.find("a,b;c", "%p"))
print(string.find("aaa", "a-b"))
print(string.find("aaab", "a-b"))
print(string.find("<<x>>", "<(.*)>"))
print(string.find("<<x>>", "<(.-)>"))
print(string.find("color colour", "colou?r", 2))
print(string.find("", ""), string.find("", "a"))

-- gsub with strings, captures, functions and a limit.
print(string.gsub("hello world", "(%w+)", "<%1>"))
print(string.gsub("hello world", "o", "0", 1))
print(string.gsub("abc", "", "-"))
print(string.gsub("x = 1, y = 2", "(%w+) = (%w+)", "%2 = %1"))
print(string.gsub("100%", "%%", " percent"))
print(string.gsub("a b c", " ", "%%"))
print(string.gsub("$name is $age", "%$(%w+)", function(k)
  if k == "name" then return "Ann" end
  return 30
end))
print(string.gsub("  trim me  ", "^%s+", ""))
print(string.gsub("one two  three", "%s+", " "))
print(string.gsub("abc", "%w", "%1%1"))
print(string.gsub("hello", "l+", function(m) return string.upper(m) end))
print(string.gsub("abc", "b*", "X"))
print(string.gsub("^a^", "^%^", "!"))
print(string.gsub("camelCaseName", "(%u)", function(c) return "_" .. string.lower(c) end))

local words = {}
string.gsub("the quick brown fox", "(%a+)", function(w) table.insert(words, w) end)
print(table.concat(words, "|"))

-- Pattern errors whose texts both interpreters share.
print(pcall(string.find, "abc", "(a"))
print(pcall(string.gsub, "abc", "(a)", "%2"))
print(pcall(string.find, "abc", "a)"))

-- format.
print(string.format("%d|%5d|%-5d|%05d|%+d", 42, 42, 42, 42, 42))
print(string.format("%x|%X|%o|%c%c", 255, 255, 8, 72, 105))
print(string.format("%f|%.2f|%10.3f|%-10.1f|%e", 3.14159, 3.14159, 3.14159, 3.14159, 12345.678))
print(string.format("%g|%g|%g|%G", 100000, 1e20, 0.0001, 1e-10))
print(string.format("%s|%10s|%-10s|%.3s", "abc", "abc", "abc", "abcdef"))
print(string.format("%q", 'he said "hi"\nand left\\'))
print(string.format("%q", "tab\there"))
print(string.format("%%|%5.1s|", "xyz"))
print(string.format("%s %s %s", 1, 2.5, "three"))
print(string.format("[%3d%%]", 50))
print(string.len(string.format("%s", string.rep("a", 150))), string.len(string.format("%.99s", string.rep("b", 150))))

-- Methods and chains on string values.
local name = "lumen"
print(name:upper(), name:sub(2, 3), name:rep(2, 0), ("%d-%d"):format(1, 2), name:find("m"))
print(("a,b,,c"):gsub(",", ";"))
local csv = {}
local rest = "10,20,30"
while true do
  local a, b, field = string.find(rest, "^([^,]*),?")
  if a == nil or b == 0 then break end
  table.insert(csv, field)
  rest = string.sub(rest, b + 1)
end
print(table.concat(csv, "+"))
