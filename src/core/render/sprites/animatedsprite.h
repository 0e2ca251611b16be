// A sprite that shows an animated texture and plays it with the animation's Lua script, in a
// Lua state of its own, on a coroutine paced by the sprite's clock.
#pragma once

#include <memory>

#include "core/render/sprite.h"
#include "core/script/lua/lfapi.h"

class TAnimatedTexture;
class TClock;
class TScript;
class TTaskList;

class TAnimatedSprite : public TSprite {
 public:
  static TClassId ClassId();
  static std::shared_ptr<TAnimatedSprite> Create(int layer);
  static std::shared_ptr<TAnimatedSprite> Cast(const std::shared_ptr<TSprite>& sprite) {
    return SpriteCast<TAnimatedSprite>(sprite);
  }

  TString GetClassName() const override;
  bool IsKindOf(TClassId id) const override;
  ~TAnimatedSprite() override;
  void Draw(const TDrawSpec& parent, int depth) override;
  void GetBounds(TRect& out, const TDrawSpec& parent, int depth) override;
  bool HitTest(int x, int y, const TDrawSpec& parent, int threshold, int depth) override;
  void SetTexture(const std::shared_ptr<TTexture>& texture) override;

  // Below -1 ignored; past the last frame kept here but not selected on the texture.
  void SetCurrentFrame(int n);
  int GetCurrentFrame() const { return mFrame; }
  // 1 without an animated texture.
  int GetFrameCount() const;
  std::shared_ptr<TAnimatedTexture> GetAnimatedTexture() const { return mAnimatedTexture; }
  // Null: platform time.
  void SetClock(TClock* clock);
  // Starts the named script function on a new coroutine; an empty name only prepares it.
  void Play(const TString& function);
  bool IsPlaying(int depth);
  void Pause(bool pause, int depth);
  void Die();

  // Script functions.
  int WaitLuaNextFrame(lua_State* state);
  bool Load(const TString& name, const TString& image, const TString& mask);
  TString GetScript();
  void SetAlpha(float alpha) { mSpec.mAlpha = alpha; }
  void SetLayerFromScript(int layer) { SetLayer(layer); }
  void RemoveSprite();

  TScript* GetRootScript() const { return mScript; }

  // The list the sprites' script tasks run in: the platform's, or the one set here (tests and
  // tools without a platform); null sets it back.
  static void SetTaskList(TTaskList* list);
  static TTaskList* GetTaskList();

 protected:
  explicit TAnimatedSprite(int layer);

 private:
  class TThread;

  void InitScript();
  void StartThread();
  void RetireThread();
  void RetireScripts();

  int mFrame = 0;
  std::shared_ptr<TAnimatedTexture> mAnimatedTexture;
  TClock* mClock = nullptr;
  TScript* mScript = nullptr;
  TScript* mThread = nullptr;
  TScript* mRetiredScript = nullptr;
  TScript* mRetiredThread = nullptr;
};

// a + (random modulo (b - a)) in unsigned 32-bit arithmetic; a when b equals a.
uint32_t AnimationRandom(uint32_t a, uint32_t b);
