/*
 * Keeps a pile of pieces in drawing order and turns mouse points into held and hovered pieces. The
 * pile is searched from its back, so the piece drawn last is found first, and whatever Pick or
 * Move finds is moved to the back. Pick alters the sprite's alpha and scale and Release restores
 * them, so a held piece has to leave through Release or Cancel. TDragPuzzle passes in mouse
 * events, which it holds back during a hint, and the time that runs the hint.
 */
#include "game/puzzles/dragboard.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/particles/fxsprite.h"
#include "core/render/renderer.h"
#include "core/render/sprite.h"
#include "core/render/texture.h"
#include "game/puzzles/puzzlefx.h"
#include "game/puzzles/puzzlesprite.h"

namespace {

bool Pickable(TPuzzleSprite& piece, const TPoint& p) {
  return piece.GetName().Length() > 0 && piece.HitTest(p.x, p.y, TDragBoard::kPickAlpha);
}

}  // namespace

std::shared_ptr<TPuzzleSprite> TDragBoard::FindPiece(const TString& name) const {
  for (const auto& piece : mPieces)
    if (piece->GetName() == name) return piece;
  return nullptr;
}

// The other pieces keep their order: raising B in A, B, C, D gives A, C, D, B. A piece outside the
// pile changes nothing.
void TDragBoard::Raise(const std::shared_ptr<TPuzzleSprite>& piece) {
  auto it = std::find(mPieces.begin(), mPieces.end(), piece);
  if (it != mPieces.end()) std::rotate(it, it + 1, mPieces.end());
}

std::shared_ptr<TPuzzleSprite> TDragBoard::RaiseAt(const TPoint& p) {
  for (auto it = mPieces.rbegin(); it != mPieces.rend(); ++it) {
    if (!Pickable(**it, p)) continue;
    // Copied before Raise, because the rotation puts another piece in the slot the iterator refers
    // to.
    std::shared_ptr<TPuzzleSprite> piece = *it;
    Raise(piece);
    return piece;
  }
  return nullptr;
}

bool TDragBoard::Pick(const TPoint& p) {
  mHovered.reset();
  std::shared_ptr<TPuzzleSprite> piece = RaiseAt(p);
  if (!piece) return false;
  mHeld = piece;
  TDrawSpec& spec = piece->GetSprite()->mSpec;
  spec.mAlpha = mLook.heldAlpha;
  if (mLook.heldScale != 1) spec.mTransform.Scale(mLook.heldScale);
  DragTo(p);
  return true;
}

bool TDragBoard::Move(const TPoint& p) {
  mHovered.reset();
  if (mHeld) {
    DragTo(p);
    return true;
  }
  mHovered = RaiseAt(p);
  return false;
}

void TDragBoard::DragTo(const TPoint& p) {
  if (!mHeld) return;
  std::shared_ptr<TTexture> texture = mHeld->GetSprite()->GetTexture();
  float w = texture ? static_cast<float>(texture->GetWidth()) : 0.0f;
  float h = texture ? static_cast<float>(texture->GetHeight()) : 0.0f;
  // A piece 100 wide keeps its centre between 50 and 974. For one wider than the area, the max
  // lifts the upper bound to the lower one, as std::clamp needs bounds in order.
  float x = std::clamp(static_cast<float>(p.x), w / 2, std::max(w / 2, kDragRight - w / 2));
  float y = std::clamp(static_cast<float>(p.y), h / 2, std::max(h / 2, kDragBottom - h / 2));
  mHeld->SetPosition(x, y);
}

std::shared_ptr<TPuzzleSprite> TDragBoard::Release() {
  std::shared_ptr<TPuzzleSprite> piece = std::move(mHeld);
  mHeld.reset();
  if (piece) {
    piece->GetSprite()->mSpec.mAlpha = 1.0f;
    piece->ResetScale();
  }
  return piece;
}

void TDragBoard::Cancel() {
  if (std::shared_ptr<TPuzzleSprite> piece = Release()) piece->ReturnHome();
  mHovered.reset();
}

void TDragBoard::StartHint(const std::shared_ptr<TPuzzleSprite>& piece, const std::optional<TVec2>& place) {
  // Comes first, so a piece in hand is sent home before it can be the one hinted.
  Cancel();
  mHintTime = 0;
  mHinted = piece;
  if (place) {
    mHintPlace = *place;
    RestartEffectAt(mHintEffect, *place);
  }
  mHintRunning = true;
}

void TDragBoard::AdvanceHint(float elapsed, bool release) {
  if (!mHintRunning) return;
  // The end is noticed on the call after the time is reached, and that call's elapsed time is not
  // counted.
  if (mHintTime >= kHintMs) {
    mHintRunning = false;
    mHintTime = 0;
    if (release) mHinted.reset();
  } else {
    mHintTime += elapsed;
  }
}

// Half a sine wave: 500 ms gives about 0.71, 1000 ms gives 1 and 2000 ms gives 0. The min keeps a
// late frame from pushing the sine below 0.
float TDragBoard::HintPulse() const {
  if (!mHintRunning) return 0.1f;
  return std::sin(std::numbers::pi_v<float> * std::min(mHintTime, kHintMs) / kHintMs);
}

TVec2 TDragBoard::GhostPosition(float pulse) const {
  TVec2 from = mHinted ? mHinted->GetPosition() : mHintPlace;
  return mHintPlace * pulse + from * (1 - pulse);
}

void TDragBoard::Draw(bool glowHeld) const {
  for (const auto& piece : mPieces) piece->Draw();
  if (mHintRunning && mHinted) DrawHint();
  if (mHeld) {
    mHeld->Draw();
    std::shared_ptr<TTexture> image = mHeld->GetSprite()->GetTexture();
    if (glowHeld && image) {
      TDrawSpec spec = mHeld->GetSprite()->mSpec;
      spec.mAlpha = 0.7f;
      TRenderer::Instance()->SetBlendMode(kBlendAdditive);
      image->Draw(spec);
      TRenderer::Instance()->SetBlendMode(kBlendAlpha);
    }
  } else if (mHovered) {
    DrawHovered();
  }
  DrawEffect(mHintEffect);
}

void TDragBoard::DrawHint() const {
  float k = HintPulse();
  TVec2 from = mHinted->GetPosition();
  TVec2 to = mHintPlace;
  mHinted->Draw();
  std::shared_ptr<TTexture> image = mHinted->GetSprite()->GetTexture();
  if (!image) return;
  TRenderer* renderer = TRenderer::Instance();
  renderer->SetBlendMode(kBlendAdditive);
  image->DrawAt(from.x, from.y, 0.4f * k, 1.0f, 0.0f, 0);
  renderer->SetBlendMode(kBlendAlpha);
  image->DrawAt(to.x, to.y, 0.4f, 1.0f, 0.0f, 0);
  renderer->SetBlendMode(kBlendAdditive);
  // The negative halves of the sine are cut to 0, so the place flashes at pulses around 0.125 and
  // 0.625, both as the pulse rises and as it falls.
  image->DrawAt(to.x, to.y, std::max(0.0f, 0.4f * std::sin(4 * std::numbers::pi_v<float> * k)), 1.0f, 0.0f, 0);
  renderer->SetBlendMode(kBlendAlpha);
  TVec2 ghost = GhostPosition(k);
  image->DrawAt(ghost.x, ghost.y, mLook.ghostAlpha, 1.0f, 2 * std::numbers::pi_v<float> * k, 0);
}

void TDragBoard::DrawHovered() const {
  // This is the sprite's own spec, not a copy, so the colour and alpha changed here are set back
  // to white and 1 afterwards.
  TDrawSpec& spec = mHovered->GetSprite()->mSpec;
  TRenderer* renderer = TRenderer::Instance();
  if (mLook.hoverTint) {
    spec.mColor = *mLook.hoverTint;
    mHovered->Draw();
    spec.mColor = TColor(1, 1, 1, 1);
  }
  spec.mAlpha = 0.4f;
  renderer->SetBlendMode(kBlendAdditive);
  mHovered->Draw();
  renderer->SetBlendMode(kBlendAlpha);
  spec.mAlpha = 1.0f;
}

bool TDragPuzzle::UpdatePuzzle(int elapsed) {
  mBoard.AdvanceHint(static_cast<float>(elapsed), true);
  return true;
}

void TDragPuzzle::OnFinalFxTick() { mBoard.AdvanceHint(static_cast<float>(GetFrameDelta()), false); }

bool TDragPuzzle::OnMouseDown(const TPoint& p) {
  if (InputBlocked()) return true;
  if (mBoard.Pick(p)) PlayOkSound(false);
  return true;
}

bool TDragPuzzle::OnMouseMove(const TPoint& p) {
  if (InputBlocked()) return true;
  // Child windows get the move only when no piece is being dragged.
  if (!mBoard.Move(p)) RouteMouseMove(p);
  return true;
}
