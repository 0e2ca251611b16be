-- String building and pattern matching: formatting records, splitting them again, searching
-- and substituting, and joining with .. and table.concat.
local gfind = string.gfind or string.gmatch
local mod = math.mod or math.fmod
local lines = {}
for i = 1, 60000 do
  lines[i] = "item" .. i .. "=" .. string.format("%05d", mod(i * 7919, 100000)) .. ";tag" .. mod(i, 13)
end
local text = table.concat(lines, "\n")
local sum, tags = 0, {}
for name, value, tag in gfind(text, "(%a+%d+)=(%d+);(%w+)") do
  sum = sum + tonumber(value)
  tags[tag] = (tags[tag] or 0) + 1
end
local found = 0
local pos = 1
while true do
  local s, e = string.find(text, "tag7", pos, true)
  if not s then break end
  found = found + 1
  pos = e + 1
end
local swapped, n = string.gsub(text, "(%d+);(tag%d+)", "%2:%1")
local words = 0
for i = 1, 20000 do
  local s = ""
  for j = 1, 5 do s = s .. string.sub("abcdefghij", j, j + i - i) end
  if string.upper(s) == "ABCDE" then words = words + 1 end
end
print(sum, tags.tag3, found, n, string.len(swapped), words)
