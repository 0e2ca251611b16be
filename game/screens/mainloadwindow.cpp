/*
 * Loads a queue of asset names, one per animation tick, and draws a bar clipped to the share
 * already done. PostCreate fills the queue from two script tables and then fixes the total;
 * OnTaskAnimate takes names off the front and, on a tick after the queue has run dry, has the
 * script pop the screen. PostDraw only reads the progress those ticks leave behind.
 */
#include "game/screens/mainloadwindow.h"

#include <vector>

#include "core/render/imageprefetch.h"
#include "core/render/renderer.h"
#include "core/render/sprites/assetmap.h"
#include "core/render/texture.h"
#include "core/script/luawrapper.h"
#include "core/ui/windowmanager.h"
#include "core/ui/windowscript.h"
#include "game/core/settings.h"

namespace {

TAssetMap* SettingsAssets() {
  TSettings* settings = TSettings::Get();
  return settings ? settings->GetAssetMap() : nullptr;
}

void LoadIntoSettings(const TString& name) {
  if (TAssetMap* assets = SettingsAssets()) assets->AddAsset(name);
}

// Built on first use, so SetLoader works before a window exists. While it is empty, names go to
// the settings object's asset map.
TMainLoadWindow::TLoader& Loader() {
  static TMainLoadWindow::TLoader loader;
  return loader;
}

}  // namespace

// Covers a window that goes away while names are still queued.
TMainLoadWindow::~TMainLoadWindow() { imageprefetch::Stop(); }

void TMainLoadWindow::SetLoader(TLoader loader) { Loader() = std::move(loader); }

void TMainLoadWindow::Init(TWindowStyle&) {
  // Fixed screen positions: the style's name and layout keys are not read.
  mProgress = 0;
  mTotal = 0;
  StartAnimation(0, true, true, false);
  if (TAssetMap* assets = SettingsAssets()) mBar = assets->GetTexture("backgrounds/loadingbarover");
}

void TMainLoadWindow::Queue(TScript& script, const char* table) {
  std::unique_ptr<TLuaTable> names(script.GetGlobalTable(table));
  if (!names) return;
  TLuaObjectWrapper* key = nullptr;
  while (TLuaObjectWrapper* value = names->GetNext(key)) {
    // The value is pushed only to read its Lua type and popped at once, which keeps the stack
    // level for the next GetNext. Entries other than strings and numbers are skipped.
    value->Push();
    int type = lua_type(script.GetState(), -1);
    lua_pop(script.GetState(), 1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
      TString name = value->GetString();
      if (name.Length() > 0) mNames.push_back(name);
    }
    delete value;
  }
  delete key;
}

void TMainLoadWindow::PostCreate(TWindowStyle& style) {
  TWindow::PostCreate(style);
  TWindowManager* manager = GetWindowManager();
  if (TWindowScript* script = manager ? manager->GetScript() : nullptr) {
    Queue(*script, "Images");
    Queue(*script, "Sounds");
  }
  mTotal = static_cast<int>(mNames.size());
  // The pictures are decoded on worker threads ahead of their turn; each tick still loads one name.
  if (!Loader()) imageprefetch::Start(std::vector<TString>(mNames.begin(), mNames.end()));
}

bool TMainLoadWindow::OnTaskAnimate() {
  TWindowManager* manager = GetWindowManager();
  if (manager) manager->Invalidate();
  if (!mNames.empty()) {
    TString name = mNames.front();
    mNames.pop_front();
    if (Loader()) Loader()(name);
    else LoadIntoSettings(name);
    // With 4 names the first tick leaves 3, so progress is 1 - 3/4 = 0.25. The last name gives 1 -
    // 0/4, exactly 1, which the equality test below relies on.
    mProgress = 1.0f - static_cast<float>(mNames.size()) / static_cast<float>(mTotal);
    if (mNames.empty()) imageprefetch::Stop();
  } else if (!mClosed && (mProgress == 1.0f || mTotal == 0)) {
    // With nothing to load the screen closes on the first tick rather than staying open.
    mClosed = true;
    if (TWindowScript* script = manager ? manager->GetScript() : nullptr)
      script->DoLuaString("PopModal('mainLoadWindow')");
  }
  return true;
}

// A bar 800 wide and 20 high at progress 0.25 gives the rectangle (0, 671, 200, 691); fractions of
// a pixel are cut off.
TRect TMainLoadWindow::BarClip(int barWidth, int barHeight, float progress) {
  return TRect(0, kBarTop, static_cast<int>(static_cast<float>(barWidth) * progress), kBarTop + barHeight);
}

void TMainLoadWindow::PostDraw() {
  TRenderer* renderer = TRenderer::Instance();
  if (!renderer || !mBar) return;
  int w = mBar->GetWidth();
  int h = mBar->GetHeight();
  TRect clip = BarClip(w, h, mProgress);
  // Nothing of the bar shows yet; an empty clip rectangle is refused by the device.
  if (clip.IsEmpty()) return;
  bool entered = renderer->Begin2d();
  renderer->PushClipRect(clip);
  mBar->DrawAt(512.0f, static_cast<float>(kBarTop) + static_cast<float>(h) / 2.0f, 1.0f, 1.0f, 0.0f, 0);
  renderer->PopClipRect();
  if (entered) renderer->End2d();
}
