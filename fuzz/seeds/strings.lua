local s = string.rep("ab", 5) .. string.format("%5.2f|%d|%s|%q", 3.14159, 42, "x", "a\nb")
local a, b = string.find(s, "(b)(a)")
local g = string.gsub(s, "%w+", function(w) return string.upper(w) end)
for w in string.gfind("one two three", "%a+") do s = s .. w end
return a, b, g, string.byte(s, 1), string.char(65, 66), string.sub(s, -3), string.len(s)
