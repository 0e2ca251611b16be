-- The adventure puzzles (family "adventure"), built by scripts/puzzlekit.lua for the levels whose
-- row names this family:
--   TAdventure_1  the kitchen (level 6): chocolate in the pan, the oven on, sugar in the mixer, then
--                 the pan, the cream, the roses and the couple on the cake
--   TAdventure_2  the box and the hamster (level 17): the key opens the cage, the hamster runs off,
--                 the box then takes its four pieces
-- The objects are the classes' own (their places are fixed by the classes); the screens give the
-- room behind them and, in the kitchen, the baker's two texts in his speech bubble: "baker_speech"
-- (what he says) and "baker_warnings" (the hints), one shown at a time.

local kBubbleX, kBubbleY, kBubbleW, kBubbleH = 170, 22, 300, 128

local function BakerText(name, label)
  return Label { name = name, label = label, x = kBubbleX, y = kBubbleY, w = kBubbleW, h = kBubbleH, size = 21,
                 color = kInkColor, flags = kHAlignCenter + kVAlignCenter }
end

local AdventureBuilders = {}

AdventureBuilders.TAdventure_1 = function(row, level)
  return Group {
    Bitmap { name = "kitchen", image = "puzzles/aventure_1/images/background", x = 0, y = 0 },
    PuzzleWindow(row, {
      BakerText("baker_speech", "puzzle6_baker1"),
      BakerText("baker_warnings", "#"),
      function() EnableWindow("baker_warnings", false) end,
    }),
  }
end

AdventureBuilders.TAdventure_2 = function(row, level)
  return Group {
    Bitmap { name = "boxroom", image = "puzzles/adventure_2/images/background", x = 0, y = 0 },
    PuzzleWindow(row, {}),
  }
end

PuzzleFamilies.adventure = function(row, level)
  local build = AdventureBuilders[row.class]
  if build then
    return build(row, level)
  end
  return nil, "no adventure for " .. tostring(row.class)
end
