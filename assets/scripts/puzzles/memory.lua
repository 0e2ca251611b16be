-- The memory puzzles (levels 1, 11 and 28): cards dealt face down in a grid, turned two at a time.
-- Each style gives its grid (cols x rows, the first card's top-left x0, y0 and the steps dx, dy
-- to the next column and row), its pictures ("puzzles/memory_1/anim/<art>_back" and
-- "<art>_front_<pair>", made by tools/content/recipes/puzzle_memory.py) and, for TMemGame_1, the
-- pair whose card flies to the centre when the game is won. The pairs are dealt anew each time.
-- Cards are "card_1" to "card_N", row by row; "topCard" lies over them: a card the pointer rests on
-- goes just under it, the winning card above it.
MemoryStyles = {
  memory_party = { art = "party", cols = 4, rows = 3, x0 = 188, y0 = 50, dx = 172, dy = 200, winner = 1 },
  memory_photos = { art = "photos", cols = 6, rows = 3, x0 = 77, y0 = 58, dx = 148, dy = 196 },
  memory_gadgets = { art = "gadgets", cols = 6, rows = 4, x0 = 104, y0 = 47, dx = 140, dy = 149 },
}

local kArtFolder = "puzzles/memory_1/anim/"

-- The window scripts have no math library: whole numbers by hand. Floor of 0 <= x < 2^51: adding
-- and taking away 2^52 rounds x to a whole number, one too high when it rounded up.
local kRound = 4503599627370496
local function Floor(x)
  local r = (x + kRound) - kRound
  if r > x then
    r = r - 1
  end
  return r
end

-- a mod b for 0 <= a < 2^51 and b > 0.
local function Mod(a, b)
  local r = a - b * Floor(a / b)
  if r < 0 then
    r = r + b
  elseif r >= b then
    r = r - b
  end
  return r
end

-- A shuffle on a generator of its own (16807 x state mod 2^31 - 1, exact in doubles), seeded from
-- the game's draws (PuzzleDraw), so each visit deals anew and a test run's seed deals the same.
local function Shuffled(list, seed)
  if seed < 0 then
    seed = -seed
  end
  local state = Mod(Floor(seed), 2147483646) + 1
  for i = table.getn(list), 2, -1 do
    state = Mod(state * 16807, 2147483647)
    local j = Mod(state, i) + 1
    list[i], list[j] = list[j], list[i]
  end
  return list
end

-- The pair of each card, card 1 first: every pair twice, shuffled.
function MemoryDeal(style, seed)
  local deal = {}
  for pair = 1, style.cols * style.rows / 2 do
    table.insert(deal, pair)
    table.insert(deal, pair)
  end
  return Shuffled(deal, seed)
end

PuzzleFamilies.memory = function(row, level)
  local style = MemoryStyles[row.style]
  local deal = MemoryDeal(style, PuzzleDraw())
  local t = {}
  totalCardNumber = table.getn(deal)
  PairsToWin = totalCardNumber / 2
  winningCardId = nil
  for i, pair in ipairs(deal) do
    local name = "card_" .. i
    if style.winner == pair and not winningCardId then
      winningCardId = name
    end
    local col = Mod(i - 1, style.cols)
    local line = (i - 1 - col) / style.cols
    table.insert(t, MemPuzzleCard { name = name, x = style.x0 + col * style.dx, y = style.y0 + line * style.dy,
                                    pairId = pair, back_anim = kArtFolder .. style.art .. "_back",
                                    front_anim = kArtFolder .. style.art .. "_front_" .. pair })
  end
  table.insert(t, Window { name = "topCard", x = 0, y = 0, w = 0, h = 0 })
  return PuzzleWindow(row, t)
end
