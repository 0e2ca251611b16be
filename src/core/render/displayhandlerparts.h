// What the display handler's files share (dxdisplayhandler.cpp and the display*.cpp parts beside
// it); not for use elsewhere.
#pragma once

#include "core/render/dxdisplayhandler.h"

// Logs a failed device call with the file and line it was made on.
#define DX_ERROR(result) DxErrorLine((result), __FILE_NAME__, __LINE__)
#define DX_CHECK(call)                                    \
  do {                                                    \
    TDevResult dxResult_ = (call);                        \
    if (DevFailed(dxResult_)) DX_ERROR(dxResult_);        \
  } while (0)

// The low-video-memory setting of "common:display.xml" (not read in container mode), and saving it on.
bool LoadLowMemoryVideoSetting();
void SaveLowMemoryVideoSetting();
