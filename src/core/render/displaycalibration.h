// The pixel-centre calibration's file: the step found on a renderer and driver, kept in
// "user:calibration.xml" so that a later start on the same ones takes it without drawing.
// TDisplayHandler::TestRenderTargets finds the step (displaycalibration.cpp).
#pragma once

#include "core/render/displaydevice.h"

inline constexpr int kCalibrationSteps = 10;

// The texel offset of a step: -0.5, -0.4, ... 0.4.
float CalibrationOffset(int step);
// The step kept for this renderer and driver, or -1 (no file, other ones, a damaged file).
int KeptCalibrationStep(const TAdapterIdentifier& id);
// Keeps the step for the renderer and driver; nothing for an adapter without a name.
void KeepCalibrationStep(const TAdapterIdentifier& id, int step);
