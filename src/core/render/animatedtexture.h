// A frame animation: one sheet image (optionally with a mask image for its alpha), frames that
// are rectangles of it with pivots, transforms, alphas and anchors, and the Lua text that plays
// them. Read from an ".xml" or a binary ".anm" description; draws its current frame.
#pragma once

#include <memory>
#include <vector>

#include "core/render/texture.h"

class TXmlNode;

class TAnimatedTexture : public TTexture {
 public:
  struct TAnchor {
    TString name;
    int x = 0, y = 0;
  };
  struct TFrame {
    TString name;
    int x = 0, y = 0, w = 0, h = 0;
    int pivotX = 0, pivotY = 0;
    std::vector<TAnchor> anchors;
    // a, b, c, d, e, f of rows (a, b, 0), (c, d, 0), (e, f, 1); kNoTransform in a: none.
    float transform[6] = {kNoTransform, 0, 0, 0, 0, 0};
    float alpha = 1;
    bool HasTransform() const { return transform[0] != kNoTransform; }
    TMat3 Transform() const;
  };
  static constexpr float kNoTransform = -10000000.0f;

  static TClassId ClassId();
  static std::shared_ptr<TAnimatedTexture> Cast(const std::shared_ptr<TAsset>& asset) {
    return AssetCast<TAnimatedTexture>(asset);
  }
  // The animation of the name (file as given, or with ".xml" or ".anm"), its sheet and mask
  // replaced by the overrides when they are not empty; empty on failure.
  static std::shared_ptr<TAnimatedTexture> Get(const TString& name, const TString& image,
                                               const TString& mask);
  static TString MakeAnimatedTextureKey(const TString& name, const TString& image,
                                        const TString& mask);

  TString GetClassName() const override;
  bool IsKindOf(TClassId id) const override;
  ~TAnimatedTexture() override;
  void Draw(const TDrawSpec& drawSpec) override;
  void DrawAt(float x, float y, float alpha, float scale, float rotation, int flags) override;
  // The current frame's size; 0 without one.
  int GetWidth() const override;
  int GetHeight() const override;

  int GetFrameCount() const { return int(mFrames.size()); }
  // -1 hides; other numbers outside the frames are ignored.
  void SetCurrentFrame(int n);
  int GetCurrentFrame() const { return mCurrentFrame; }
  TRect GetFrameRect(int i) const;
  TVec2 GetFrameRegistration(int i) const;
  // Null outside the frames.
  const TFrame* GetFrame(int i) const;
  TString GetScript() const { return mScript; }
  TString GetDirectory() const { return mDirectory; }
  TString GetSequenceName() const { return mSequenceName; }
  TString GetSource() const { return mSource; }
  TString GetImageName() const { return mImageName; }
  TString GetMaskName() const { return mMaskName; }
  int GetMaxFrameWidth() const { return mMaxWidth; }
  int GetMaxFrameHeight() const { return mMaxHeight; }

  // Reads a description from memory; the readers behind Load, open for tests and fuzzing.
  bool ReadXml(const TXmlNode& document);
  bool ReadAnm(const uint8_t* bytes, size_t size);

 protected:
  explicit TAnimatedTexture(const TString& path);

  bool Load(const TString& image, const TString& mask);
  bool LoadXml(const TString& file);
  bool LoadAnm(const TString& file);
  bool LoadImage();
  void MakeDefaultScript();

  TString mSequenceName, mSource, mPath, mImageName, mMaskName, mDirectory, mScript;
  int mMaxWidth = 0, mMaxHeight = 0;
  int mCurrentFrame = 0;
  int mImagePivotX = 0, mImagePivotY = 0, mImageWidth = 0, mImageHeight = 0;
  std::vector<TFrame> mFrames;
};

// The path up to and including its last slash or backslash; empty when it has none.
TString PathDirectory(const TString& path);
