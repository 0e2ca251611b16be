/*
 * Runs two elimination puzzles in which the player rules people out until one is left. In the
 * first, clicked questions send an answer panel across the screen, and a portrait is out when it
 * is hidden; in the second, the window script supplies the people, and a person is out when its
 * sprite is faint. Clicks and hints both change this state and then call CheckSolution, which acts
 * when exactly one person remains. The wanted person starts the delayed victory and locks the
 * input; anyone else brings up a notice that a click must dismiss, which puts everybody back.
 */
#include "game/puzzles/families/guesswho.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "core/particles/fxsprite.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/stringtable.h"
#include "core/render/color.h"
#include "core/render/renderer.h"
#include "core/render/sprite.h"
#include "core/render/textlayout.h"
#include "core/render/texture.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "game/core/gameelement.h"
#include "game/puzzles/puzzlefx.h"
#include "game/puzzles/puzzlesprite.h"

namespace {

constexpr int kSoundGroup = 1000;
constexpr int kAlignCentre = TTextLayout::kCenterX | TTextLayout::kCenterY;
const char kFont[] = "fonts/komika.mvec";
const char kEliminatedSound[] = "audio/sfx/efx_puzzle_guess_eliminated";
const char kFolder1[] = "puzzles/guesswho_1/images/";

TString Image1(const char* name) { return TString(kFolder1) + name; }

// Without a platform or a string table the key itself comes back, so there is still some text to
// paint.
TString StringOf(const TString& label) {
  TPlatform* platform = GetPlatform();
  TStringTable* table = platform ? platform->GetStringTable() : nullptr;
  return table ? table->GetString(label) : label;
}

void SetBlend(int mode) {
  if (TRenderer* renderer = TRenderer::Instance()) renderer->SetBlendMode(mode);
}

void Play(const std::shared_ptr<TSound>& sound) {
  if (sound) sound->Play(false);
}

// Lays the text out in a box and draws it into the texture (which the caller owns alone).
void PaintText(const TString& text, int w, int h, int size, const TColor& colour, const TVec2& at, int heightLimit,
               const std::shared_ptr<TTexture>& target) {
  if (!target) return;
  TTextLayout* layout = TTextLayout::Create(text, w, h, kAlignCentre, kFont, size, colour);
  if (!layout) return;
  // Alpha over alpha: the text shows on clear parts of the picture too.
  layout->mBlendMode = true;
  layout->Draw(at, heightLimit, 1.0f, 0, 1.0f, target);
  TTextLayout::Delete(layout);
}

// The whole picture copied into the target at its top-left corner; nothing when it is missing.
void PaintPicture(const TString& name, const std::shared_ptr<TTexture>& target) {
  std::shared_ptr<TTexture> picture = TTexture::Get(name, 0);
  if (picture && target) picture->CopyRect(0, 0, nullptr, target.get());
}

// Unlike RuleOut, this switches off hits on a hidden element, so a panel that is not showing does
// not catch clicks.
void SetShown(TGameElement& element, bool shown) {
  element.SetVisible(shown);
  element.SetHitWhenHidden(false);
}

// A picture element whose texture is its own copy, so text painted into it never reaches the
// shared picture in the texture cache.
class TPaintedElement : public TGameElement {
 public:
  using TGameElement::TGameElement;
  void SetTexture(std::shared_ptr<TTexture> texture) { mTexture = std::move(texture); }
};

// One question: the string keys of its text and answer, the centre of its button, and the two ends
// of the answer panel's trip. The panel leaves panelStart, reaches panelEnd halfway through and
// returns.
struct TQuestionRow {
  const char* label;
  TVec2 position;
  const char* answer;
  TVec2 panelStart, panelEnd;
};

const TQuestionRow kQuestionRows[TGuessWho_1::kQuestionCount] = {
    {"question_1", TVec2(680, 25), "no", TVec2(1376, 353), TVec2(860, 353)},
    {"question_2", TVec2(680, 57), "no", TVec2(-352, 284), TVec2(176, 284)},
    {"question_3", TVec2(680, 89), "yes", TVec2(1376, 542), TVec2(871, 542)},
    {"question_4", TVec2(680, 121), "no", TVec2(-352, 422), TVec2(176, 422)},
    {"question_5", TVec2(680, 153), "no", TVec2(-352, 570), TVec2(176, 570)},
};

struct TAnswerLook {
  const char* picture;
  TVec2 textAt;
};

// Gives the answer picture for a question index and the offset that places the text on it. An
// index outside 0 to 4 has no picture, and PaintAnswer then paints the text alone.
TAnswerLook AnswerLook(int index) {
  switch (index) {
    case 0: return {"answer", TVec2(12, 22)};
    case 1: return {"answer2", TVec2(170, 10)};
    case 2: return {"answer3", TVec2(35, 10)};
    case 3: return {"answer4", TVec2(170, 10)};
    case 4: return {"answer5", TVec2(180, 10)};
    default: return {nullptr, TVec2(0, 0)};
  }
}

// Portrait centres in a grid of four columns and three rows. Portrait i takes column i % 4 and row
// i / 4, so index 6 lands in column 2, row 1, at (565, 436).
constexpr float kColumnX[4] = {329, 447, 565, 682};
constexpr float kRowY[3] = {321, 436, 551};

// The question texts: one look at set-up and after a restore.
constexpr int kQuestionTextSize = 20;
const TColor kQuestionInk{0.15f, 0.15f, 0.15f, 1};
constexpr int kQuestionBoxH = 35;
// The wrong-person text fills the whole panel, centred.
constexpr int kWrongTextSize = 20;
constexpr int kWrongBoxW = 522, kWrongBoxH = 396;

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGuessWho_1

const TVec2 TGuessWho_1::kRevealStart(592, 588);
const TVec2 TGuessWho_1::kRevealEnd(505, 480);
const TVec2 TGuessWho_1::kCoverAt(518, 648.5f);
const TVec2 TGuessWho_1::kWrongPanelAt(505.5f, 436);

void TGuessWho_1::TLayoutDeleter::operator()(TTextLayout* layout) const { TTextLayout::Delete(layout); }

TGuessWho_1::TGuessWho_1() = default;
TGuessWho_1::~TGuessWho_1() = default;

void TGuessWho_1::InitPuzzle(TWindowStyle& style) {
  (void)style;
  mRevealElapsed = 0;
  // A full timer means the panel is at rest, so a question can be asked at once.
  mPanelTimer = kPanelMs;
  // With both ends equal, GetPanelPosition gives (3000, 3000) whatever the timer says, which keeps
  // the unpainted panel out of view until ShowAnswer sets a real trip.
  mPanelStart = mPanelEnd = TVec2(3000, 3000);
  mCurrentQuestion = 0;
  mHintEffect = TFxSprite::Create(0, "sceneui/hintparticle.lua");
  mEliminatedSound = TSound::Get(kEliminatedSound, true, kSoundGroup);
}

void TGuessWho_1::SetupPuzzle() {
  mReveal = CreateGameElement(0, kRevealStart.x, kRevealStart.y, Image1("tolvane"));
  mReveal->Load();
  mReveal->SetVisible(false);
  mReveal->SetHitWhenHidden(false);
  mCover = TTexture::Get(Image1("coverlayer"), 0);
  mSelection = CreateGameElement(0, 0, 0, Image1("selectpiece"));
  mSelection->Load();
  mSelection->SetVisible(false);
  mHand = CreateGameElement(0, 512, 384, Image1("hand"));
  mHand->Load();
  // Built directly as a TPaintedElement, because PaintWrongPanel casts the pointer to that type
  // without checking it.
  mWrongPanel = std::make_shared<TPaintedElement>(0, kWrongPanelAt.x, kWrongPanelAt.y,
                                                  Image1("resetactionbackground"));
  PaintWrongPanel();
  mWrongPanel->SetVisible(false);
  mPortraits.clear();
  for (int i = 0; i < kPortraitCount; ++i) {
    // The kind is the element's id: 0 for the wanted person, 1 for the others. CheckSolution and
    // DoHint tell them apart by it. kWantedPortrait counts from 1, like the picture names.
    int kind = i + 1 == kWantedPortrait ? 0 : 1;
    mPortraits.push_back(CreateGameElement(kind, kColumnX[i % 4], kRowY[i / 4],
                                           TString::Format("%sp%d", kFolder1, i + 1)));
  }
  for (const auto& portrait : mPortraits) portrait->Load();
  for (int i = 0; i < kQuestionCount; ++i) {
    const TQuestionRow& row = kQuestionRows[i];
    AddQuestion(i, row.label, row.position, row.answer, row.panelStart, row.panelEnd);
  }
  mAnswerPanel = TTexture::Create(kAnswerW, kAnswerH, true);
}

void TGuessWho_1::AddQuestion(int index, const TString& labelKey, const TVec2& position, const TString& answerKey,
                              const TVec2& panelStart, const TVec2& panelEnd) {
  TQuestion question;
  question.position = position;
  question.labelKey = labelKey;
  question.panelStart = panelStart;
  question.panelEnd = panelEnd;
  question.answerKey = answerKey;
  question.index = index;
  question.over = TTexture::Create(kQuestionW, kQuestionH, true);
  question.normal = TTexture::Create(kQuestionW, kQuestionH, true);
  PaintQuestion(question);
  mQuestions[index] = question;
}

// Composes both looks of a question: background first, then the text over it. Clearing comes first
// because OnRestoreAssets paints into the same textures again. The loop copies the pointers, not
// the textures, so the question's own textures are painted.
void TGuessWho_1::PaintQuestion(TQuestion& question) {
  TString text = StringOf(question.labelKey);
  for (auto [texture, picture] : {std::pair{question.normal, "questionbackground"},
                                  std::pair{question.over, "questionbackgroundover"}}) {
    if (!texture) continue;
    texture->Clear();
    PaintPicture(Image1(picture), texture);
    PaintText(text, kQuestionW, kQuestionBoxH, kQuestionTextSize, kQuestionInk, TVec2(0, 0), kQuestionBoxH, texture);
  }
}

void TGuessWho_1::PaintAnswer(const TQuestion& question) {
  if (!mAnswerPanel) return;
  TAnswerLook look = AnswerLook(question.index);
  // All questions share this one texture, so without the clear the previous answer would show
  // around the new one.
  mAnswerPanel->Clear();
  if (look.picture) PaintPicture(Image1(look.picture), mAnswerPanel);
  PaintText(StringOf(question.answerKey), 134, 91, 35, TColor{0, 0, 0, 1}, look.textAt, 90, mAnswerPanel);
}

void TGuessWho_1::PaintWrongPanel() {
  auto* panel = static_cast<TPaintedElement*>(mWrongPanel.get());
  if (!panel) return;
  std::shared_ptr<TTexture> picture = TTexture::Get(Image1("resetactionbackground"), 0);
  if (!picture) {
    panel->SetTexture(nullptr);
    return;
  }
  // A new copy on each call, so painting again after a restore starts from the bare picture
  // instead of laying text over text.
  std::shared_ptr<TTexture> own = TTexture::Create(picture->GetWidth(), picture->GetHeight(), true);
  picture->CopyRect(0, 0, nullptr, own.get());
  PaintText(StringOf("person_not_found"), kWrongBoxW, kWrongBoxH, kWrongTextSize, TColor{1, 1, 1, 1}, TVec2(0, 0),
            kWrongBoxH, own);
  panel->SetTexture(own);
}

// Resetting the timer starts the trip. Until it reaches kPanelMs again, OnMouseUp takes no further
// question and DrawQuestions shows just this one.
void TGuessWho_1::ShowAnswer(const TQuestion& question) {
  PaintAnswer(question);
  mPanelStart = question.panelStart;
  mPanelEnd = question.panelEnd;
  mCurrentQuestion = question.index;
  mPanelTimer = 0;
}

// Repaints the textures composed here at run time, which no picture file could supply. Before
// set-up there are no questions and no notice, so nothing is painted.
void TGuessWho_1::OnRestoreAssets() {
  for (auto& [index, question] : mQuestions) PaintQuestion(question);
  // The panel shows the answer last asked for (its trip goes on where it was).
  auto current = mQuestions.find(mCurrentQuestion);
  if (current != mQuestions.end()) PaintAnswer(current->second);
  bool shown = mWrongPanel && mWrongPanel->IsVisible();
  PaintWrongPanel();
  if (mWrongPanel) mWrongPanel->SetVisible(shown);
}

bool TGuessWho_1::UpdatePuzzle(int elapsed) {
  if (mPanelTimer < kPanelMs)
    mPanelTimer += static_cast<uint32_t>(std::max(elapsed, 0));
  else
    mPanelTimer = kPanelMs;
  if (IsRevealShown()) {
    if (mRevealElapsed < kRevealMs)
      mRevealElapsed += static_cast<uint32_t>(std::max(GetFrameDelta(), 0));
    else
      mRevealElapsed = kRevealMs;
  }
  return true;
}

// The position is the button's centre, and the right and bottom edges are excluded: a texture 100
// wide at x 680 covers 630 up to, but not including, 730. A missing texture has size 0 and cannot
// be hit.
bool TGuessWho_1::HoverTest(const TQuestion& question, const TPoint& p) const {
  for (const auto& texture : {question.over, question.normal}) {
    float w = texture ? static_cast<float>(texture->GetWidth()) : 0.0f;
    float h = texture ? static_cast<float>(texture->GetHeight()) : 0.0f;
    float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    if (x >= question.position.x - w / 2 && x < question.position.x + w / 2 && y >= question.position.y - h / 2 &&
        y < question.position.y + h / 2)
      return true;
  }
  return false;
}

bool TGuessWho_1::OnMouseMove(const TPoint& p) {
  if (IsUILocked() || IsVictory()) return true;
  if (mHand) mHand->SetPosition(static_cast<float>(p.x) + kHandDx, static_cast<float>(p.y) + kHandDy);
  // The hand keeps following the pointer, but hover marks and the selection frame stay as they
  // were while the answer panel travels or the notice is up.
  if (mPanelTimer < kPanelMs || IsWrongPanelShown()) return true;
  for (auto& [index, question] : mQuestions) question.hovered = HoverTest(question, p);
  if (!mSelection) return true;
  mSelection->SetVisible(false);
  for (const auto& portrait : mPortraits) {
    if (portrait->HitTest(p, -1)) {
      mSelection->SetVisible(true);
      mSelection->SetPosition(portrait->GetX(), portrait->GetY());
    }
  }
  return true;
}

// Hides a portrait but leaves it open to hits, so that it can be clicked back. OnMouseUp passes
// the current visibility as the new "out" state, which makes each click a toggle.
void TGuessWho_1::RuleOut(const std::shared_ptr<TGameElement>& portrait, bool out) {
  portrait->SetVisible(!out);
  portrait->SetHitWhenHidden(true);
}

bool TGuessWho_1::OnMouseUp(const TPoint& p) {
  if (IsUILocked() || IsVictory()) return true;
  // While the notice is up, a click counts only if it lands on the notice itself, and it does
  // nothing beyond the reset.
  if (IsWrongPanelShown()) {
    if (mWrongPanel->HitTest(p, -1)) {
      ResetSuspects();
      LogField();
    }
    return true;
  }
  // Hover is worked out afresh here, because OnMouseMove stops updating it during the panel's trip
  // and a click must be judged by its own point.
  for (auto& [index, question] : mQuestions) question.hovered = HoverTest(question, p);
  // The trip holds back new questions only; portraits can still be ruled out below while the panel
  // moves.
  if (mPanelTimer >= kPanelMs) {
    for (auto& [index, question] : mQuestions) {
      if (!question.hovered) continue;
      ShowAnswer(question);
      Log("TGuessWho_1: answer to question %d", index + 1);
    }
  }
  bool changed = false;
  for (const auto& portrait : mPortraits) {
    if (!portrait->HitTest(p, 0)) continue;
    RuleOut(portrait, portrait->IsVisible());
    Play(mEliminatedSound);
    DoFirstUsefulClick();
    changed = true;
  }
  if (changed) LogField();
  CheckSolution();
  return true;
}

int TGuessWho_1::PortraitsLeft() const {
  return static_cast<int>(std::count_if(mPortraits.begin(), mPortraits.end(),
                                        [](const auto& portrait) { return portrait->IsVisible(); }));
}

bool TGuessWho_1::IsWrongPanelShown() const { return mWrongPanel && mWrongPanel->IsVisible(); }
bool TGuessWho_1::IsRevealShown() const { return mReveal && mReveal->IsVisible(); }
bool TGuessWho_1::IsSelectionShown() const { return mSelection && mSelection->IsVisible(); }

TVec2 TGuessWho_1::GetSelectionPosition() const {
  return mSelection ? TVec2(mSelection->GetX(), mSelection->GetY()) : TVec2(0, 0);
}

TVec2 TGuessWho_1::GetHandPosition() const { return mHand ? TVec2(mHand->GetX(), mHand->GetY()) : TVec2(0, 0); }

TVec2 TGuessWho_1::GetPanelPosition() const {
  // Half a sine wave takes the weight from 0 to 1 and back to 0. For question 1, x starts at 1376,
  // is about 1011 after a quarter of the time (weight 0.707), reaches 860 at half time and ends at
  // 1376 again.
  float t = static_cast<float>(std::sin(static_cast<double>(std::min(mPanelTimer, kPanelMs)) / kPanelMs * std::numbers::pi));
  return mPanelEnd * t + mPanelStart * (1 - t);
}

std::shared_ptr<TTexture> TGuessWho_1::GetWrongPanelTexture() const {
  return mWrongPanel ? mWrongPanel->GetTexture() : nullptr;
}

void TGuessWho_1::LogField() const {
  Log("TGuessWho_1: %d of %d left", PortraitsLeft(), static_cast<int>(mPortraits.size()));
}

void TGuessWho_1::CheckSolution() {
  // The victory task is already waiting, so it must not be started a second time.
  if (mVictoryPending) return;
  bool wantedLeft = false;
  for (const auto& portrait : mPortraits)
    if (portrait->GetId() == 0) wantedLeft = portrait->IsVisible();
  // Nobody left is no result either: the player can still click a portrait back in.
  if (PortraitsLeft() != 1) return;
  if (wantedLeft) {
    mVictoryPending = true;
    StartDelayedTask("victory", kVictoryDelayMs, true);
    SetPuzzleUIlock(true);
    if (mSelection) mSelection->SetVisible(false);
    if (mHand) mHand->SetVisible(false);
    // Showing the reveal also sets it moving: UpdatePuzzle advances its clock, and Draw slides it,
    // only while it is visible.
    if (mReveal) SetShown(*mReveal, true);
    PlayOkSound(false);
    Log("TGuessWho_1: the wanted person found");
    return;
  }
  if (mSelection) mSelection->SetVisible(false);
  if (mWrongPanel) SetShown(*mWrongPanel, true);
  PlayErrorSound();
  Log("TGuessWho_1: the wrong person left");
}

void TGuessWho_1::ResetSuspects() {
  for (const auto& portrait : mPortraits) SetShown(*portrait, true);
  if (mWrongPanel) mWrongPanel->SetVisible(false);
}

// Rules out the first portrait still showing that is not the wanted one. The hint can therefore
// finish the puzzle: with the wanted person and one other left, it wins. If the player has already
// ruled out the wanted person, it can just as well lead to the wrong-person notice.
void TGuessWho_1::DoHint() {
  if (IsUILocked() || IsVictory() || IsWrongPanelShown()) return;
  auto suspect = std::find_if(mPortraits.begin(), mPortraits.end(), [](const auto& portrait) {
    return portrait->IsVisible() && portrait->GetId() == 1;
  });
  if (suspect != mPortraits.end()) {
    RuleOut(*suspect, true);
    RestartEffectAt(mHintEffect, TVec2((*suspect)->GetX(), (*suspect)->GetY()));
    LogField();
  }
  CheckSolution();
}

void TGuessWho_1::DrawQuestions() {
  if (mPanelTimer < kPanelMs) {
    auto current = mQuestions.find(mCurrentQuestion);
    if (current == mQuestions.end() || !current->second.over) return;
    const TQuestion& question = current->second;
    question.over->Draw(TDrawSpec(question.position, 1.0f, 1.0f, 0));
    // A second, additive pass at 0.4 brightens the question being answered. Alpha blending must be
    // put back before returning, as the title, hand and panel are drawn after this.
    SetBlend(kBlendAdditive);
    question.over->Draw(TDrawSpec(question.position, 0.4f, 1.0f, 0));
    SetBlend(kBlendAlpha);
    return;
  }
  for (const auto& [index, question] : mQuestions) {
    const auto& texture = question.hovered ? question.over : question.normal;
    if (texture) texture->Draw(TDrawSpec(question.position, 1.0f, 1.0f, 0));
  }
}

void TGuessWho_1::Draw() {
  T2dDrawScope scope;
  for (const auto& portrait : mPortraits) portrait->Draw();
  if (mSelection) mSelection->Draw();
  if (mWrongPanel) mWrongPanel->Draw();
  if (IsRevealShown()) {
    // A quarter sine wave: quick at first, slowing into kRevealEnd, where the picture stays.
    // Halfway through, the weight is 0.707, which puts it near (530, 512). The start is the
    // element's own position, set in SetupPuzzle.
    float t = static_cast<float>(std::sin(static_cast<double>(mRevealElapsed) / kRevealMs * std::numbers::pi * 0.5));
    TVec2 at = kRevealEnd * t + TVec2(mReveal->GetX(), mReveal->GetY()) * (1 - t);
    mReveal->Draw(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
  }
  // Drawn after the reveal so that it hides whatever part of that picture lies behind it.
  if (mCover) mCover->DrawAt(kCoverAt.x, kCoverAt.y, 1.0f, 1.0f, 0.0f, 0);
  DrawQuestions();
  // The two headings are laid out on the first draw and kept, so the text is not laid out anew
  // each frame.
  if (!mTitle)
    mTitle.reset(TTextLayout::Create(StringOf("question_label"), 210, 180, kAlignCentre, kFont, 30, TColor{1, 1, 1, 1}));
  if (!mInstructions)
    mInstructions.reset(
        TTextLayout::Create(StringOf("question_instructions"), 450, 50, kAlignCentre, kFont, 25, TColor{1, 1, 1, 1}));
  if (mTitle) mTitle->Draw(TVec2(220, 0), 180, 1.0f, 0, 1.0f, nullptr);
  if (mInstructions) mInstructions->Draw(TVec2(280, 220), 50, 1.0f, 0, 1.0f, nullptr);
  if (mHand) mHand->Draw();
  if (mAnswerPanel) {
    TVec2 at = GetPanelPosition();
    mAnswerPanel->DrawAt(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
  }
  DrawEffect(mHintEffect);
}

// ---------------------------------------------------------------------------------------------
// TGuessWho_2

TGuessWho_2::TGuessWho_2() {
  // The binding lets the window script fill the cast through AddPerson; mPersons gets its entries
  // nowhere else.
  mBindings = NewWindowSystemBindings();
  mBindings->Member("AddPerson", this, &TGuessWho_2::AddPerson);
}

// The bindings hold a pointer to this object, so they go before the members they could reach are
// destroyed.
TGuessWho_2::~TGuessWho_2() { mBindings.reset(); }

void TGuessWho_2::InitPuzzle(TWindowStyle& style) {
  (void)style;
  mHintEffect = TFxSprite::Create(0, "puzzles/guesswho_2/fx/hintparticle.lua");
  mEliminatedSound = TSound::Get(kEliminatedSound, true, kSoundGroup);
}

// (x, y) is the picture's top-left corner, while a sprite is placed by its centre: a 100 by 200
// picture at (40, 10) gets the position (90, 110). A missing picture is logged and the person
// joins the list all the same, with size 0. The name "theOne" is what later marks the wanted
// person, so the script should pass wanted for just one.
void TGuessWho_2::AddPerson(const TString& image, float x, float y, bool wanted) {
  std::shared_ptr<TPuzzleSprite> person = TPuzzleSprite::Create(wanted ? "theOne" : "other", image, TVec2(0, 0));
  std::shared_ptr<TTexture> texture = person->GetSprite() ? person->GetSprite()->GetTexture() : nullptr;
  if (!texture) Log("TGuessWho_2: AddPerson: no picture \"%s\"", image.CStr());
  float w = texture ? static_cast<float>(texture->GetWidth()) : 0.0f;
  float h = texture ? static_cast<float>(texture->GetHeight()) : 0.0f;
  person->SetPosition(x + w / 2, y + h / 2);
  mPersons.push_back(person);
}

void TGuessWho_2::SetPersonActive(TPuzzleSprite& person, bool active) {
  if (std::shared_ptr<TSprite> sprite = person.GetSprite()) sprite->mSpec.mAlpha = active ? kActiveAlpha : kOutAlpha;
}

bool TGuessWho_2::IsPersonActive(const TPuzzleSprite& person) {
  std::shared_ptr<TSprite> sprite = person.GetSprite();
  // The alpha is the only record of who is out, and it is compared exactly. Any other alpha on the
  // sprite, such as a fade, would count the person as ruled out; a person without a sprite also
  // counts as out.
  return sprite && sprite->mSpec.mAlpha == kActiveAlpha;
}

void TGuessWho_2::ResetPersons() {
  for (const auto& person : mPersons) SetPersonActive(*person, true);
}

// The flag is what this class goes by; the window belongs to the script. With no script, the flag
// still changes and the puzzle's rules hold.
void TGuessWho_2::ShowOops(bool shown) {
  mOopsShown = shown;
  if (TScript* script = GetWindowSystemScript()) script->CallGlobal("EnableWindow", {"oopstext", shown});
}

int TGuessWho_2::PersonsLeft() const {
  return static_cast<int>(
      std::count_if(mPersons.begin(), mPersons.end(), [](const auto& person) { return IsPersonActive(*person); }));
}

std::shared_ptr<TPuzzleSprite> TGuessWho_2::PersonAt(const TPoint& p) const {
  // Searched from the end because Draw goes from the start: where people overlap, the one on top
  // is hit. Faint people are found too, so a click can bring them back.
  for (auto it = mPersons.rbegin(); it != mPersons.rend(); ++it)
    if ((*it)->HitTest(p.x, p.y, kHitThreshold)) return *it;
  return nullptr;
}

void TGuessWho_2::LogField() const {
  Log("TGuessWho_2: %d of %d left", PersonsLeft(), static_cast<int>(mPersons.size()));
}

bool TGuessWho_2::OnMouseUp(const TPoint& p) {
  if (IsUILocked() || IsVictory()) return true;
  bool changed = mOopsShown;
  // Any click dismisses the notice here, and the same click goes on to toggle the person under it.
  // Everyone is active again by then, so that person is ruled out straight away.
  if (mOopsShown) {
    ResetPersons();
    ShowOops(false);
  }
  if (std::shared_ptr<TPuzzleSprite> person = PersonAt(p)) {
    SetPersonActive(*person, !IsPersonActive(*person));
    Play(mEliminatedSound);
    changed = true;
  }
  if (changed) LogField();
  CheckSolution();
  return true;
}

bool TGuessWho_2::OnMouseMove(const TPoint& p) {
  if (IsUILocked() || IsVictory() || mOopsShown) return true;
  // Dropped before the search, so the glow goes out when the pointer leaves everybody.
  mHoverCopy.reset();
  std::shared_ptr<TPuzzleSprite> person = PersonAt(p);
  if (!person) return true;
  // The glow is a separate sprite sharing the texture, because changing the person's own alpha
  // would change whether that person counts as out.
  mHoverCopy = TSprite::Create(0, person->GetSprite() ? person->GetSprite()->GetTexture() : nullptr);
  mHoverCopy->mSpec = TDrawSpec(person->GetPosition(), 1.0f, 1.0f, 0);
  auto it = std::find(mPersons.begin(), mPersons.end(), person);
  // Moves the hovered person to the end of the list, and so to the top of the drawing, keeping the
  // others in order: with B hovered, A B C D becomes A C D B.
  std::rotate(it, it + 1, mPersons.end());
  return true;
}

void TGuessWho_2::CheckSolution() {
  bool wantedLeft = false;
  for (const auto& person : mPersons)
    if (person->GetName() == "theOne") wantedLeft = IsPersonActive(*person);
  if (PersonsLeft() != 1) return;
  if (wantedLeft) {
    StartDelayedTask("victory", kVictoryDelayMs, true);
    // The lock makes OnMouseUp and DoHint return early, which keeps a second victory task from
    // being started while this one waits.
    SetPuzzleUIlock(true);
    PlayOkSound(false);
    Log("TGuessWho_2: the wanted person found");
    return;
  }
  PlayErrorSound();
  ShowOops(true);
  Log("TGuessWho_2: the wrong person left");
}

void TGuessWho_2::DoHint() {
  if (IsUILocked() || IsVictory() || mOopsShown) return;
  // The list is in drawing order, so the rearmost active suspect goes first. Hovering reorders the
  // list and thereby changes who is next.
  auto suspect = std::find_if(mPersons.begin(), mPersons.end(), [](const auto& person) {
    return IsPersonActive(*person) && person->GetName() != "theOne";
  });
  if (suspect != mPersons.end()) {
    SetPersonActive(**suspect, false);
    RestartEffectAt(mHintEffect, (*suspect)->GetPosition());
    LogField();
  }
  CheckSolution();
}

void TGuessWho_2::Draw() {
  T2dDrawScope scope;
  for (const auto& person : mPersons) person->Draw();
  if (mHoverCopy) {
    SetBlend(kBlendAdditive);
    // OnMouseMove sets the copy up at full alpha; half is enough for the additive pass to lighten
    // the person without washing the picture out.
    mHoverCopy->mSpec.mAlpha = 0.5f;
    mHoverCopy->Draw(IdentitySpec(), -1);
    SetBlend(kBlendAlpha);
  }
  DrawEffect(mHintEffect);
}
