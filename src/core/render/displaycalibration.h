// The calibrations' file: what the start's drawing tests found on a renderer and driver, kept in
// "user:calibration.xml" so that a later start on the same ones takes it without drawing: the
// pixel-centre step (TDisplayHandler::TestRenderTargets, displaycalibration.cpp) and the vector
// drawer's span probe (TQvMiniVecDraw::TestRenderTarget, vecdraw.cpp).
#pragma once

#include "core/render/displaydevice.h"

inline constexpr int kCalibrationSteps = 10;

// The texel offset of a step: -0.5, -0.4, ... 0.4.
float CalibrationOffset(int step);
// The step kept for this renderer and driver, or -1 (no file, other ones, a damaged file).
int KeptCalibrationStep(const TAdapterIdentifier& id);
// Keeps the step for the renderer and driver; nothing for an adapter without a name.
void KeepCalibrationStep(const TAdapterIdentifier& id, int step);

// The vector drawer's answer: the winning probe combination and the batch capacity it won with.
struct TSpanCalibration {
  int probe = 0;
  int batchCapacity = 0;
};
// The answer kept for this renderer and driver; false without one, or when the probe kept is
// outside 0 .. maxProbe or the capacity outside 1 .. maxBatch.
bool KeptSpanCalibration(const TAdapterIdentifier& id, int maxProbe, int maxBatch, TSpanCalibration& out);
// Keeps the answer beside the step already kept for the same renderer and driver.
void KeepSpanCalibration(const TAdapterIdentifier& id, const TSpanCalibration& answer);
// The adapter of the display handler's device, empty when it has none.
TAdapterIdentifier CalibratedAdapter();
