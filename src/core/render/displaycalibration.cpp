// The pixel-centre calibration: the offset that puts texel centres on pixel centres, found once by
// drawing into a render target and kept in "user:calibration.xml" with the renderer and driver it
// was found on.
#include "core/render/displaycalibration.h"

#include "core/platform/file.h"
#include "core/platform/xml.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"

namespace {

constexpr const char* kCalibrationFile = "user:calibration.xml";

TString Text(const std::string& text) { return TString(text.c_str(), static_cast<int>(text.size())); }

}  // namespace

float CalibrationOffset(int step) { return static_cast<float>(step * 0.1 - 0.5); }

int KeptCalibrationStep(const TAdapterIdentifier& id) {
  if (id.description.empty()) return -1;
  TXmlNode document;
  if (!document.Load(kCalibrationFile)) return -1;
  const TXmlNode* node = document.FindChild("Calibration");
  if (!node || node->GetAttribute("Renderer") != Text(id.description) || node->GetAttribute("Driver") != Text(id.driver))
    return -1;
  TString text = node->GetAttribute("Step");
  if (text.Length() != 1 || text.CharAt(0) < '0' || text.CharAt(0) > '9') return -1;
  return text.CharAt(0) - '0';
}

void KeepCalibrationStep(const TAdapterIdentifier& id, int step) {
  if (id.description.empty()) return;
  TXmlNode node("Calibration");
  node.SetAttribute("Renderer", Text(id.description));
  node.SetAttribute("Driver", Text(id.driver));
  node.SetAttribute("Step", step);
  TString text = node.Write();
  SaveWholeFile(kCalibrationFile, text.CStr(), static_cast<size_t>(text.Length()));
}

void TDisplayHandler::TestRenderTargets() {
  if (mData.calibrated) return;
  mData.calibrated = true;
  // A start on the same renderer and driver takes the last start's answer.
  TAdapterIdentifier adapter;
  if (mData.device) adapter = mData.device->GetAdapterIdentifier();
  if (int step = KeptCalibrationStep(adapter); step >= 0) {
    mData.texelOffset = CalibrationOffset(step);
    mData.projectionDirty = true;
    return;
  }
  TRenderer* renderer = TRenderer::Instance();
  auto clearScreen = [&] {
    renderer->PushClipRect(mData.screen);
    renderer->FillRect(mData.screen, TColor(0, 0, 0, 1), nullptr);
    renderer->PopClipRect();
  };
  std::shared_ptr<TTexture> small = TTexture::Create(16, 16, false);
  if (!small || !small->GetSurface()) return;
  renderer->FillRect(TRect(0, 0, 16, 16), TColor(1, 1, 1, 1), small);
  uint32_t* pixels = nullptr;
  int pitch = 0;
  if (!small->Lock(pixels, pitch)) return clearScreen();
  pixels[0] &= 0xFF000000u;
  pixels[15 * pitch + 15] &= 0xFF000000u;
  small->Unlock();
  std::shared_ptr<TTexture> big = TTexture::Create(1024, 512, true);
  if (!big || !big->GetSurface()) return clearScreen();
  renderer->FillRect(TRect(0, 0, 512, 512), TColor(1, 0, 0, 1), big);
  if (!renderer->BeginRenderTarget(big, 0)) {
    mData.calibrated = false;
    return;
  }
  renderer->Begin2d();
  renderer->SetTextureFilter(0);
  for (int i = 0; i < kCalibrationSteps; ++i) {
    mData.texelOffset = CalibrationOffset(i);
    mData.projectionDirty = true;
    TDrawSpec spec(TVec2(static_cast<float>(16 * i), 0), 1, 1, TDrawSpec::kUsePivot);
    spec.mPivot = TVec2(0, 0);
    small->Draw(spec);
  }
  renderer->SetTextureFilter(1);
  renderer->End2d();
  renderer->EndRenderTarget();
  mData.texelOffset = CalibrationOffset(0);
  if (big->Lock(pixels, pitch)) {
    int found = 0;
    for (int i = 0; i < kCalibrationSteps; ++i) {
      if ((pixels[16 * i] & 0xFFFFFF) == 0 && (pixels[15 * pitch + 16 * i + 15] & 0xFFFFFF) == 0) {
        found = i;
        break;
      }
    }
    big->Unlock();
    mData.texelOffset = CalibrationOffset(found);
    KeepCalibrationStep(adapter, found);
  }
  mData.projectionDirty = true;
  clearScreen();
}
