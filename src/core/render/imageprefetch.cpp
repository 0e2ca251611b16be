/*
 * Decodes PNG files on up to four worker threads so that the main thread can pick up finished
 * pixels. Start resolves names to files, opens them and fills a queue. Work takes items from the
 * front of that queue and marks them done or failed, and Take removes an item by path and hands
 * over its pixels. One mutex guards the shared state while workers run, and one condition variable
 * carries the signals in both directions. Start begins with a Stop, so a new list replaces the old
 * one.
 */
#include "core/render/imageprefetch.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/platform/file.h"
#include "core/render/asset.h"
#include "core/render/imagereaders.h"

namespace imageprefetch {
namespace {

constexpr size_t kMaxWaiting = 6;  // decoded pictures not yet taken
constexpr unsigned kMaxWorkers = 4;

// The state tells what an item still holds: an open file while kQueued, malloc'd pixels once
// kDone, nothing when kFailed. Stop releases by it.
enum class TState { kQueued, kDecoding, kDone, kFailed };

struct TItem {
  std::string key;
  TFile* file = nullptr;  // opened on the main thread, closed by whoever ends the item
  TState state = TState::kQueued;
  TPrefetchedImage image;
};

// Start and Take both look items up in this form, so slashes and letter case don't matter:
// "Backgrounds\Menu.PNG" becomes "backgrounds/menu.png".
std::string KeyOf(const TString& path) {
  std::string key = path.CStr();
  std::replace(key.begin(), key.end(), '\\', '/');
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

class TPrefetcher {
 public:
  ~TPrefetcher() { Stop(); }

  void Start(const std::vector<TString>& names) {
    Stop();
    for (const TString& name : names) {
      TString slashed = name;
      slashed.Replace("\\", "/", TString::kAll);
      // A picture already loaded isn't loaded again.
      if (TAssetManager* manager = TAssetManager::Instance(); manager && manager->Find(slashed + ":tex")) continue;
      // Options are cut for the file search only; the asset lookup above needs the full name.
      int q = slashed.FindChar('?');
      TString base = q >= 0 ? slashed.Substr(0, q) : slashed;
      // The file the asset map's extension search finds, when it is a PNG.
      TString path;
      if (FileExists(base)) {
        path = base;
      } else {
        // The first extension found wins: a name with both a .jpg and a .png resolves to the .jpg
        // and is left out below.
        for (const char* extension : {".xml", ".anm", ".jpg", ".jp2", ".png"}) {
          if (FileExists(base + extension)) {
            path = base + extension;
            break;
          }
        }
      }
      std::string key = KeyOf(path);
      // An empty path (no file found) fails the length test. A key already queued is skipped, so a
      // name listed twice opens its file once.
      if (key.size() < 4 || key.compare(key.size() - 4, 4, ".png") != 0 || mItems.count(key)) continue;
      TFile* file = FileOpen(path, kFileReadBinary);
      if (!file) continue;
      auto item = std::make_shared<TItem>();
      item->key = key;
      item->file = file;
      mItems[item->key] = item;
      mOrder.push_back(item);
    }
    if (mOrder.empty()) return;
    // hardware_concurrency may return 0; the floor of 2 leaves at least one worker after the main
    // thread's share. Eight cores and ten pictures give min(4, 7, 10) = 4 workers.
    unsigned hardware = std::max(2u, std::thread::hardware_concurrency());
    unsigned workers = std::min({kMaxWorkers, hardware - 1, static_cast<unsigned>(mOrder.size())});
    // Must precede the threads: Stop left it true, and workers seeing that would return at once.
    mStopping = false;
    for (unsigned i = 0; i < workers; ++i) mWorkers.emplace_back([this] { Work(); });
  }

  bool Take(const TString& path, TPrefetchedImage& out) {
    std::unique_lock<std::mutex> lock(mMutex);
    auto found = mItems.find(KeyOf(path));
    if (found == mItems.end()) return false;
    std::shared_ptr<TItem> item = found->second;
    mItems.erase(found);
    if (item->state == TState::kQueued) {
      // No worker has it: the caller is quicker decoding it now.
      mOrder.erase(std::find(mOrder.begin(), mOrder.end(), item));
      lock.unlock();
      FileClose(item->file);
      return false;
    }
    // Waiting releases the mutex, which the worker needs to store its result.
    mChanged.wait(lock, [&] { return item->state == TState::kDone || item->state == TState::kFailed; });
    if (item->state == TState::kDone) --mWaiting;
    // Wakes workers held back by a full count.
    mChanged.notify_all();
    if (item->state == TState::kFailed) return false;
    // The pointer is copied and the item is out of the map, so Stop won't free these pixels; the
    // caller must.
    out = item->image;
    return true;
  }

  // Workers finish the picture in hand before they join, so no item is still decoding when the
  // loop below releases what is left.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mStopping = true;
    }
    mChanged.notify_all();
    for (std::thread& worker : mWorkers) worker.join();
    mWorkers.clear();
    for (auto& [key, item] : mItems) {
      if (item->state == TState::kQueued) FileClose(item->file);
      if (item->state == TState::kDone) std::free(item->image.pixels);
    }
    mItems.clear();
    mOrder.clear();
    mWaiting = 0;
  }

  size_t Pending() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mItems.size();
  }

  void WaitForWorkers() {
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [&] {
      if (mWorkers.empty() || mStopping) return true;
      for (const auto& [key, item] : mItems)
        if (item->state == TState::kDecoding) return false;
      return mOrder.empty() || mWaiting >= kMaxWaiting;
    });
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
      mChanged.wait(lock, [&] { return mStopping || mOrder.empty() || mWaiting < kMaxWaiting; });
      if (mStopping || mOrder.empty()) return;
      std::shared_ptr<TItem> item = mOrder.front();
      mOrder.pop_front();
      item->state = TState::kDecoding;
      // Counted before decoding starts, so pictures in progress hold a slot too and the workers
      // together can't pass kMaxWaiting.
      ++mWaiting;
      lock.unlock();
      TPrefetchedImage image;
      char message[8];
      bool ok = DecodePngImage(item->file, image.pixels, image.width, image.height, image.side, image.hasAlpha,
                               message, sizeof message);
      FileClose(item->file);
      lock.lock();
      item->image = image;
      item->state = ok ? TState::kDone : TState::kFailed;
      // A failure gives its slot back here, since Take lowers the count only for finished
      // pictures.
      if (!ok) --mWaiting;
      mChanged.notify_all();
    }
  }

  std::mutex mMutex;
  std::condition_variable mChanged;
  std::map<std::string, std::shared_ptr<TItem>> mItems;  // queued, decoding or decoded, not taken
  std::deque<std::shared_ptr<TItem>> mOrder;              // not yet started, in list order
  std::vector<std::thread> mWorkers;
  size_t mWaiting = 0;  // being decoded or decoded and not taken
  bool mStopping = false;
};

TPrefetcher& Prefetcher() {
  static TPrefetcher prefetcher;
  return prefetcher;
}

}  // namespace

void Start(const std::vector<TString>& names) { Prefetcher().Start(names); }
bool Take(const TString& path, TPrefetchedImage& out) { return Prefetcher().Take(path, out); }
void Stop() { Prefetcher().Stop(); }
size_t Pending() { return Prefetcher().Pending(); }
void WaitForWorkers() { Prefetcher().WaitForWorkers(); }

}  // namespace imageprefetch
