-- The credits screen: the makers, the tools and the free sources rolling up endlessly over
-- falling stars; "Back" (or Escape) goes back.
ReadFile("scripts/screenkit.lua")

MakeDialog {
  ScreenBackground("credits"),
  StarWindow { name = "stars", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight, fx = 1 },
  ColorFadeWindow { name = "veil", x = 92, y = 118, w = 840, h = 548, fadeTime = 700,
                    color = FColor(0.16, 0.09, 0.05, 0.55) },
  CreditsWindow { name = "credits", x = 92, y = 124, w = 840, h = 536, file = "credits.txt",
                  font = kBodyFont, fontsize = 26, fontcolor = kCreamColor, headercolor = kButterColor,
                  columnwidth = 380, columngap = 40, intropause = 1500, time = 60000 },
  ScreenTitle("credits_title"),
  BackButton {},
}
