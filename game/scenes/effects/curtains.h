// "curtains": a pair of stage curtains side by side at the container's "xpos"/"ypos" that open
// towards their outer edges to a tenth of their width and close again on a cosine curve. They
// run through a distracter stop.
#pragma once

#include "game/scenes/sceneeffect.h"

class TSprite;

class TSceneEffectCurtains : public TSceneEffect {
 public:
  TSceneEffectCurtains(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container);

  void Update() override;
  void PostDraw() override;
  bool CoversAt(const TVec2& point) override;
  // The curtains' horizontal scale at a step count: 1 closed, 0.1 open.
  float ScaleAt(uint32_t step) const;
  const std::shared_ptr<TSprite>& GetLeft() const { return mLeft; }
  const std::shared_ptr<TSprite>& GetRight() const { return mRight; }

 private:
  float mX = 0;
  float mY = 0;
  int mDuration = 200;
  std::shared_ptr<TSprite> mLeft;
  std::shared_ptr<TSprite> mRight;
  float mLeftWidth = 0;
  float mLeftRestX = 0;
  float mRightRestX = 0;
};
