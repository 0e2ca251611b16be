// The scene viewer's tutorial triggers, the find-tutorial shimmer, the two tooltips over the found
// indicators, the developer keys and the developer view of the findable items.
#include "core/particles/fxsprite.h"
#include "core/platform/config.h"
#include "core/platform/gamestate.h"
#include "core/platform/log.h"
#include "core/render/renderer.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"
#include "game/core/settings.h"
#include "game/scenes/cardbar.h"
#include "game/scenes/scene.h"
#include "game/scenes/sceneelement.h"
#include "game/scenes/sceneui.h"
#include "game/scenes/sceneviewer.h"

namespace {

constexpr int kRetryMs = 200;

bool Contains(TWindow* window, const TPoint& point) { return RectContains(window->GetScreenRect(), point); }

}  // namespace

TDrawSpec TSceneViewer::ParentSpecOf(const TSprite& sprite) {
  TSprite* parent = sprite.GetParent();
  return parent ? parent->mSpec.Compose(ParentSpecOf(*parent)) : IdentitySpec();
}

// ---- Tutorials ----

void TSceneViewer::EnableTutorial(const TString& name, bool on) {
  if (TSettings* settings = TSettings::Get()) settings->SetTutorialOn(on);
  if (on && GetGlobalBool("scenelog")) Log("Scene %d: lesson %s opens", mLevel, name.CStr());
  // The names are the viewer's own constants.
  RunWindowSystemText(TString::Format("EnableTutorial('%s', %s)", name.CStr(), on ? "true" : "false").CStr());
}

void TSceneViewer::OnDelayedTask(TString name) {
  TSettings* settings = TSettings::Get();
  if (!settings) return;
  bool tutorialOn = settings->IsTutorialOn();
  // A lesson laid over the briefing or the pause would hide the scene it teaches: it waits for the
  // scene to be on top. Once the scene is ending no lesson opens.
  std::shared_ptr<TScene> scene = Scene();
  if (scene && scene->IsEndTransitionStarted()) return;
  if (!IsOnTop()) {
    StartDelayedTask(name, kRetryMs, false);
    return;
  }
  if (name == TString("test_find_person_tutorial")) {
    // Only for its object still on the cards: found before the lesson could open, it completed it.
    if (!SearchTutorialPending()) return;
    settings->SaveCurrentLevel();
    EnableTutorial(SearchLessonName(), true);
  } else if (name == TString("expert_goal_tutorial")) {
    if (!tutorialOn && !settings->IsTutorialDone(13)) EnableTutorial("kExpertBarTut", true);
  } else if (name == TString("kTooltipsTutorial")) {
    if (!tutorialOn && !settings->IsTutorialDone(12)) EnableTutorial("kTooltipsTutorial", true);
  }
}

void TSceneViewer::DoTutorialFx() {
  TSettings* settings = TSettings::Get();
  int pass = settings ? settings->GetCurrentTutorialPass() : 0;
  LoadDimPicture();
  RunWindowSystemText("EnableWindow('tutorialFadeWindow', true)");
  RunInFxScript(mFindTutorialParticle, "mElapsed = false;");
  std::shared_ptr<TScene> scene = Scene();
  std::shared_ptr<TSceneElement> element = scene ? scene->PendingTutorialElement() : nullptr;
  if (!element || pass != 2) return;
  if (mFindTutorialParticle) SetSpritePosition(*mFindTutorialParticle, ElementScreenPosition(*element));
  RunInFxScript(mFindTutorialParticle, "mElapsed = true;");
  RunWindowSystemText("EnableWindow('tutorialFadeWindow', false)");
}

// ---- Tooltips ----

std::vector<std::pair<TWindow*, TWindow*>> TSceneViewer::Tooltips() {
  // Looked up at every use: the screen may have replaced or removed either window since.
  std::vector<std::pair<TWindow*, TWindow*>> tooltips;
  TWindow* parent = GetParent();
  const char* pairs[2][2] = {{"gabyfound", "zudeHover"}, {"chapterelementfound", "chapterelementHover"}};
  for (auto& pair : pairs) {
    TWindow* indicator = FindChild(pair[0], -1);
    TWindow* tooltip = parent ? parent->FindChild(pair[1], -1) : nullptr;
    if (indicator && tooltip) tooltips.emplace_back(indicator, tooltip);
  }
  return tooltips;
}

bool TSceneViewer::OnMouseHover(const TPoint& point) {
  for (auto& [indicator, tooltip] : Tooltips()) {
    if (IsShownUpToModal(tooltip)) continue;
    if (Contains(indicator, point)) {
      ShowWindow(tooltip, true);
      return true;
    }
  }
  return false;
}

bool TSceneViewer::OnMouseMove(const TPoint& point) {
  for (auto& [indicator, tooltip] : Tooltips()) {
    if (IsShownUpToModal(tooltip) && !Contains(indicator, point)) {
      ShowWindow(tooltip, false);
      return true;
    }
  }
  return false;
}

// ---- Developer keys and view ----

bool TSceneViewer::OnKeyDown(uint8_t key, int flags) {
  (void)flags;
  TSettings* settings = TSettings::Get();
  if (!settings || !settings->CheatsEnabled()) return false;
  switch (key) {
    case 83:  // S: on to the puzzle
      StopAnimation();
      RunWindowSystemText("SwapToModal(GetCurrentPuzzle())");
      return true;
    case 72:  // H
      mShowHighlights = !mShowHighlights;
      return false;
    case 65:  // A: every element searchable, the scene reopened
      if (std::shared_ptr<TScene> scene = Scene()) scene->SetupElements(true);
      SetGameStateOf("cheat_jump_to_scene", "true");
      RunWindowSystemText("SwapToModal('scripts/ingameload.lua')");
      return false;
    default:
      return false;
  }
}

namespace {

// Drawn again tinted, plain and then in layer 4, then back to white and layer 0.
void DrawTinted(TSprite& sprite, const TColor& color) {
  TDrawSpec parent = TSceneViewer::ParentSpecOf(sprite);
  sprite.mSpec.mColor = color;
  sprite.Draw(parent, -1);
  sprite.mSpec.mBlendMode = 4;
  sprite.Draw(parent, -1);
  sprite.mSpec.mColor = TColor(1, 1, 1, 1);
  sprite.mSpec.mBlendMode = 0;
}

}  // namespace

void TSceneViewer::DrawHighlights() {
  std::shared_ptr<TScene> scene = Scene();
  if (!scene) return;
  for (const std::shared_ptr<TSceneElement>& element : scene->GetVisibleSearchElements()) {
    if (!scene->IsEndPhase())
      DrawTinted(*element, TColor(0, 0.9f, 0, 1));
    else if (element->IsVisible())
      DrawHighlightBox(element, TColor(0, 0.9f, 0, 0.8f));
  }
  if (const std::shared_ptr<TSprite>& chapter = scene->GetChapterElement(); chapter && chapter->IsVisible())
    DrawTinted(*chapter, TColor(0.45f, 0, 0.45f, 1));
  if (const std::shared_ptr<TSprite>& character = scene->GetMainCharacter(); character && character->IsVisible())
    DrawTinted(*character, TColor(0.45f, 0.45f, 0, 1));
  for (int n = 0; n < 5; ++n)
    if (const std::shared_ptr<TSprite>& star = scene->GetStar(n); star && star->IsVisible())
      DrawHighlightBox(star, TColor(0.9f, 0, 0, 0.8f));
  for (const std::shared_ptr<TSprite>& clock : scene->GetClocks())
    if (clock && clock->IsVisible()) DrawHighlightBox(clock, TColor(0, 0, 0.9f, 0.8f));
}

void TSceneViewer::DrawHighlightBox(const std::shared_ptr<TSprite>& sprite, const TColor& color) {
  TRect r;
  sprite->GetBounds(r, ParentSpecOf(*sprite), -1);
  SceneRectQuad(r, color);
}
