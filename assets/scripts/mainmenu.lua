-- The main menu: the greeting, the way into the game and to every other screen.
ReadFile("scripts/screenkit.lua")

-- Opens a screen over the menu and greets the (maybe new) current player on return.
local function Open(script)
  return function()
    OpenScreen(script)
    SetWelcomeName()
  end
end

local function ChangePlayer()
  DoModal("scripts/chooseplayer.lua")
  SetWelcomeName()
end

local rowA, rowB = 286, 348
local columns = { 255, 429, 603 }

ScreenPage {
  name = "mainMenu",
  background = "mainmenu",
  MainMenu { name = "menu", x = 0, y = 0, w = kMax, h = kMax,
    Label { name = "welcome", label = "#", x = 0, y = 150, w = kScreenWidth, h = 48, size = 32, title = true },
    Label { name = "welcomeempty", label = "welcomeempty", x = 0, y = 150, w = kScreenWidth, h = 48, size = 32, title = true },
    -- The map takes the menu's place (and gives it back through the relay): no screens pile up.
    TextButton { name = "play", label = "menu_play", kind = "big", x = 354, y = 196, default = true,
                 command = function() SwapToModal("scripts/levelscreen.lua") end },
    TextButton { name = "options", label = "menu_options", kind = "small", x = columns[1], y = rowA,
                 command = Open("scripts/options.lua") },
    TextButton { name = "medals", label = "menu_medals", kind = "small", x = columns[2], y = rowA,
                 command = Open("scripts/medals.lua") },
    TextButton { name = "skins", label = "menu_skins", kind = "small", x = columns[3], y = rowA,
                 command = Open("scripts/skins.lua") },
    TextButton { name = "hiscores", label = "menu_hiscores", kind = "small", x = columns[1], y = rowB, size = 20,
                 command = Open("scripts/hiscore.lua") },
    TextButton { name = "credits", label = "menu_credits", kind = "small", x = columns[2], y = rowB,
                 command = Open("scripts/credits.lua") },
    TextButton { name = "changeplayer", label = "menu_players", kind = "small", x = columns[3], y = rowB,
                 command = ChangePlayer },
    TextButton { name = "xsells", label = "menu_xsells", kind = "small", x = 12, y = 12,
                 command = Open("scripts/xsells.lua") },
    TextButton { name = "quit", label = "menu_quit", kind = "small", x = 846, y = 692, cancel = true,
                 command = AskToQuit },
  },
}
