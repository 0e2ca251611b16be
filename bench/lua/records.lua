-- Table-heavy code: many small records, arrays of them, inserting and removing, sorting, and
-- a map keyed by strings.
local mod = math.mod or math.fmod
local list = {}
for i = 1, 200000 do
  list[i] = {id = i, score = mod(i * 37, 1009), name = "n" .. mod(i, 500)}
end
local byname = {}
for i = 1, table.getn(list) do
  local r = list[i]
  local bucket = byname[r.name]
  if not bucket then
    bucket = {}
    byname[r.name] = bucket
  end
  table.insert(bucket, r)
end
local best = 0
for name, bucket in pairs(byname) do
  local s = 0
  for i = 1, table.getn(bucket) do s = s + bucket[i].score end
  if s > best then best = s end
end
local queue = {}
for round = 1, 20 do
  for i = 1, 5000 do table.insert(queue, {round, i}) end
  while table.getn(queue) > 2500 do table.remove(queue) end
end
local small = {}
for i = 1, 30000 do small[i] = list[i] end
table.sort(small, function(a, b)
  if a.score ~= b.score then return a.score < b.score end
  return a.id < b.id
end)
print(best, table.getn(queue), small[1].id, small[30000].id)
