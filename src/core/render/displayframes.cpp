// Frames, device loss and restore: the broken mark, the restore path after a loss (also the
// simulated one of the "simulatedeviceloss" setting), and a frame's begin and end.
#include "core/render/dxdisplayhandler.h"

#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/render/asset.h"
#include "core/render/directx.h"
#include "core/render/displayenv.h"
#include "core/render/displayhandlerparts.h"

// Runs a frame between BeginDraw and EndDraw and brings the display back after a device loss. The
// broken flag ties the parts together: while it is set BeginDraw refuses to draw, and Restore or
// SetDisplay has to clear it. Restore brings back the surfaces of the existing device and then the
// assets, but goes through a full SetDisplay when the device is gone, the mode is wrong or too few
// frames have worked. EndDraw does its work only when a BeginDraw has set inScene.
void TDisplayHandler::SetBroken(bool broken) {
  mData.broken = broken;
  mData.brokenKnown = true;
}

void TDisplayHandler::MarkBroken() {
  mData.brokenTime = GetDisplayEnvironment()->GetTimer();
  SetBroken(true);
}

// Leaves an existing mark alone for 250 timer units: with now at 1000, a brokenTime of 800 returns
// early and one of 700 marks again.
void TDisplayHandler::MarkBrokenThrottled() {
  uint32_t now = GetDisplayEnvironment()->GetTimer();
  if (mData.brokenTime >= now - 250u) return;
  SetBroken(true);
  mData.brokenTime = now;
}

// Not a pure query: a missing device, display or front buffer marks the display broken, so later
// calls fail at the first test until the flag is cleared.
bool TDisplayHandler::IsReady() {
  if (mData.broken) return false;
  if (mData.device && mData.device->HasDisplay() && mData.device->GetFrontBuffer()) return true;
  MarkBroken();
  return false;
}

void TDisplayHandler::WaitForFlip() {
  TDisplayDevice* device = mData.context->GetDevice();
  while (device->GetFlipStatus() == DDERR_WASSTILLDRAWING) GetDisplayEnvironment()->Sleep(1);
}

void TDisplayHandler::RestoreAssets() {
  if (!IsReady()) {
    Log("RestoreAssets: DX broken");
    return;
  }
  TDisplayEnvironment* env = GetDisplayEnvironment();
  if (TAssetManager* assets = TAssetManager::Instance()) assets->RestoreAll();
  env->RunRestoreTasks();
  env->InvalidateWindows();
}

void TDisplayHandler::OnOutOfVideoMemory() {
  // lowMemoryVideo doubles as a latch: once the mode is on, further reports return here and the
  // setting is not saved again.
  if (mData.lowMemoryVideo || !mData.device || !mData.device->GetFrontBuffer()) return;
  Log("OutOfVideoMemory triggered!");
  mData.lowMemoryVideo = true;
  MarkBroken();
  // Sends the next Restore to SetDisplay although the device still exists; SetDisplay shows its
  // box and clears the flag.
  mData.reconfigureLowMemory = true;
  SaveLowMemoryVideoSetting();
}

void TPlatformData::Restore() {
  TDisplayEnvironment* env = GetDisplayEnvironment();
  // A nested call must leave before the guard below is built, or the guard's destructor would
  // clear inRestore while the outer restore is still running.
  if (inRestore) {
    handler->MarkBroken();
    env->Sleep(50);
    return;
  }
  inRestore = true;
  struct TLeave {
    bool& flag;
    ~TLeave() { flag = false; }
  } leave{inRestore};
  if (env->IsMinimized()) {
    env->Sleep(100);
    return;
  }
  // Comes after the minimized test, so a minimized window keeps its assets.
  if (TAssetManager* assets = TAssetManager::Instance()) assets->ReleaseAll();
  int width = screen.Width(), height = screen.Height();
  if (!device || reconfigureLowMemory) {
    Log("TPlatformData::Restore: mDirectDraw NULL. Calling SetDisplay()");
    handler->SetDisplay(width, height, fullScreen, true, true, false);
    return;
  }
  TDevResult r = device->TestCooperativeLevel();
  if (DevFailed(r)) {
    for (int attempt = 0;; ++attempt) {
      if (r == DDERR_WRONGMODE) {
        handler->SetDisplay(width, height, fullScreen, true, false, false);
        return;
      }
      if (!env->IsActive()) return;
      env->Sleep(100);
      if (r == DDERR_NOEXCLUSIVEMODE) return;
      // The device owns its window: asking for exclusive mode again always succeeds.
      if (r == DDERR_EXCLUSIVEMODEALREADYSET) r = DEV_OK;
      if (attempt > 3) return;
      if (DevFailed(r)) continue;
      if (r != DEV_OK) DX_ERROR(r);
      Log("Restore: Test Cooperative level failed. Calling SetDisplay");
      handler->SetDisplay(width, height, fullScreen, true, false, false);
      return;
    }
  }
  // BeginDraw counts the frames it starts. With a count of 2 the device is made anew; with 3 its
  // surfaces are restored, and the count restarts from 0.
  if (workingCount < 3) {
    if (!env->IsActive()) {
      handler->MarkBroken();
      return;
    }
    Log("TPlatformData::Restore: Working count too small (%d). Calling SetDisplay()", static_cast<int>(workingCount));
    handler->SetDisplay(width, height, fullScreen, true, false, false);
    return;
  }
  workingCount = 0;
  // Must precede RestoreAssets, which asks IsReady and would give up while the flag is set.
  handler->SetBroken(false);
  r = device->RestoreAllSurfaces();
  if (DevSucceeded(r)) {
    handler->RestoreAssets();
    env->RestoreCursors();
    env->InvalidateWindows();
    return;
  }
  if (r == DDERR_WRONGMODE) {
    Log("Restore: RestoreAllSurfaces resulted in DDERR_WRONGMODE. Calling SetDisplay.");
  } else {
    Log("RestoreAllSurfaces failed!\n");
    DX_ERROR(r);
  }
  handler->SetDisplay(width, height, fullScreen, true, false, false);
}

bool TDisplayHandler::BeginDraw(bool keepPrevious) {
  TDisplayDevice* device = mData.device;
  if (!device || mData.broken) return false;
  if (GetGlobalBool("simulatedeviceloss")) {
    // Reset before the loss is simulated, so one setting causes one loss and not one in every
    // frame.
    SetConfig("simulatedeviceloss", "0");
    Log("Simulating a device loss");
    device->SimulateDeviceLoss();
  }
  TSurfaceHandle front = device->GetFrontBuffer(), back = device->GetBackBuffer();
  if (device->IsSurfaceLost(front) == DDERR_SURFACELOST) {
    if (GetDisplayEnvironment()->IsForeground()) MarkBroken();
    return false;
  }
  if (device->IsSurfaceLost(back) == DDERR_SURFACELOST) return false;
  TDevResult r = device->GetFlipStatus();
  // A pending flip drops this frame at once, where WaitForFlip would sleep until it is done.
  if (r == DDERR_WASSTILLDRAWING) return false;
  if (DevFailed(r)) DX_ERROR(r);
  if (keepPrevious && DevFailed(mData.context->GetDevice() == device ? mData.context->CopyFrontToBack()
                                                                     : device->Blt(back, nullptr, front, nullptr))) {
    MarkBroken();
    return false;
  }
  r = device->BeginScene();
  if (r == DDERR_SURFACELOST) {
    Log("TRenderer::BeginDraw: DDERR_SURFACELOST on BeginScene");
    if (mData.inRestore) {
      MarkBroken();
      return false;
    }
    mData.Restore();
    if (mData.broken || !mData.device) {
      mData.inScene = false;
      return false;
    }
    // Restore may have gone through SetDisplay, which releases the old device and stores a new
    // one, so the local pointer must be read again.
    device = mData.device;
    r = device->BeginScene();
    if (DevFailed(r)) {
      DX_ERROR(r);
      MarkBroken();
      mData.inScene = false;
      return false;
    }
  } else if (DevFailed(r)) {
    DX_ERROR(r);
    mData.inScene = false;
    return false;
  }
  ++mData.workingCount;
  // The depth buffer is cleared when the frame first draws in 3D: 2D frames never read it.
  mData.depthClearPending = true;
  DX_CHECK(ApplyViewportRect(Intersect(mData.viewport, mData.clip), device, mData.screen));
  mData.inScene = true;
  return true;
}

void TDisplayHandler::EndDraw(bool present) {
  TDisplayDevice* device = mData.device;
  if (!mData.inScene || !device) return;
  // Cleared ahead of the exits below, so a second EndDraw for the same frame does nothing.
  mData.inScene = false;
  TDevResult r = device->EndScene();
  if (r == D3DERR_SCENE_END_FAILED) {
    MarkBroken();
    return;
  }
  if (DevFailed(r)) DX_ERROR(r);
  // The result of presenting replaces r, so the tests below handle a loss in EndScene and one in
  // presenting alike. While a movie holds the lock the scene ends without being shown.
  if (present && DevSucceeded(r) && !GetDisplayEnvironment()->IsMovieLocked())
    r = mData.context->GetDevice() == device ? mData.context->PresentWithCursor() : device->Present();
  if (r == DDERR_SURFACELOST) {
    Log("TPlatform::EndDraw: DDERR_SURFACELOST on UpdateFrame or EndScene");
    mData.Restore();
  } else if (DevFailed(r)) {
    DX_ERROR(r);
    Log("TPlatform::EndDraw: Unexpected error (see above) on UpdateFrame or EndScene");
    mData.Restore();
  }
}
