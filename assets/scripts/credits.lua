-- The credits screen: the makers, the tools and the free sources rolling up endlessly on the card
-- of the credits background, over falling stars; "Back" (or Escape) goes back.
ReadFile("scripts/screenkit.lua")

-- The card (drawn over the falling stars, so they fall behind it), and the band of it the credits roll in.
local kCardX, kCardY, kCardW, kCardH = 232, 96, 560, 576
local kInset = 18

MakeDialog {
  ScreenBackground("credits"),
  StarWindow { name = "stars", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight, fx = 1 },
  Panel { name = "card", kind = "credits", x = kCardX - 6, y = kCardY - 4 },
  ColorFadeWindow { name = "paper", x = kCardX + kInset, y = kCardY + kInset, w = kCardW - 2 * kInset,
                    h = kCardH - 2 * kInset, initDelayTime = 200, fadeTime = 900,
                    color = Color(255, 209, 102, 46) },
  CreditsWindow { name = "credits", x = kCardX + kInset, y = kCardY + kInset + 4, w = kCardW - 2 * kInset,
                  h = kCardH - 2 * kInset - 8, file = "credits.txt", font = kBodyFont, fontsize = 21,
                  fontcolor = kInkColor, headercolor = Color(190, 78, 30), columnwidth = 240,
                  columngap = 20, intropause = 2000, time = 64000 },
  ScreenTitle("credits_title"),
  BackButton {},
}
