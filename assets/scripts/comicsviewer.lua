-- The comics of the level in "level", a page at a time. "continue" appears on the last page; the
-- game then goes on to the level map, or after the final comics to the main menu.
ReadFile("scripts/screenkit.lua")

local function Continue()
  FinishCurrentComics()
  if ComicsShowLastComics() then
    SetState("loadToModalTarget", "mainmenu.lua")
  else
    SetState("loadToModalTarget", "levelscreen.lua")
  end
  SwapToModal("scripts/loadtomodal.lua")
end

MakeDialog {
  ComicsViewer {
    name = "comicsviewer", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight,
    Window {
      name = "comicsViewerInner", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight,
      IconButton { name = "prev", icon = "prev", x = 8, y = 682, command = function() PreviousPage() end },
      IconButton { name = "next", icon = "next", x = 936, y = 682, command = function() NextPage() end },
      TextButton { name = "continue", label = "comics_continue", kind = "medium", x = 778, y = 686,
                   default = true, command = Continue },
    },
  },
}
