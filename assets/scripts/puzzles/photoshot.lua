-- The photo-shot puzzles (TPictureShot_1 to TPictureShot_5): the camera and the figures are the
-- puzzle window's own; the script adds the "misstext" plaque that the puzzle moves over a missed
-- photo and shows until the photo phase ends. It starts hidden.
kPhotoMissW, kPhotoMissH = 240, 84

PuzzleFamilies = PuzzleFamilies or {}

PuzzleFamilies.photoshot = function(row, level)
  return PuzzleWindow(row, {
    Window {
      name = "misstext", x = 0, y = 0, w = kPhotoMissW, h = kPhotoMissH,
      Bitmap { name = "plaque", image = "puzzles/pictureshot_1/images/misstag", x = 0, y = 0 },
      Label { name = "label", label = "photo_miss", x = 0, y = 4, w = kPhotoMissW, h = kPhotoMissH - 8, size = 40,
              title = true, color = kCreamColor },
    },
    function() EnableWindow("misstext", false) end,
  })
end
