print("before the error")
local function fail() error("boom") end
fail()
print("never printed")
