/*
 * Loads sounds by name, plays them as instances on streams, and reports to callbacks when they
 * end. A TSound owns a TSoundData, which is also given to each stream as its notification target
 * and so can outlive the sound. Play ties together the stream, the instance and the set of playing
 * instances; OnStreamFinished undoes this when the stream reports its end. SetInstanceCallBack
 * attaches a callback, a following sound, or both. The recursive sound mutex guards this state
 * against the service thread, and nested calls may take it again.
 */
#include "core/audio/sound.h"

#include <cstdlib>
#include <vector>

#include "core/audio/soundmanager.h"
#include "core/audio/soundmutex.h"
#include "core/platform/log.h"

void TSoundInstance::SetCallBack(TSoundCallBack* callback, const std::shared_ptr<TSound>& next) {
  // The service thread switches the instance to its next sound under this mutex.
  TSoundMutexLock lock;
  // The owner is held weakly: once the sound is gone, the call does nothing.
  if (std::shared_ptr<TSound> owner = mOwner.lock()) owner->SetInstanceCallBack(shared_from_this(), callback, next);
}

// Ordering by owner keeps an entry's place in the set stable even after its instance has expired.
TSoundCallBack::TSoundCallBack()
    : mInstances(new std::set<std::weak_ptr<TSoundInstance>, std::owner_less<std::weak_ptr<TSoundInstance>>>()) {}

TSoundCallBack::~TSoundCallBack() {
  std::vector<std::weak_ptr<TSoundInstance>> instances(mInstances->begin(), mInstances->end());
  for (const std::weak_ptr<TSoundInstance>& weak : instances) {
    if (std::shared_ptr<TSoundInstance> instance = weak.lock()) {
      instance->SetCallBack(nullptr, nullptr);
      // An instance whose sound is gone cannot be reached through it.
      if (instance->mCallBack == this) instance->mCallBack = nullptr;
    }
  }
  delete mInstances;
}

void TSoundCallBack::AddInstance(const std::shared_ptr<TSoundInstance>& instance) { mInstances->insert(instance); }

void TSoundCallBack::RemoveInstance(const std::shared_ptr<TSoundInstance>& instance) {
  mInstances->erase(instance);
}

// Ends one sound's part in a stream, either at its real end or at the switch to a chained sound.
// The pending target must be compared before it is cleared, or the two cases could not be told
// apart.
void TSoundData::OnStreamFinished(TSoundStream* stream) {
  // At a switch to a chained sound the stream plays on and its end is reported too.
  const bool atSwitch = stream->GetPendingTarget().get() == this;
  stream->ClearPendingTarget();
  // Holds the owning sound for the whole call, since the callback may drop the last other
  // reference to it.
  std::shared_ptr<TAsset> keep;
  if (mOwner) keep = mOwner->weak_from_this().lock();
  TSoundManager* manager = TSoundManager::Current();
  const bool shuttingDown = manager && manager->IsShuttingDown();
  std::shared_ptr<TSoundInstance> instance = stream->GetInstance();
  if (!instance) return;
  // The following sound is taken out before the callback runs, so one that the callback queues
  // with SetCallBack is not wiped afterwards.
  std::shared_ptr<TSound> next = instance->mNext.lock();
  instance->mNext.reset();
  if (TSoundCallBack* callback = instance->mCallBack) {
    // Kept attached until the end, so that its destructor still detaches it.
    if (!atSwitch) callback->RemoveInstance(instance);
    // No callback is made during shutdown, though the rest of the bookkeeping still runs.
    if (!shuttingDown) callback->OnSoundFinished(instance, next);
  }
  if (!next) mPlaying.erase(instance);
}

TSound::TSound() : mData(std::make_shared<TSoundData>()) { mData->mOwner = this; }

// The order matters: callbacks are cleared first so that stopping reports nothing, and the owner
// is cleared because a stream may still hold the data. Stop reads mData, so the reset comes last.
TSound::~TSound() {
  TSoundMutexLock lock;
  for (const std::shared_ptr<TSoundInstance>& instance : mData->mPlaying) instance->mCallBack = nullptr;
  mData->mOwner = nullptr;
  Stop();
  mData.reset();
}

TClassId TSound::ClassId() { return reinterpret_cast<TClassId>(&TSound::ClassId); }

TString TSound::GetClassName() const { return "TSound"; }

bool TSound::IsKindOf(TClassId id) const { return id == ClassId() || TAsset::IsKindOf(id); }

// Options after a question mark are cut from the file name, and a group given there overrides the
// argument. With inMemory true, "hit?group=3" gives the file "hit", group 3 and the key "hit;1;3".
// The same file in another group or mode is thus a separate sound, while a live one with an equal
// key is shared.
std::shared_ptr<TSound> TSound::Get(const TString& name, bool inMemory, int group) {
  if (name.Length() == 0) return nullptr;
  TString file = name;
  const int options = file.FindChar('?');
  if (options >= 0) {
    const int found = file.Find("group=", 0, options);
    if (found >= 0) group = static_cast<int>(std::atol(file.CStr() + found + 6));
    file = file.Substr(0, options);
  }
  const TString key = TString::Format("%s;%d;%d", file.CStr(), inMemory ? 1 : 0, group);
  TAssetManager* assets = TAssetManager::Instance();
  if (assets) {
    if (std::shared_ptr<TSound> live = assets->FindAs<TSound>(key)) return live;
  }
  auto sound = std::make_shared<TSound>();
  if (assets) assets->Register(key, sound);
  sound->mData->mFileName = file;
  sound->mData->mGroup = group;
  // A sound not wanted in memory is streamed, so the flag is inverted.
  sound->mData->mSource = TSoundDataSourceBuilder::Find(file, !inMemory);
  if (!sound->mData->mSource) {
    Log("TSound::Get: No valid sound file found: %s", file.CStr());
    return nullptr;
  }
  return sound;
}

std::shared_ptr<TSoundInstance> TSound::Play(bool loop) {
  if (!mData) {
    Log("Play of uninitialized sound");
    return nullptr;
  }
  TSoundManager* manager = TSoundManager::Current();
  if (!manager) {
    Log("No Sound Manager");
    return nullptr;
  }
  // Held throughout, so the service thread meets the stream only once it is complete.
  TSoundMutexLock lock;
  TSoundDataSource& source = *mData->mSource;
  auto* stream = new TSoundStream(manager, new TStreamSpooler(mData->mSource), loop, mData->mGroup, mData);
  auto instance = std::make_shared<TSoundInstance>();
  instance->mStream = stream;
  instance->mOwner = std::static_pointer_cast<TSound>(shared_from_this());
  mData->mPlaying.insert(instance);
  stream->CreateBuffer(source.GetRate(), source.GetChannels(), 16, 2.0f);
  // True only for a sound that plays once and is shorter than the buffer: 1 second in a 2 second
  // buffer qualifies, but not when looped.
  stream->Start(!loop && source.GetSeconds() < stream->GetBufferSeconds());
  stream->SetInstance(instance);
  return instance;
}

bool TSound::StopInstance(const std::shared_ptr<TSoundInstance>& instance) {
  if (!instance) return false;
  TSoundMutexLock lock;
  mData->mPlaying.erase(instance);
  if (TSoundStream* stream = instance->mStream) {
    // A stream that has already moved on to a chained sound has another target and is left
    // playing.
    if (stream->GetCurrentTarget().get() == static_cast<TStreamNotify*>(mData.get())) stream->Stop(false);
  }
  return true;
}

bool TSound::Stop() {
  // StopInstance erases from mPlaying, so the loop runs over a copy.
  std::vector<std::shared_ptr<TSoundInstance>> instances(mData->mPlaying.begin(), mData->mPlaying.end());
  bool any = false;
  // The call stands before the "or", so it is made for every instance; the other way round, the
  // first success would skip the rest.
  for (const std::shared_ptr<TSoundInstance>& instance : instances) any = StopInstance(instance) || any;
  return any;
}

// Has three cases: a next sound is queued on the stream, with or without a callback; a callback
// alone is attached and any queued follow-up forgotten; with neither, both are cleared.
void TSound::SetInstanceCallBack(const std::shared_ptr<TSoundInstance>& instance, TSoundCallBack* callback,
                                 const std::shared_ptr<TSound>& next) {
  TSoundMutexLock lock;
  if (next) {
    auto* spooler = new TStreamSpooler(next->mData->mSource);
    if (!instance->mStream || !instance->mStream->QueueNext(next->mData, spooler)) {
      // When the stream is gone or refuses the sound, the spooler is still ours to release, and
      // the instance keeps its earlier callback and next sound.
      spooler->Release();
      return;
    }
    instance->mNext = next;
    if (callback) callback->AddInstance(instance);
    instance->mCallBack = callback;
  } else if (callback) {
    callback->AddInstance(instance);
    instance->mOwner = std::static_pointer_cast<TSound>(shared_from_this());
    instance->mCallBack = callback;
    instance->mNext.reset();
  } else {
    instance->mCallBack = nullptr;
    instance->mNext.reset();
  }
}
