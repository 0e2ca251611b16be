/*
 * Finds, loads and holds assets by name. AddAsset turns backslashes into slashes, splits off
 * options after a '?', looks for the file and chooses a loader by its extension. An asset still
 * live in the manager is reused before anything is loaded, and the result is registered under the
 * same key. The getters go through Lookup, which calls AddAsset for a missing name when auto-load
 * is on.
 */
#include "core/render/sprites/assetmap.h"

#include "core/audio/sound.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/render/animatedtexture.h"
#include "core/render/model.h"
#include "core/render/texture.h"
#include "core/script/scriptcode.h"

namespace {

// Tried in this order: with both "title.xml" and "title.png" present, the name "title" gives the
// xml.
const char* const kExtensions[] = {".xml", ".anm", ".jpg", ".jp2", ".png",
                                   ".spx", ".ogg", ".mesh", ".lua"};

TString Slashed(const TString& name) {
  TString n = name;
  n.Replace("\\", "/", TString::kAll);
  return n;
}

// The live asset under the key when it is of kind T.
template <class T>
std::shared_ptr<T> FindLive(const TString& key) {
  TAssetManager* manager = TAssetManager::Instance();
  return manager ? manager->FindAs<T>(key) : nullptr;
}

}  // namespace

TAssetMap::~TAssetMap() = default;

void TAssetMap::Clear() { mAssets.clear(); }

// Reads digits up to the first other character: the name "a" with options "?group=12&x" gives
// "a;0;12".
TString TAssetMap::MakeSoundKey(const TString& name, const TString& options) {
  int group = 0;
  int at = options.Find("group=");
  if (at >= 0) {
    for (int i = at + 6; i < options.Length(); ++i) {
      char c = options.CharAt(i);
      if (c < '0' || c > '9') break;
      // The largest group let through gives at most 214748363 * 10 + 9 = 2147483639, below the int
      // maximum; digits after that are dropped.
      if (group > 214748363) break;  // stays within int
      group = group * 10 + (c - '0');
    }
  }
  return TString::Format("%s;%d;%d", name.CStr(), 0, group);
}

void TAssetMap::AddAsset(const TString& name, const std::shared_ptr<TAsset>& asset, bool silent) {
  TString n = Slashed(name);
  if (asset) {
    mAssets[n] = asset;
    return;
  }
  int question = n.FindChar('?');
  // "a/b?group=2" splits into "a/b" and "?group=2". The '?' stays with the options, so they can be
  // put straight behind the file name found.
  TString base = question >= 0 ? n.Substr(0, question) : n;
  TString options = question >= 0 ? n.Substr(question) : TString();

  TString file;
  if (FileExists(base)) {
    file = base;
  } else {
    for (const char* extension : kExtensions) {
      if (FileExists(base + extension)) {
        file = base + extension;
        break;
      }
    }
  }
  if (file.Length() == 0) {
    if (!silent)
      Log("TAssetMap::AddAsset: Failed to find asset %s with any standard extension "
          "(jpg/jp2/png/anm/xml/ogg/mesh)",
          n.CStr());
    return;
  }
  // The last extension decides the loader, and its case matters. A file found by its bare name
  // with some other ending, or none, matches no branch and ends at the loading error.
  int dot = file.FindChar('.', TString::kBackwards);
  TString kind = dot >= 0 ? file.Substr(dot + 1) : TString();
  TString load = file + options;

  TString key;
  std::shared_ptr<TAsset> found;
  if (kind == "jpg" || kind == "png" || kind == "jp2") {
    // The suffix keeps a texture and an animation of the same name apart in the manager.
    key = n + ":tex";
    found = FindLive<TTexture>(key);
    if (!found) found = TTexture::Get(load);
  } else if (kind == "xml" || kind == "anm") {
    key = n + "::";
    found = FindLive<TAnimatedTexture>(key);
    if (!found) found = TAnimatedTexture::Get(load, TString(), TString());
  } else if (kind == "ogg" || kind == "spx") {
    key = MakeSoundKey(n, options);
    found = FindLive<TSound>(key);
    if (!found) found = TSound::Get(load, true, -1);
  } else if (kind == "lua") {
    key = n;
    found = FindLive<TScriptCode>(key);
    if (!found) found = TScriptCode::Get(load, TString(), nullptr);
  } else if (kind == "mesh") {
    key = n;
    found = FindLive<TModel>(key);
    if (!found) found = TModel::Get(load);
  }
  if (!found) {
    if (!silent) Log("TAssetMap::AddAsset: Error loading %s", load.CStr());
    return;
  }
  if (TAssetManager* manager = TAssetManager::Instance()) manager->Register(key, found);
  mAssets[n] = found;
}

void TAssetMap::AddAssets(const char* const* names) {
  for (; names && *names; ++names) AddAsset(*names);
}

bool TAssetMap::HasAsset(const TString& name) {
  auto it = mAssets.find(Slashed(name));
  // The pointer is tested too, because Lookup's mAssets[n] leaves an empty entry behind for a name
  // it didn't find.
  return it != mAssets.end() && it->second;
}

template <class T>
std::shared_ptr<T> TAssetMap::Lookup(const TString& name, const char* missingFormat) {
  TString n = Slashed(name);
  if (std::shared_ptr<TAsset>& entry = mAssets[n]) return T::Cast(entry);
  if (mAutoLoad) {
    AddAsset(n);
    if (std::shared_ptr<TAsset>& again = mAssets[n]) return T::Cast(again);
  }
  Log(missingFormat, n.CStr(), mAutoLoad ? "true" : "false");
  return nullptr;
}

std::shared_ptr<TTexture> TAssetMap::GetTexture(const TString& name) {
  return Lookup<TTexture>(name, "Texture asset not found: %s (auto load set to %s)");
}

std::shared_ptr<TSound> TAssetMap::GetSound(const TString& name) {
  return Lookup<TSound>(name, "Sound asset not found: %s");
}
