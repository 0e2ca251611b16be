// The calibrations' file, and the pixel-centre calibration: the offset that puts texel centres on
// pixel centres, found once by drawing into a render target and kept in "user:calibration.xml"
// with the renderer and driver it was found on.
#include "core/render/displaycalibration.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <initializer_list>

#include "core/platform/file.h"
#include "core/platform/xml.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"

namespace {

constexpr const char* kCalibrationFile = "user:calibration.xml";

TString Text(const std::string& text) { return TString(text.c_str(), static_cast<int>(text.size())); }

// The file's record for this renderer and driver, or null (no file, other ones, damaged).
const TXmlNode* KeptRecord(const TAdapterIdentifier& id, TXmlNode& document) {
  // The record returned lies inside the caller's document, which must therefore live as long as
  // the record is used. An adapter without a description is turned away before the file is read.
  if (id.description.empty() || !document.Load(kCalibrationFile)) return nullptr;
  const TXmlNode* node = document.FindChild("Calibration");
  // Both names must match exactly, so a driver whose name string changes makes the old record
  // useless and the tests are drawn again.
  if (!node || node->GetAttribute("Renderer") != Text(id.description) || node->GetAttribute("Driver") != Text(id.driver))
    return nullptr;
  return node;
}

// A whole decimal number from min to max, or false.
bool ReadNumber(const TString& text, int min, int max, int& out) {
  const char* first = text.CStr();
  const char* last = first + text.Length();
  int value = 0;
  auto [end, error] = std::from_chars(first, last, value);
  // The whole text has to be the number: an empty text, " 5" and "5x" all fail, and "-1" parses
  // but falls below a minimum of 0. On failure out keeps its value.
  if (error != std::errc() || end != last || value < min || value > max) return false;
  out = value;
  return true;
}

struct TAnswer {
  // Must be one of the attribute names listed in KeepRecord; an answer under another name is not
  // written.
  const char* name;
  int value;
};

// Writes the record for the renderer and driver: the answers given replaced, the others kept from
// the record already there for the same ones.
void KeepRecord(const TAdapterIdentifier& id, std::initializer_list<TAnswer> answers) {
  if (id.description.empty()) return;
  TXmlNode document;
  const TXmlNode* kept = KeptRecord(id, document);
  // The record is built afresh and is the only one in the file, so saving for one renderer
  // replaces that of another. Saving step 5 over a record with SpanProbe 3 for the same adapter
  // keeps the 3.
  TXmlNode node("Calibration");
  node.SetAttribute("Renderer", Text(id.description));
  node.SetAttribute("Driver", Text(id.driver));
  for (const char* attribute : {"Step", "SpanProbe", "SpanBatch"}) {
    auto given = std::find_if(answers.begin(), answers.end(),
                              [&](const TAnswer& answer) { return std::strcmp(answer.name, attribute) == 0; });
    if (given != answers.end()) {
      node.SetAttribute(attribute, given->value);
    } else if (kept) {
      // Copied as text without a check, because the readers test the range each time.
      TString text = kept->GetAttribute(attribute);
      if (text.Length() > 0) node.SetAttribute(attribute, text);
    }
  }
  TString text = node.Write();
  SaveWholeFile(kCalibrationFile, text.CStr(), static_cast<size_t>(text.Length()));
}

}  // namespace

// Step 0 gives -0.5, step 5 gives 0 and step 9 gives 0.4.
float CalibrationOffset(int step) { return static_cast<float>(step * 0.1 - 0.5); }

int KeptCalibrationStep(const TAdapterIdentifier& id) {
  TXmlNode document;
  const TXmlNode* node = KeptRecord(id, document);
  int step = -1;
  // Step 0 is a valid answer, so -1 has to stand for none. A kept 10 is out of range and also
  // gives -1.
  if (!node || !ReadNumber(node->GetAttribute("Step"), 0, kCalibrationSteps - 1, step)) return -1;
  return step;
}

void KeepCalibrationStep(const TAdapterIdentifier& id, int step) { KeepRecord(id, {{"Step", step}}); }

bool KeptSpanCalibration(const TAdapterIdentifier& id, int maxProbe, int maxBatch, TSpanCalibration& out) {
  TXmlNode document;
  const TXmlNode* node = KeptRecord(id, document);
  // Read into a local first, so out changes only when both numbers are valid and never holds half
  // an answer.
  TSpanCalibration answer;
  if (!node || !ReadNumber(node->GetAttribute("SpanProbe"), 0, maxProbe, answer.probe) ||
      !ReadNumber(node->GetAttribute("SpanBatch"), 1, maxBatch, answer.batchCapacity))
    return false;
  out = answer;
  return true;
}

void KeepSpanCalibration(const TAdapterIdentifier& id, const TSpanCalibration& answer) {
  // Both values go in one call, because the capacity belongs to the probe it won with.
  KeepRecord(id, {{"SpanProbe", answer.probe}, {"SpanBatch", answer.batchCapacity}});
}

// Without a handler or device the identifier stays empty, and then the functions above neither
// find nor write a record.
TAdapterIdentifier CalibratedAdapter() {
  TAdapterIdentifier adapter;
  if (TDisplayHandler* handler = TDisplayHandler::Instance(); handler && handler->GetData().device)
    adapter = handler->GetData().device->GetAdapterIdentifier();
  return adapter;
}

// Draws a small white picture with two black corners once per step, each time with another texel
// offset, and takes the first offset that reproduces both corners.
void TDisplayHandler::TestRenderTargets() {
  if (mData.calibrated) return;
  // Set before the work, so the failures below are not tried again, except a render target that
  // can't be started, which clears the flag for a later call.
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
  // Only the colour is cleared and the alpha kept: 0xFFFFFFFF becomes 0xFF000000. The two pixels
  // are (0, 0) and (15, 15), opposite corners, so a shift in either direction shows. The pitch
  // counts pixels here, not bytes.
  pixels[0] &= 0xFF000000u;
  pixels[15 * pitch + 15] &= 0xFF000000u;
  small->Unlock();
  std::shared_ptr<TTexture> big = TTexture::Create(1024, 512, true);
  if (!big || !big->GetSurface()) return clearScreen();
  // Red keeps places the copies miss from passing as black in the test below, which ignores alpha.
  renderer->FillRect(TRect(0, 0, 512, 512), TColor(1, 0, 0, 1), big);
  if (!renderer->BeginRenderTarget(big, 0)) {
    mData.calibrated = false;
    return;
  }
  renderer->Begin2d();
  renderer->SetTextureFilter(0);
  for (int i = 0; i < kCalibrationSteps; ++i) {
    mData.texelOffset = CalibrationOffset(i);
    // Goes with every change of the offset, so that the next drawing uses the new value.
    mData.projectionDirty = true;
    TDrawSpec spec(TVec2(static_cast<float>(16 * i), 0), 1, 1, TDrawSpec::kUsePivot);
    spec.mPivot = TVec2(0, 0);
    small->Draw(spec);
  }
  renderer->SetTextureFilter(1);
  renderer->End2d();
  renderer->EndRenderTarget();
  // The fallback if the picture can't be locked: -0.5 is used and nothing is saved, so the next
  // start tests again.
  mData.texelOffset = CalibrationOffset(0);
  if (big->Lock(pixels, pitch)) {
    int found = 0;
    for (int i = 0; i < kCalibrationSteps; ++i) {
      // Copy i begins at column 16 * i. For step 5 the pixels are (80, 0) and (95, 15), and both
      // must be black. The lowest matching step wins; if none matches, found stays 0 and is kept
      // like any other answer.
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
