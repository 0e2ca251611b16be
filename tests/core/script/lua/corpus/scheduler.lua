-- A cooperative scheduler: task objects with metatables, coroutines that sleep and exchange
-- messages through mailboxes, task failures reported by resume, and a priority list kept sorted
-- by __lt.

local Task = {}
Task.__index = Task
Task.__tostring = function(t) return "Task<" .. t.name .. "@" .. t.wake .. ">" end
Task.__lt = function(a, b)
  if a.wake ~= b.wake then return a.wake < b.wake end
  return a.id < b.id
end

local nextId = 0
local function newTask(name, body)
  nextId = nextId + 1
  local t = setmetatable({name = name, id = nextId, wake = 0, inbox = {}, first = 1, last = 0}, Task)
  t.co = coroutine.create(function()
    body(t)
    return "finished"
  end)
  return t
end

-- Sorted insertion by the __lt of the tasks.
local queue = {}
local function count(list)
  local n = 0
  while list[n + 1] ~= nil do n = n + 1 end
  return n
end
local function schedule(t)
  local n = count(queue)
  local pos = n + 1
  while pos > 1 and t < queue[pos - 1] do
    queue[pos] = queue[pos - 1]
    pos = pos - 1
  end
  queue[pos] = t
end
local function popFirst()
  local first = queue[1]
  local n = count(queue)
  for k = 1, n - 1 do queue[k] = queue[k + 1] end
  queue[n] = nil
  return first
end

local byName = {}
local function send(to, msg)
  local t = byName[to]
  t.last = t.last + 1
  t.inbox[t.last] = msg
end
local function receive(t)
  if t.first > t.last then return nil end
  local msg = t.inbox[t.first]
  t.inbox[t.first] = nil
  t.first = t.first + 1
  return msg
end

local function sleep(ticks) coroutine.yield(ticks) end

local log = {}
local clock = 0
local function note(text) log[count(log) + 1] = clock .. ":" .. text end

local tasks = {
  newTask("ping", function(self)
    for round = 1, 3 do
      send("pong", "ping" .. round)
      note("ping sent " .. round)
      sleep(2)
      note("ping got " .. tostring(receive(self)))
    end
  end),
  newTask("pong", function(self)
    local handled = 0
    while handled < 3 do
      local msg = receive(self)
      if msg then
        handled = handled + 1
        send("ping", "re:" .. msg)
        note("pong answered " .. msg)
      end
      sleep(1)
    end
  end),
  newTask("crasher", function(self)
    sleep(3)
    error({reason = "planned"})
  end),
  newTask("counter", function(self)
    local total = 0
    for k = 1, 4 do
      total = total + k
      sleep(k)
    end
    note("counter total " .. total)
  end),
}

for _, t in ipairs(tasks) do
  byName[t.name] = t
  schedule(t)
end

local results = {}
while queue[1] do
  local t = popFirst()
  clock = t.wake
  local ok, value = coroutine.resume(t.co, t)
  if coroutine.status(t.co) == "dead" then
    local text = value
    if type(value) == "table" then text = "failed: " .. value.reason end
    results[count(results) + 1] = t.name .. " " .. tostring(ok) .. " " .. text
  else
    t.wake = clock + value
    schedule(t)
  end
end

for _, line in ipairs(log) do print(line) end
for _, line in ipairs(results) do print(line) end
print(clock, tostring(tasks[1]), tostring(tasks[4]), tasks[1] < tasks[2], tasks[4] < tasks[1])
