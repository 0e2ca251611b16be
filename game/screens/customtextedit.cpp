/*
 * Plays one of four typing sounds per inserted character and shows or hides a companion window
 * depending on whether the field holds text. Init reads the style settings; after that both the
 * mouse and the key path first check mCleared, so the initial text goes at whichever comes first.
 * An accepted edit then leads to the sound and to UpdateCompanion.
 */
#include "game/screens/customtextedit.h"

#include "core/audio/sound.h"
#include "core/script/windowstyle.h"
#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"

namespace {

const char* const kTypingSounds[] = {"audio/sfx/sfx_typing_01?group=1000", "audio/sfx/sfx_typing_02?group=1000",
                                     "audio/sfx/sfx_typing_03?group=1000", "audio/sfx/sfx_typing_04?group=1000",
                                     nullptr};

}  // namespace

TCustomTextEdit::TCustomTextEdit() { mSounds.AddAssets(kTypingSounds); }

TCustomTextEdit::~TCustomTextEdit() = default;

void TCustomTextEdit::Init(TWindowStyle& style) {
  // Stored inverted: true means nothing is left to clear, so without "clearinitial" ClearInitial
  // never runs.
  mCleared = !style.GetBool("clearinitial", false);
  mEnableWindow = style.GetString("enablewindow", "");
  TTextEdit::Init(style);
}

void TCustomTextEdit::ClearInitial() {
  mCleared = true;
  SetText("");
}

bool TCustomTextEdit::OnMouseUp(const TPoint& point) {
  if (!mCleared) {
    ClearInitial();
    // The clearing uses up this click; later ones go to TText.
    return true;
  }
  return TText::OnMouseUp(point);
}

void TCustomTextEdit::UpdateCompanion(int delta) {
  if (mEnableWindow.Length() == 0) return;
  TModalWindow* modal = GetModalParent();
  TWindow* companion = modal ? modal->FindChild(mEnableWindow, -1) : nullptr;
  if (!companion) return;
  // Runs before the edit is applied: the length plus delta is the length about to be.
  if (GetText().Length() + delta > 0) companion->SetFlags(companion->GetFlags() | kWindowShown);
  else companion->SetFlags(companion->GetFlags() & ~kWindowShown);
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

bool TCustomTextEdit::OnEditEvent(int kind, uint32_t character) {
  if (!mCleared) ClearInitial();
  if (!TTextEdit::OnEditEvent(kind, character)) return false;
  if (kind == kInsert) {
    // A draw of 0.5 gives 2 + 1 = 3, so "sfx_typing_03"; the names must match those in
    // kTypingSounds.
    int n = static_cast<int>(mRandom.NextDouble() * 4) + 1;
    TString name = TString::Format("audio/sfx/sfx_typing_%02d?group=1000", n);
    if (std::shared_ptr<TSound> sound = mSounds.GetSound(name)) sound->Play(false);
    mLastSound = name;
    ++mSoundCount;
    UpdateCompanion(1);
  } else if (kind == kMove && character == 8) {
    // Character 8 is backspace: with one character left, 1 - 1 = 0 hides the companion.
    UpdateCompanion(-1);
  }
  return true;
}
