-- The relay between screens: shown for one frame, then its window opens the screen script named
-- by the game-state value "loadToModalTarget".
MakeDialog {
  LoadToModal { name = "loadtomodal", x = 0, y = 0, w = 1024, h = 768 },
}
