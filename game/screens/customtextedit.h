// The game's text field (registered as "TextEdit"): a typewriter sound for each typed character,
// an optional initial text cleared by the first click or key ("clearinitial"), and an optional
// companion window ("enablewindow") shown only while the field is not empty.
#pragma once

#include <memory>

#include "core/platform/random.h"
#include "core/render/sprites/assetmap.h"
#include "core/ui/text.h"

class TCustomTextEdit : public TTextEdit {
 public:
  LF_WINDOW_CLASS(TCustomTextEdit, TTextEdit)
  TCustomTextEdit();
  ~TCustomTextEdit() override;

  void Init(TWindowStyle& style) override;
  bool OnMouseUp(const TPoint& point) override;
  bool OnEditEvent(int kind, uint32_t character) override;

  // The typing sounds chosen so far and the name of the last one.
  int GetSoundCount() const { return mSoundCount; }
  const TString& GetLastSound() const { return mLastSound; }

 private:
  void ClearInitial();
  void UpdateCompanion(int delta);

  TAssetMap mSounds;
  TRandom mRandom;
  bool mCleared = true;
  TString mEnableWindow;
  TString mLastSound;
  int mSoundCount = 0;
};
