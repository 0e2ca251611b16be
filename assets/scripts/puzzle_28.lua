-- Level 28's puzzle: its row of scripts/puzzlelevels.lua, built by scripts/puzzlekit.lua.
ReadFile("scripts/puzzlekit.lua")
PuzzleScreen(28)
