-- The window system's script library: constants, shared tables, window-tree builders, the
-- message loop and modal navigation. Compiled at build time and run once by the window script.

LUA_PATH = "?;../?;../../?"

kHAlignLeft = 0
kHAlignCenter = 1
kHAlignRight = 2
kVAlignTop = 0
kVAlignCenter = 4
kVAlignBottom = 8

kPush = 0
kToggle = 1
kRadio = 2

kAllLayers = -1
kCenter = 80000
kMax = 160000
kDefault = 128

kPushButtonAlignment = kHAlignCenter + kVAlignCenter
kRadioButtonAlignment = kHAlignLeft + kVAlignCenter
kToggleButtonAlignment = kHAlignCenter + kVAlignCenter

kGeneric = 0
kCloseWindow = kGeneric + 1
kDefaultAction = kCloseWindow + 1
kButtonPress = kDefaultAction + 1
kPressAnyKey = kButtonPress + 1
kQuitNow = kPressAnyKey + 1
kModalClosed = kQuitNow + 1
kTextEditChanged = kModalClosed + 1
kCommandOnly = kTextEditChanged + 1
kSliderValChanged = kCommandOnly + 1
kSliderMouseUp = kSliderValChanged + 1
kSliderPageUp = kSliderMouseUp + 1
kSliderPageDown = kSliderPageUp + 1
kUserMessageBase = 1000

kCmdLine = "cmdline"
kLevel = "level"
kSubLevel = "sublevel"
kPause = "pause"
kMute = "mute"
kBreakNow = "breaknow"
kScore = "score"
kGameMode = "gamemode"
kGameOver = "gameover"
kRestartButton = "restartbutton"
kSystemMode = "systemmode"
kMaxLevel = "maxlevel"

gReturnValue = nil

kCheatMode = "cheatmode"
kComputerId = "computerid"
kInstallKey = "installkey"
kGameName = "gamename"
kGameVersion = "version"
kEncryptionKey = "encryptionkey"
kHiscoreLocalOnly = "hiscorelocal"
kHiscoreAnonymous = "hiscoreanon"

idtable = {}
gParent = {}
gCurrentDefaultStyle = {}
gCurID = 100
gBeginGroup = 0

function Color(r, g, b, a)
  if not a then
    return { r / 255, g / 255, b / 255, 1 }
  end
  return { r / 255, g / 255, b / 255, a / 255 }
end

function FColor(r, g, b, a)
  if not a then
    return { r, g, b, 1 }
  end
  return { r, g, b, a }
end

function Push(t)
  table.insert(gParent, 1, t)
end

function Pop()
  table.remove(gParent, 1)
end

function DoWindow(t)
  t.beginGroup = gBeginGroup
  gBeginGroup = 0
  GenericCreate(t)
  MakeDialog(t)
  PopWindow()
end

function DoDialogCommand(i, f)
  f()
end

function MakeDialog(t)
  local style = gCurrentDefaultStyle
  if t.name and t.name ~= "" then
    SetWindowName(t.name)
  end
  table.foreachi(t, DoDialogCommand)
  typename = t.typename
  gCurrentDefaultStyle = style
  if typename then
    PostCreate(t, typename)
  end
end

function Creating(typename, t)
end

function SetBeginGroup(x)
  gBeginGroup = 1
end

function BeginGroup()
  return function() SetBeginGroup() end
end

function GetTag(t, key, ...)
  local v = t[key]
  if v then
    return v
  end
  if arg.n == 0 then
    return GetTag(gCurrentDefaultStyle, key, true)
  end
  if t.parent then
    return GetTag(t.parent, key, true)
  end
  return nil
end

function SetDefaultStyle(s)
  gCurrentDefaultStyle = s
end

function SetStyle(s)
  return function() SetDefaultStyle(s) end
end

function AppendStyle(s)
  return function()
    s.parent = gCurrentDefaultStyle
    SetDefaultStyle(s)
  end
end

function SetFocus(name)
  RealSetFocus(name)
end

function SetDefault(x)
  return function() end
end

function DistributeX(n)
  divisor = n + 1
  d = {}
  for i = 1, n do
    d[i] = i / divisor * gDialogWidth
  end
  return d
end

function DistributeY(n)
  local divisor = n + 1
  local d = {}
  for i = 1, n do
    d[i] = i / divisor * gDialogHeight
  end
  return d
end

gClosedWindows = {}

function WaitForCloseMessage(id)
  while true do
    local m = WaitForMessage()
    if m then
      gLastMessage = m
      if m.type == kModalClosed then
        if m.name == id then
          return
        end
        gClosedWindows[m.name] = true
      end
    end
    if gClosedWindows[id] then
      gClosedWindows[id] = nil
      return
    end
  end
end

-- A window script that is missing or does not compile is reported with its file and line, and
-- nothing of it runs.
local function LoadWindowScript(script)
  local chunk, problem = loadfile("assets/" .. script)
  if not chunk then
    _ALERT(problem)
  end
  return chunk
end

-- Builds the modal's children from a window script; without one the modal closes at once.
local function BuildModal(id, script)
  local chunk = LoadWindowScript(script)
  if not chunk then
    PopModal(id)
    return false
  end
  chunk()
  return true
end

function DoModal(script)
  local id = PushModal(script)
  if BuildModal(id, script) then
    DoFitToChildren()
  end
  WaitForCloseMessage(id)
  local result = gReturnValue
  gReturnValue = nil
  return result
end

function DoMainWindow(script)
  local id = PushModal(script)
  local depth = GetWindowDepth()
  if not BuildModal(id, script) then
    return
  end
  DoFitToChildren()
  while true do
    local m = WaitForMessage()
    gLastMessage = m
    if GetWindowDepth() < depth then
      return
    end
  end
end

function ModalReturn(v)
  gReturnValue = v
end

function DisplaySplash(movie, image, duration)
  local id = PushModal("DisplaySplash")
  local translate = GetTag({}, "translate") or false
  local allowInput = GetTag({}, "allowInput") or false
  inMovie = StartMovie(movie, translate, allowInput)
  local started = inMovie
  local finish = GetTimer() + duration
  local disableAbort = GetTag({}, "disableAbort") or false
  if not inMovie then
    local overlay = GetTag({}, "splashoverlay") or Group({})
    if not image then
      -- Nothing to show: the pushed modal goes again rather than staying as an empty screen.
      PopModal(id)
      return
    end
    MakeDialog({ Bitmap { name = "splashimage", image = image, autoscale = true, overlay } })
    UpdateWindow()
    Pause(50)
    UpdateWindow()
    Pause(50)
  end
  if inMovie or ImageLoaded("splashimage") then
    while true do
      local m = WaitForMessage(1)
      if not (started and IsMoviePlaying()) and GetTimer() > finish then
        break
      end
      if m then
        if m.type == kCloseWindow then
          break
        end
        if m.type == kModalClosed then
          if m.name == id then
            break
          end
          gClosedWindows[m.name] = true
        end
        if not disableAbort and m.type == kPressAnyKey then
          break
        end
      end
      if started and not IsMoviePlaying() then
        break
      end
    end
  end
  if started then
    StopMovie()
  end
  PopModal(id)
end

gCommandQueue = {}
gMessageQueue = {}

function FlushMessages()
  while HandleGetMessage(1) do
  end
  gCommandQueue = {}
  gMessageQueue = {}
end

function WaitForMessage(timeout, skipQueue)
  local n = table.getn(gMessageQueue)
  if not skipQueue and n > 0 then
    message = gMessageQueue[n]
    table.remove(gMessageQueue, n)
    return message
  end
  local m, command
  if timeout then
    m, command = HandleGetMessage(timeout)
  else
    m, command = HandleGetMessage()
  end
  if command then
    gYieldResult = RunCommand(command)
  elseif table.getn(gCommandQueue) > 0 then
    local queued = table.remove(gCommandQueue)
    gYieldResult = RunCommand(queued)
  end
  return m
end

-- Commands started before the last DropWaitingCommands() are dropped where they wait.
gCommandEra = 0

-- Drops every command that waits now (a button's command waiting for a screen it opened, a call
-- handed to the waiting script): when its wait ends, nothing after the wait runs. Called when the
-- screens those commands act on are torn down under them.
function DropWaitingCommands()
  gCommandEra = gCommandEra + 1
end

-- Runs a command as a coroutine of its own whose waits pass through this one: the values each
-- resume brings go on to it, unless the command was dropped meanwhile, when they stay queued for
-- the wait that goes on here. An error in the command is this script's own.
function RunCommand(command)
  local era = gCommandEra
  local co = coroutine.create(command)
  local ok, result = coroutine.resume(co)
  while ok and coroutine.status(co) == "suspended" do
    local m, queued = coroutine.yield(result)
    if era ~= gCommandEra then
      if m then
        table.insert(gMessageQueue, m)
      end
      if queued then
        table.insert(gCommandQueue, queued)
      end
      return nil
    end
    ok, result = coroutine.resume(co, m, queued)
  end
  if not ok then
    error(result, 0)
  end
  return result
end

function Yield()
  return coroutine.yield()
end

function ReadFile(path)
  return dofile("assets/" .. path)
end

function CloseWindow(v)
  PostMessage(CreateCloseMessage())
  if v then
    ModalReturn(v)
  end
end

function CustomCreator(x)
end

function GetString(label, a1, a2, a3, a4, a5)
  return _GetString(label, a1 or "", a2 or "", a3 or "", a4 or "", a5 or "")
end

function SetBitmap(name, image, scale)
  if scale == nil then
    scale = 1
  end
  _SetBitmap(name, image, scale)
end

function PopModal(nameOrId)
  DoPopModal(nameOrId)
end

function SwapToModal(script)
  ClearModalChildren()
  local chunk = LoadWindowScript(script)
  if not chunk then
    -- The emptied modal closes, so the screen waiting for it goes on.
    PostMessage(CreateCloseMessage())
    return
  end
  chunk()
  DoFitToChildren()
end

gDialogTable = {}

function DisplayDialog(t)
  local script = t[1]
  if not script or script == "" then
    DebugOut("DisplayDialog called with empty script; aborting")
    return
  end
  local id = PushModal(script)
  gDialogTable = t
  BuildModal(id, script)
  WaitForCloseMessage(id)
  local result = gReturnValue
  gReturnValue = nil
  return result
end

function SelectLayer(n)
  return function() DoSelectLayer(n) end
end

function Group(t)
  return function() MakeDialog(t) end
end

function FitToChildren()
  return function() DoFitToChildren() end
end

function Pause(ms, abortOnKey)
  abortOnKey = abortOnKey or false
  local finish = GetTimer() + ms
  while GetTimer() < finish do
    local m = WaitForMessage(finish - GetTimer(), true)
    if m then
      if abortOnKey and m.type == kPressAnyKey then
        return
      end
      table.insert(gMessageQueue, m)
    end
  end
end

function SetState(key, value)
  if value == true then
    value = 1
  elseif value == false then
    value = 0
  end
  _SetState(tostring(key), tostring(value))
end

function RegisterHotkey(key, buttonName)
  if key and buttonName then
    _RegisterHotkey(key, buttonName)
  end
end
