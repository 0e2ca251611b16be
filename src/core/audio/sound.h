// Sounds: named sound assets, their playing instances, and the callbacks told when an instance ends.
#pragma once

#include <memory>
#include <set>

#include "core/audio/datasource.h"
#include "core/audio/soundstream.h"
#include "core/render/asset.h"
#include "core/platform/tstring.h"

class TSound;
class TSoundCallBack;

// One playback of a sound on its own stream; the sound's data keeps it alive while it plays.
class TSoundInstance : public std::enable_shared_from_this<TSoundInstance> {
 public:
  TSoundInstance() = default;
  virtual ~TSoundInstance() = default;
  TSoundInstance(const TSoundInstance&) = delete;
  TSoundInstance& operator=(const TSoundInstance&) = delete;

  // Attaches a callback (or null) and optionally chains the next sound, through the owner sound
  // while it lives.
  void SetCallBack(TSoundCallBack* callback, const std::shared_ptr<TSound>& next);

  // Null once the stream is gone.
  TSoundStream* mStream = nullptr;
  std::weak_ptr<TSound> mOwner;
  std::weak_ptr<TSound> mNext;
  TSoundCallBack* mCallBack = nullptr;
};

// Told on the main thread when an instance it is attached to has finished.
class TSoundCallBack {
 public:
  TSoundCallBack();
  // Detaches itself from every live instance: it is never called afterwards.
  virtual ~TSoundCallBack();
  TSoundCallBack(const TSoundCallBack&) = delete;
  TSoundCallBack& operator=(const TSoundCallBack&) = delete;

  // next: the sound chained after the instance, empty when none.
  virtual void OnSoundFinished(const std::shared_ptr<TSoundInstance>& instance,
                               const std::shared_ptr<TSound>& next) = 0;

  void AddInstance(const std::shared_ptr<TSoundInstance>& instance);
  void RemoveInstance(const std::shared_ptr<TSoundInstance>& instance);

 private:
  std::set<std::weak_ptr<TSoundInstance>, std::owner_less<std::weak_ptr<TSoundInstance>>>* mInstances;
};

// What a sound plays: its source, group, name and the instances playing it.
class TSoundData : public TStreamNotify {
 public:
  // With the sound mutex held, on the main thread.
  void OnStreamFinished(TSoundStream* stream) override;

  std::set<std::shared_ptr<TSoundInstance>> mPlaying;
  std::shared_ptr<TSoundDataSource> mSource;
  int mGroup = 0;
  TString mFileName;
  TSound* mOwner = nullptr;
};

class TSound : public TAsset {
 public:
  TSound();
  ~TSound() override;

  static TClassId ClassId();
  TString GetClassName() const override;
  bool IsKindOf(TClassId id) const override;
  static std::shared_ptr<TSound> Cast(const std::shared_ptr<TAsset>& asset) { return AssetCast<TSound>(asset); }

  // A name may carry "?group=N". Empty on failure (logged).
  static std::shared_ptr<TSound> Get(const TString& name, bool inMemory, int group);

  // Empty when nothing can play.
  std::shared_ptr<TSoundInstance> Play(bool loop);
  // True when the sound had a playing instance.
  bool Stop();
  // False for an empty reference.
  bool StopInstance(const std::shared_ptr<TSoundInstance>& instance);
  void SetInstanceCallBack(const std::shared_ptr<TSoundInstance>& instance, TSoundCallBack* callback,
                           const std::shared_ptr<TSound>& next);

  const std::shared_ptr<TSoundData>& GetData() const { return mData; }

 private:
  std::shared_ptr<TSoundData> mData;
};
