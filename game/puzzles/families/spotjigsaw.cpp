/*
 * Plays picture puzzles in which the player either clicks the differences between two pictures or
 * drags loose pieces to their places. The spot classes turn a click into a number or a name and
 * pass it to MarkFound, which adds the pencil marks and refreshes the counter; the click handler
 * then decides whether the puzzle is won. TSpotDif_1 erases a pair once it is found, while
 * TSpotDif_2 keeps its areas and renames them, so the two count progress differently. TJigSaw_1
 * leaves the dragging to its board and judges only where a piece was dropped. Scripts fill
 * TSpotDif_2 and TJigSaw_1 through the bindings set up in their constructors.
 */
#include "game/puzzles/families/spotjigsaw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/audio/sound.h"
#include "core/particles/fxsprite.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/render/animatedtexture.h"
#include "core/render/renderer.h"
#include "core/render/sprite.h"
#include "core/render/sprites/animatedsprite.h"
#include "core/render/texture.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/ui/modalwindow.h"
#include "core/ui/text.h"
#include "game/core/gameelement.h"
#include "game/puzzles/puzzlefx.h"
#include "game/puzzles/puzzlesprite.h"

namespace {

// Doubles as the state of a TSpotDif_2 area: MarkFound gives an area this name, and the hit test,
// the count and the hint all compare against it. A script must not use it as a difference's own
// name, or that difference would count as found from the start.
const char kFound[] = "found";
const char kMarkSound[] = "audio/sfx/efx_puzzle_spot_mark";
const char kMarker[] = "puzzles/spotdif_1/images/alpha_block2";
const char kPencil1[] = "puzzles/spotdif_1/anim/anim_spot_pencil";

bool IsOdd(uint32_t n) { return (n & 1) != 0; }

void PlayOnce(const std::shared_ptr<TSound>& sound) {
  if (sound) sound->Play(false);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Spot the difference, shared parts

TSpotDifBase::TSpotDifBase() { mMarkSound = TSound::Get(kMarkSound, false, 1000); }

TSpotDifBase::~TSpotDifBase() {
  mHintEffect.reset();
  mMarkSound.reset();
}

void TSpotDifBase::SetCounterText(const TString& text) {
  TWindow* window = FindChild("number_found", -1);
  if (!window || !window->IsKindOf(TText::ClassId())) {
    Log("%s: no text window \"number_found\" for the count \"%s\"", GetClassName().CStr(), text.CStr());
    return;
  }
  static_cast<TText*>(window)->SetText(text);
}

void TSpotDifBase::PlayMarkSound() { PlayOnce(mMarkSound); }

void TSpotDifBase::DrawHintEffect() { DrawEffect(mHintEffect); }

// The pictures are siblings found through the modal parent, so the point is converted to screen
// coordinates before it is compared with their rectangles. With no modal parent the answer is
// false. On false, rect may still hold the last picture tried, so callers use it only after true.
bool TSpotDifBase::PictureHolding(const TVec2& at, TRect& rect) {
  TModalWindow* modal = GetModalParent();
  TPoint point = ClientToScreen(TPoint{static_cast<int>(at.x), static_cast<int>(at.y)});
  for (const char* name : {"picture_left", "picture_right"}) {
    TWindow* picture = modal ? modal->FindChild(name, -1) : nullptr;
    if (!picture) continue;
    rect = picture->GetScreenRect();
    // Right and bottom edges are exclusive, so two pictures that touch never both claim the same
    // point.
    if (point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom) return true;
  }
  return false;
}

TVec2 TSpotDifBase::InsidePicture(const TVec2& at, float reach) {
  TRect r;
  if (!PictureHolding(at, r)) return at;
  // The picture's rectangle is in screen coordinates and the point in window coordinates;
  // subtracting the window's screen origin brings the edges into the point's system.
  TPoint origin = ClientToScreen(TPoint{0, 0});
  auto keep = [reach](float v, int low, int high) {
    float lo = static_cast<float>(low) + reach, hi = static_cast<float>(high) - reach;
    // With reach 48 and edges 100 and 500, a value of 120 becomes 148 and 480 becomes 452. A
    // picture narrower than twice the reach has no valid range, for example edges 100 and 180 give
    // 148 and 132, so the middle, 140, is used; std::clamp must not be called with its bounds
    // reversed.
    return lo > hi ? (lo + hi) / 2 : std::clamp(v, lo, hi);
  };
  return TVec2(keep(at.x, r.left - origin.x, r.right - origin.x), keep(at.y, r.top - origin.y, r.bottom - origin.y));
}

void TSpotDifBase::DrawInPicture(const TVec2& at, const std::function<void()>& draw) {
  TRect r;
  if (PictureHolding(at, r)) {
    TRenderer* renderer = TRenderer::Instance();
    TRect outer = renderer->GetClipRect();
    // The new clip is the overlap with the clip already in force, so a mark can't escape a limit
    // set by the caller. If nothing overlaps, draw is not run at all.
    TRect clip(std::max(r.left, outer.left), std::max(r.top, outer.top), std::min(r.right, outer.right),
               std::min(r.bottom, outer.bottom));
    if (clip.right <= clip.left || clip.bottom <= clip.top) return;
    renderer->PushClipRect(clip);
    {
      // The inner braces end the draw scope before the clip is popped, so the scope opens and
      // closes under the same clip.
      T2dDrawScope scope;
      draw();
    }
    renderer->PopClipRect();
    return;
  }
  T2dDrawScope scope;
  draw();
}

// ---------------------------------------------------------------------------------------------
// TSpotDif_1

const TVec2 TSpotDif_1::kPoints[kPairs] = {{927, 81},  {532, 185}, {638, 187}, {765, 208},
                                           {996, 223}, {672, 538}, {986, 393}};

TSpotDif_1::TSpotDif_1() { mHintEffect = TFxSprite::Create(0, "puzzles/spotdif_1/fx/hintparticle.lua"); }

TSpotDif_1::~TSpotDif_1() {
  mDifferences.clear();
  mPencilMarks.clear();
}

void TSpotDif_1::SetupPuzzle() {
  for (int n = 1; n <= kPairs; ++n) {
    const TVec2& p = kPoints[n - 1];
    // Both elements get the same number n, counted from 1. The left one lies 512 further left: the
    // first pair is at x 927 and x 415, both at y 81.
    AddDifferencePair(CreateGameElement(n, p.x, p.y, kMarker), CreateGameElement(n, p.x - 512, p.y, kMarker));
  }
}

void TSpotDif_1::AddDifferencePair(const std::shared_ptr<TGameElement>& first,
                                   const std::shared_ptr<TGameElement>& second) {
  first->Load();
  second->Load();
  // The pair is filed under the first element's id, which is the number that OnMouseDown passes to
  // MarkFound.
  mDifferences[first->GetId()] = {first, second};
}

bool TSpotDif_1::OnMouseDown(const TPoint& p) {
  if (IsVictory() || IsUILocked()) return true;
  // Zero can stand for a miss because SetupPuzzle numbers the pairs from 1.
  int hit = 0;
  for (const auto& [number, pair] : mDifferences) {
    for (const std::shared_ptr<TGameElement>& point : pair) {
      if (point->HitTest(p, -1)) {
        hit = number;
        // Leaves only the inner loop; if points of different pairs overlap, the highest number hit
        // wins.
        break;
      }
    }
  }
  if (hit != 0)
    MarkFound(hit);
  else
    PlayErrorSound();
  if (mDifferences.empty()) {
    // The lock makes the test at the top turn away later presses, so the victory task is started
    // once.
    SetPuzzleUIlock(true);
    StartDelayedTask("victory", kVictoryDelayMs, true);
  }
  return true;
}

void TSpotDif_1::MarkFound(int number) {
  auto pair = mDifferences.find(number);
  // A number that is unknown or already found changes nothing: no mark, no sound, no counter
  // update.
  if (pair == mDifferences.end()) return;
  for (const std::shared_ptr<TGameElement>& point : pair->second) {
    TVec2 ring = InsidePicture(TVec2(point->GetX(), point->GetY()), kRingReach);
    // The shift of 10 and 20 applies after the ring was moved inward. A centre kept 48 from the
    // top edge is still 28 from it afterwards, so the mark's own point stays in the same picture.
    std::shared_ptr<TAnimGameElement> mark = CreateAnimGameElement(0, ring.x + 10, ring.y - 20, kPencil1);
    mark->Load();
    mPencilMarks.push_back(mark);
    mark->DoAnim();
    PlayMarkSound();
  }
  // The erase comes after the loop, which still reads the pair, and before the counter, which
  // derives the found number from what is left: after the first find 7 - 6 gives "1/7".
  mDifferences.erase(pair);
  SetCounterText(TString::Format("%d/%d", kPairs - static_cast<int>(mDifferences.size()), kPairs));
}

void TSpotDif_1::DoHint() {
  if (mDifferences.empty()) return;
  // Chooses between the lowest and the highest number left, then between the two points of that
  // pair. With 2, 5 and 6 left the hint shows 2 or 6; with one pair left both choices are the same
  // pair.
  const auto& pair = IsOdd(PlatformRandom()) ? mDifferences.begin()->second : mDifferences.rbegin()->second;
  const std::shared_ptr<TGameElement>& point = IsOdd(PlatformRandom()) ? pair[0] : pair[1];
  RestartEffectAt(mHintEffect, TVec2(point->GetX(), point->GetY()));
}

void TSpotDif_1::Draw() {
  {
    T2dDrawScope scope;
    for (const auto& [number, pair] : mDifferences) {
      for (const std::shared_ptr<TGameElement>& point : pair) point->Draw();
    }
  }
  // DrawInPicture opens a draw scope of its own for each mark, so this loop runs between the two
  // scopes here. The order puts marks over points and the hint over both.
  for (const std::shared_ptr<TAnimGameElement>& mark : mPencilMarks)
    DrawInPicture(TVec2(mark->GetX(), mark->GetY()), [&] { mark->Draw(); });
  T2dDrawScope scope;
  DrawHintEffect();
}

// ---------------------------------------------------------------------------------------------
// TSpotDif_2 and TSpotDif_3

TSpotDif_2::TSpotDif_2() {
  mBindings = NewWindowSystemBindings();
  mBindings->Member("AddDifference", this, &TSpotDif_2::AddDifference);
  mBindings->Member("UpdateFoundDiff", this, &TSpotDif_2::UpdateFoundDiff);
}

TSpotDif_2::~TSpotDif_2() {
  // The bindings were registered with this object's pointer, so they go before the areas their
  // functions work on.
  mBindings.reset();
  mDifferences.clear();
}

void TSpotDif_2::SetupPuzzle() {
  // Made here and not in the constructor: a virtual call during construction would not reach
  // TSpotDif_3's HintScript.
  mHintEffect = TFxSprite::Create(0, HintScript());
}

void TSpotDif_2::AddDifference(const TString& name, int x, int y, int w, int h, int dx) {
  if (w < 1 || h < 1) {
    Log("%s: AddDifference \"%s\" refused: %d x %d is no area", GetClassName().CStr(), name.CStr(), w, h);
    return;
  }
  // The script gives a top left corner, while the sprites are placed by their centre. For x 100, y
  // 50, w 40, h 20 and dx 512 the centres are (120, 60) and (632, 60).
  TVec2 centre(static_cast<float>(x) + static_cast<float>(w) * 0.5f,
               static_cast<float>(y) + static_cast<float>(h) * 0.5f);
  auto area = [&](const TVec2& at) {
    // The texture gives the area its size; DrawDebugAreas reads the width and height back from it.
    std::shared_ptr<TSprite> sprite = TSprite::Create(0, TTexture::Create(w, h, true));
    return TPuzzleSprite::CreateFromSprite(name, sprite, at);
  };
  std::shared_ptr<TPuzzleSprite> first = area(centre);
  std::shared_ptr<TPuzzleSprite> second = area(TVec2(centre.x + static_cast<float>(dx), centre.y));
  // Areas are never erased during play, so the size gives the next free key: 0, 1, 2 and so on. A
  // refused call uses up no key.
  int key = static_cast<int>(mDifferences.size());
  mDifferences[key] = {first, second};
}

bool TSpotDif_2::OnMouseUp(const TPoint& p) {
  if (IsVictory() || IsUILocked()) return true;
  TString candidate;
  bool found = false;
  for (const auto& [index, areas] : mDifferences) {
    for (const std::shared_ptr<TPuzzleSprite>& area : areas) {
      if (area->HitTest(p.x, p.y, -1) && area->GetName() != TString(kFound)) {
        // A copy of the name is kept because MarkFound renames the areas while it is still
        // comparing against the name it was given.
        candidate = area->GetName();
        found = true;
        break;
      }
    }
  }
  if (found)
    MarkFound(candidate);
  else
    PlayErrorSound();
  if (static_cast<int>(mDifferences.size()) == CountFound()) {
    LockAndCheer();
    StartDelayedTask("victory", kVictoryDelayMs, true);
  }
  return true;
}

void TSpotDif_2::LockAndCheer() {
  SetPuzzleUIlock(true);
  PlayOkSound(false);
}

void TSpotDif_3::LockAndCheer() {
  PlayOkSound(false);
  SetPuzzleUIlock(true);
}

// Marks both areas of a difference, and also those of other differences with the same name, so one
// click can raise the count by more than one.
void TSpotDif_2::MarkFound(const TString& name) {
  TString pencil = PencilAnimation();
  for (const auto& [index, areas] : mDifferences) {
    for (const std::shared_ptr<TPuzzleSprite>& area : areas) {
      if (area->GetName() != name) continue;
      // Each area gets its own sprite, since the mark is attached to the area and is drawn along
      // with it. If the animation can't be loaded the area is still marked and counted, only
      // without a picture on the mark.
      std::shared_ptr<TAnimatedSprite> mark = TAnimatedSprite::Create(0);
      if (std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(pencil, "", "")) mark->SetTexture(texture);
      mark->SetCurrentFrame(0);
      mark->Play("DoAnim");
      area->AddAnimation(mark);
      area->SetName(kFound);
      PlayMarkSound();
    }
  }
  UpdateFoundDiff();
}

int TSpotDif_2::CountFound() const {
  int found = 0;
  for (const auto& [index, areas] : mDifferences) {
    // Looking at the first area is enough: AddDifference gives both areas one name, and MarkFound
    // renames them together.
    if (!areas.empty() && areas.front()->GetName() == TString(kFound)) ++found;
  }
  return found;
}

void TSpotDif_2::UpdateFoundDiff() {
  SetCounterText(TString::Format("%d/%d", CountFound(), static_cast<int>(mDifferences.size())));
}

void TSpotDif_2::DoHint() {
  if (IsUILocked() || CountFound() == static_cast<int>(mDifferences.size())) return;
  for (const auto& [index, areas] : mDifferences) {
    bool open = std::any_of(areas.begin(), areas.end(),
                            [](const std::shared_ptr<TPuzzleSprite>& a) { return a->GetName() != TString(kFound); });
    if (!open) continue;
    // Indexing 0 and 1 is valid because AddDifference stores exactly two areas under each key.
    const std::shared_ptr<TPuzzleSprite>& area = IsOdd(PlatformRandom()) ? areas[0] : areas[1];
    RestartEffectAt(mHintEffect, area->GetPosition());
  }
}

void TSpotDif_2::Draw() {
  for (const auto& [index, areas] : mDifferences) {
    for (const std::shared_ptr<TPuzzleSprite>& area : areas) DrawInPicture(area->GetPosition(), [&] { area->Draw(); });
  }
  T2dDrawScope scope;
  if (IsDebugOverlay()) DrawDebugAreas();
  DrawHintEffect();
}

void TSpotDif_2::DrawDebugAreas() {
  TRenderer* renderer = TRenderer::Instance();
  renderer->SetTexture(nullptr);
  TColor32 red = TColor32::FromColor(TColor(1, 0, 0, 0.3f));
  for (const auto& [index, areas] : mDifferences) {
    for (const std::shared_ptr<TPuzzleSprite>& area : areas) {
      std::shared_ptr<TTexture> texture = area->GetSprite()->GetTexture();
      // The area's position is its centre, so half the size goes to each side. Without a texture
      // the rectangle shrinks to a point.
      float hw = texture ? static_cast<float>(texture->GetWidth()) / 2 : 0;
      float hh = texture ? static_cast<float>(texture->GetHeight()) / 2 : 0;
      TVec2 c = area->GetPosition();
      TDxVertex v[4] = {};
      const float corners[4][2] = {{c.x - hw, c.y - hh}, {c.x + hw, c.y - hh}, {c.x - hw, c.y + hh}, {c.x + hw, c.y + hh}};
      for (int i = 0; i < 4; ++i) {
        v[i].x = corners[i][0];
        v[i].y = corners[i][1];
        v[i].diffuse = red;
      }
      renderer->DrawVertices(5, TVertexSet(v, 4));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TJigSaw_1 and TJigSaw_2

// A hovered piece glows gold.
TJigSaw_1::TJigSaw_1() : TDragPuzzle(TDragBoard::TLook{1.0f, 1.0f, TColor(1, 0.83f, 0, 1), 1.0f}) {
  mBindings = NewWindowSystemBindings();
  mBindings->Member("DoHint", this, &TJigSaw_1::DoHint);
  mBindings->Member("AddVictoryPosition", this, &TJigSaw_1::AddVictoryPosition);
  mBindings->Member("AddPiece", this, &TJigSaw_1::AddPiece);
  mBindings->Member("AddVictoryPositionCenter", this, &TJigSaw_1::AddVictoryPositionCenter);
  mBindings->Member("AddPieceCenter", this, &TJigSaw_1::AddPieceCenter);
}

TJigSaw_1::~TJigSaw_1() { mBindings.reset(); }

void TJigSaw_1::InitPuzzle(TWindowStyle& style) {
  (void)style;
  // HintScript is virtual, so the effect is made here, after construction, to let TJigSaw_2 supply
  // its own script.
  mBoard.SetHintEffect(TFxSprite::Create(0, HintScript()));
  mRightPlaceSound = TSound::Get("audio/sfx/efx_puzzle_jigsaw_right_place", true, 1000);
}

// The name ties the piece to its victory position and has to be non-empty, because an empty name
// is how a placed piece is recognised. Each piece added raises the count that must fall to zero
// for the win.
void TJigSaw_1::AddPiece(const TString& name, const TString& image, float x, float y) {
  mBoard.Pieces().push_back(TPuzzleSprite::Create(name, image, TVec2(x, y)));
  ++mPiecesLeft;
}

void TJigSaw_1::AddPieceCenter(const TString& name, const TString& image, float left, float top) {
  std::shared_ptr<TPuzzleSprite> piece = TPuzzleSprite::Create(name, image, TVec2(left, top));
  std::shared_ptr<TTexture> texture = piece->GetSprite()->GetTexture();
  float w = texture ? static_cast<float>(texture->GetWidth()) : 0;
  float h = texture ? static_cast<float>(texture->GetHeight()) : 0;
  // The size is known only once the piece exists, so it is created at the corner and then moved to
  // its centre: left 100 with a width of 60 gives x 130. The home position moves too, otherwise a
  // wrong drop would send the piece back to the corner.
  piece->SetHomePosition(left + w * 0.5f, top + h * 0.5f);
  piece->SetPosition(left + w * 0.5f, top + h * 0.5f);
  mBoard.Pieces().push_back(piece);
  ++mPiecesLeft;
}

void TJigSaw_1::AddVictoryPosition(const TString& name, float x, float y) { mVictoryPositions[name] = TVec2(x, y); }

// The image serves only to measure the place, so it should have the size of the piece's own
// picture; then a place given by its corner agrees with a piece added by AddPieceCenter.
void TJigSaw_1::AddVictoryPositionCenter(const TString& name, float left, float top, const TString& image) {
  std::shared_ptr<TTexture> texture = TTexture::Get(image, 0);
  float hw = texture ? static_cast<float>(texture->GetWidth()) * 0.5f : 0;
  float hh = texture ? static_cast<float>(texture->GetHeight()) * 0.5f : 0;
  mVictoryPositions[name] = TVec2(left + hw, top + hh);
}

// The lookup adds an entry for a name it doesn't know, which is why this method can't be const.
TVec2 TJigSaw_1::VictoryPosition(const TString& name) { return mVictoryPositions[name]; }

bool TJigSaw_1::OnMouseUp(const TPoint& p) {
  (void)p;
  if (InputBlocked()) return true;
  if (std::shared_ptr<TPuzzleSprite> held = mBoard.Release()) {
    TVec2 place = VictoryPosition(held->GetName());
    TVec2 offset = held->GetPosition() - place;
    // The limit itself is outside: an offset of (27, 36) has length 45 and goes home, while (30,
    // 30), about 42.4, snaps.
    if (offset.Length() < kSnapDistance) {
      held->SetPosition(place.x, place.y);
      // Clearing the name marks the piece as placed, so DoHint passes over it. The place has to be
      // looked up before this, as it is found by name.
      held->SetName("");
      PlayOnce(mRightPlaceSound);
      --mPiecesLeft;
    } else {
      held->ReturnHome();
      PlayErrorSound();
    }
  }
  if (mPiecesLeft > 0) {
    mBoard.ClearHover();
    return true;
  }
  RunWindowSystemText("EnableWindow('full_picture', true)");
  StartDelayedTask("victory", kVictoryDelayMs, true);
  SetPuzzleUIlock(true);
  return true;
}

void TJigSaw_1::DoHint() {
  // A hint already under way is left to finish instead of being restarted.
  if (mBoard.IsHintRunning()) return;
  const auto& pieces = mBoard.Pieces();
  // Searches from the back of the list, where the topmost pieces are, and takes the first one that
  // still has a name.
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    if ((*it)->GetName().Length() == 0) continue;
    std::shared_ptr<TPuzzleSprite> piece = *it;
    mBoard.StartHint(piece, VictoryPosition(piece->GetName()));
    return;
  }
  mBoard.StartHint(nullptr, std::nullopt);
}

void TJigSaw_1::Draw() {
  T2dDrawScope scope;
  mBoard.Draw(false);
}
