// The photo-shot puzzles: a camera follows the pointer over a painted scene while figures peek
// out from behind the foreground scenery (the mask); a click takes a photo of what lies under the
// viewfinder. Five good photos spread out in a row and win.
//
// TPhotoShotCore holds what every variant shares: the camera, the photo phase and its flash, the
// five photos and their slots, the capture into the viewfinder texture, the miss text, the spread,
// the restore after a lost display and the cheat keys. The variants supply the figures:
//   TPictureShot_1       the peeking bride (TBride) and a decoy (TPhotoPuzzleDistractor);
//   TPictureShot_2       ten photo sprites, five models and five fakes;
//   TPictureShot_3/4/5   a target element with five states to photograph and a decoy element;
//                        TPictureShot_5's target (two guests in a water fight) is shown on a card.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "core/render/rect.h"
#include "game/puzzles/families/photopieces.h"
#include "game/puzzles/puzzle.h"

class TFxSprite;
class TSprite;
class TTextLayout;
class TTexture;

// A figure that peeks out along numbered paths: the centre runs from a hiding place to a peak
// point and back; it is drawn only while a path runs.
class TPeekingFigure : public TGameElement {
 public:
  struct TPath {
    int32_t duration = 0;
    TVec2 from;
    TVec2 to;
  };

  TPeekingFigure(int kind, float x, float y, const TString& image) : TGameElement(kind, x, y, image) {}

  using TGameElement::Draw;
  void Draw(float x, float y, float alpha, float scale, float rotation, int flags) override;
  void Draw() override;
  void DrawIfActive();
  // False while idle; else one step of the current path.
  bool Update(int32_t ms);

  int32_t GetState() const { return mState; }
  uint32_t GetElapsed() const { return mElapsed; }

 protected:
  TPath PathOf(int32_t state) const;

  int32_t mState = 0;
  uint32_t mElapsed = 0;
  std::map<int32_t, TPath> mPaths;
};

class TBride : public TPeekingFigure {
 public:
  static std::shared_ptr<TBride> Create(int kind, float x, float y, const TString& image);
  TBride(int kind, float x, float y, const TString& image);

  void Load() override;
  void SetState(int32_t state);
  // Inside the peek's hit window: above its minimum, up to its maximum.
  bool InShotWindow() const;
  // In the window and on her picture.
  bool CanBeShot(const TPoint& p);
  TPhotoStateInfo GetStateInfo(int32_t state) const;

 private:
  std::map<int32_t, TPhotoStateInfo> mStates;
};

class TPhotoPuzzleDistractor : public TPeekingFigure {
 public:
  static std::shared_ptr<TPhotoPuzzleDistractor> Create(int kind, float x, float y, const TString& image);
  TPhotoPuzzleDistractor(int kind, float x, float y, const TString& image);

  void Load() override;
  // A new path shows one of the two pictures, chosen at random.
  void SetState(int32_t state);

 private:
  std::map<int32_t, std::shared_ptr<TTexture>> mImages;
};

class TPhotoShotCore : public TPuzzle {
 public:
  static constexpr uint32_t kPhaseMs = 3000;
  static constexpr uint32_t kFlashMs = 250;
  static constexpr uint32_t kSpreadStepMs = 300;
  static constexpr int kVictoryDelayMs = 3000;
  static constexpr int kViewfinderW = 174;
  static constexpr int kViewfinderH = 181;
  static constexpr int kPictureX = 42;
  static constexpr int kPictureY = 30;

  TPhotoShotCore();
  ~TPhotoShotCore() override;

  void Draw() override;
  bool OnMouseDown(const TPoint& p) override;
  bool OnMouseUp(const TPoint& p) override;
  bool OnMouseMove(const TPoint& p) override;
  bool OnKeyDown(uint8_t key, int flags) override;
  bool UpdatePuzzle(int elapsed) override;
  void OnRestoreAssets() override;

  // Resting place of photo k: the left column.
  virtual TVec2 GetPhotoSlotPosition(int k) const;
  // The row a photo moves to when the photos spread: (109, 377) stepping by (203, +-10).
  static TVec2 RowPoint(int k);

  void RemoveElementOfKind(int kind);
  void CaptureViewfinder();
  void RenderViewfinderScene();
  void SpreadPhotos(uint32_t ms);
  // The slot the next photo goes to: 4 down to 0, past the good photos.
  int NextPhotoSlot() const;

  // For tests and the debug view.
  bool IsPhotoPhase() const { return mPhotoPhase; }
  bool IsVictorySequence() const { return mVictorySequence; }
  int32_t GetForcedState() const { return mForcedState; }
  const std::shared_ptr<TGameElement>& GetCamera() const { return mCamera; }
  const std::map<int32_t, std::shared_ptr<TPhoto>>& GetPhotos() const { return mPhotos; }
  const std::list<std::shared_ptr<TGameElement>>& GetElements() const { return mElements; }
  const std::shared_ptr<TTexture>& GetViewfinderTexture() const { return mViewfinderTexture; }
  const std::shared_ptr<TFxSprite>& GetHintEffect() const { return mHintEffect; }
  uint32_t GetTargetDelay() const { return mTargetDelay; }
  uint32_t GetTargetIdle() const { return mTargetIdle; }

 protected:
  // The figures' own step of the tick, before the photo phase's.
  virtual void UpdateFigures(int ms) = 0;
  // Whether a photo taken at p is good; a good shot also marks what it caught.
  virtual bool ShootAt(const TPoint& p) = 0;
  // Camera, target and decoy shown or hidden when a photo phase ends.
  virtual void SetFiguresVisible(bool visible) = 0;
  // Drawn between the elements and the mask, on screen and in the viewfinder (offset o).
  virtual void DrawFigures() {}
  // Drawn over the mask and under the photos and the camera, on screen only.
  virtual void DrawOverScene() {}
  virtual void RenderFigures(const TVec2& o) { (void)o; }
  virtual void BeforeShot() {}
  virtual uint32_t NextTargetDelay() = 0;

  // A figure a photo may catch: its name (the state's number last), whether a photo on it counts
  // now, and its centre.
  struct TSubject {
    TString name;
    bool open = false;
    TVec2 at;
  };
  virtual void ListSubjects(std::vector<TSubject>& out) const = 0;

  // Camera, viewfinder texture, photos, background, mask, flash and hint effect, in that order.
  void SetupScene(const TString& background, const TString& mask, const TVec2& maskAt, const TString& hintScript);
  void ResetTimers();
  // True when the mask has a fully opaque pixel under p.
  bool MaskCovers(const TPoint& p) const;
  void InsertBeforeKind(const std::shared_ptr<TGameElement>& element, int kind);
  static void HideElement(const std::shared_ptr<TGameElement>& element, bool visible);

  std::list<std::shared_ptr<TGameElement>> mElements;
  std::shared_ptr<TSprite> mMask;
  TString mMaskImage;
  std::shared_ptr<TGameElement> mCamera;
  uint32_t mTargetIdle = 0;
  uint32_t mTargetDelay = 0;
  uint32_t mDecoyIdle = 0;
  uint32_t mDecoyDelay = 0;
  std::shared_ptr<TTexture> mViewfinderTexture;
  std::map<int32_t, std::shared_ptr<TPhoto>> mPhotos;
  std::shared_ptr<TGameElement> mBackground;
  bool mPhotoPhase = false;
  uint32_t mPhaseElapsed = 0;
  uint32_t mFlashElapsed = 0;
  std::shared_ptr<TTexture> mFlashTexture;
  bool mVictorySequence = false;
  uint32_t mSpreadElapsed = 0;
  int32_t mForcedState = -1;
  std::shared_ptr<TFxSprite> mHintEffect;
  std::shared_ptr<TSound> mShootOkSound;
  std::shared_ptr<TSound> mShootMissSound;

 private:
  void TakePhoto(const TPoint& p);
  void EndPhotoPhase();
  // Test runs (setting "puzzlelog"): numbered lines of what an automated player needs at once,
  // each subject entering and leaving its shot window, each photo's verdict, the camera back.
  void LogPlay(const TString& text);
  void LogShotWindows();

  uint32_t mPlayMs = 0;
  std::vector<TString> mOpenSubjects;
};

class TPictureShot_1 : public TPhotoShotCore {
 public:
  LF_WINDOW_CLASS(TPictureShot_1, TPhotoShotCore)

  void InitPuzzle(TWindowStyle& style) override;
  void SetupPuzzle() override;
  void DoHint() override;

  void StartBride();
  void StartDistractor();
  const std::shared_ptr<TBride>& GetBride() const { return mBride; }
  const std::shared_ptr<TPhotoPuzzleDistractor>& GetDistractor() const { return mDistractor; }

 protected:
  void UpdateFigures(int ms) override;
  bool ShootAt(const TPoint& p) override;
  void SetFiguresVisible(bool visible) override;
  void BeforeShot() override { DoFirstUsefulClick(); }
  uint32_t NextTargetDelay() override;
  void ListSubjects(std::vector<TSubject>& out) const override;

 private:
  std::shared_ptr<TBride> mBride;
  std::shared_ptr<TPhotoPuzzleDistractor> mDistractor;
};

class TPictureShot_2 : public TPhotoShotCore {
 public:
  LF_WINDOW_CLASS(TPictureShot_2, TPhotoShotCore)

  TPictureShot_2();

  void InitPuzzle(TWindowStyle& style) override;
  void SetupPuzzle() override;
  void DoHint() override;

  void AddPhotoSprite(const TString& name, const TString& image, const TVec2& home, const TVec2& peak, int32_t pathMs,
                      int32_t restMs, bool fake, const char* const* tags, int tagCount, float hitMin, float hitMax);
  void LaunchNextSprite();
  std::shared_ptr<TPhotoSprite> FindSpriteByName(const TString& name) const;
  void StartTargetElement();
  void StartDecoyElement();
  // A target state not yet photographed, 1 to 5; -1 while none may start or none is left.
  int32_t PickTargetState();

  const std::list<std::shared_ptr<TPhotoSprite>>& GetSprites() const { return mSprites; }
  const std::list<std::shared_ptr<TPhotoSprite>>& GetModels() const { return mModels; }
  const std::shared_ptr<TPhotoElement>& GetTargetElement() const { return mTargetElement; }
  const std::shared_ptr<TPhotoElement>& GetDecoyElement() const { return mDecoyElement; }
  const std::vector<int32_t>& GetPhotographedStates() const { return mPhotographedStates; }
  // The card that shows whom the player is after: the target's own pictures in a corner of the
  // board, from the start to the win. Empty (no pictures) for the variants without it.
  const std::vector<std::shared_ptr<TTexture>>& GetWantedPictures() const { return mWanted; }
  const TRect& GetWantedCard() const { return mWantedCard; }
  // Where picture i of the card is drawn: its centre and its scale.
  TVec2 WantedPictureCentre(size_t i) const;
  float WantedPictureScale(size_t i) const;

 protected:
  void UpdateFigures(int ms) override;
  bool ShootAt(const TPoint& p) override;
  void SetFiguresVisible(bool visible) override;
  void DrawFigures() override;
  void RenderFigures(const TVec2& o) override;
  void DrawOverScene() override;
  uint32_t NextTargetDelay() override;
  void ListSubjects(std::vector<TSubject>& out) const override;

  // Shows the card of the target's pictures of these states (each picture once) in the rectangle.
  void ShowWanted(std::initializer_list<int32_t> states, const TRect& card);

  // One state of a target or decoy: the texture's top-left corners from and to, as centres.
  static void AddState(const std::shared_ptr<TPhotoElement>& element, int32_t state, const TString& image,
                       const TVec2& fromCorner, const TVec2& toCorner, float hitMin);
  // The set-up of the variants with a target element: the two elements' states and the scene.
  struct TStateRow {
    const char* target;
    TVec2 targetFrom, targetTo;
    const char* decoy;
    TVec2 decoyFrom, decoyTo;
  };
  void SetupTargetVariant(const char* folder, const char* targetImage, const char* decoyImage, const TStateRow* rows,
                          const TVec2& maskAt);

  std::shared_ptr<TPhotoElement> mTargetElement;
  std::vector<int32_t> mPhotographedStates;
  std::shared_ptr<TPhotoElement> mDecoyElement;
  std::list<std::shared_ptr<TPhotoSprite>> mSprites;
  std::list<std::shared_ptr<TPhotoSprite>> mModels;
  std::list<std::shared_ptr<TPhotoSprite>> mFakes;
  int32_t mLaunchElapsed = 0;
  int32_t mLaunchDelay = 0;

 private:
  static constexpr int kWantedCaptionH = 28;
  static constexpr int kWantedMargin = 8;

  bool TryStart(const std::shared_ptr<TPhotoSprite>& sprite) const;

  std::vector<std::shared_ptr<TTexture>> mWanted;
  TRect mWantedCard;
  std::shared_ptr<TTextLayout> mWantedCaption;
};

class TPictureShot_3 : public TPictureShot_2 {
 public:
  LF_WINDOW_CLASS(TPictureShot_3, TPictureShot_2)
  void SetupPuzzle() override;
  TVec2 GetPhotoSlotPosition(int k) const override;
};

class TPictureShot_4 : public TPictureShot_2 {
 public:
  LF_WINDOW_CLASS(TPictureShot_4, TPictureShot_2)
  void SetupPuzzle() override;
  TVec2 GetPhotoSlotPosition(int k) const override;
};

class TPictureShot_5 : public TPictureShot_2 {
 public:
  // The card of the fighters: the board's top right corner.
  static constexpr int kWantedLeft = 812;
  static constexpr int kWantedTop = 8;
  static constexpr int kWantedW = 204;
  static constexpr int kWantedH = 132;

  LF_WINDOW_CLASS(TPictureShot_5, TPictureShot_2)
  void SetupPuzzle() override;
  TVec2 GetPhotoSlotPosition(int k) const override;
};
