// The test seams of a run on a display that works in no mode: the boxes and exits go to the
// test's recorders, the window counts as in the foreground, and every display asked of the device
// fails (the windowed and full-screen tries and their fallbacks).
#pragma once

#include <memory>

#include "core/platform/testseams.h"
#include "core/render/gl/recording_device.h"

inline void FillNoDisplaySeams(TTestSeams& seams, void (*box)(const char* title, const char* text),
                               void (*exit)(int code)) {
  seams.box = box;
  seams.exit = exit;
  seams.forceForeground = true;
  seams.displayDevice = [] {
    auto device = std::make_unique<TRecordingDevice>();
    for (int i = 0; i < 4; ++i) device->FailNext("CreateDisplay", DDERR_GENERIC);
    return std::unique_ptr<TDisplayDevice>(std::move(device));
  };
}
