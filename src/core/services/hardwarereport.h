// The machine description behind the metrics' hardware report. It is kept in "user:dxdiag.xml" in
// the shape of the system diagnostics report ("DxDiag" > "SystemInformation", "DisplayDevices" >
// "DisplayDevice", "DirectSound" > "SoundDevices" > "SoundDevice") and written from what Linux
// tells: /proc, /etc/os-release, the locale, the display's GL strings and the audio device.
#pragma once

#include "core/platform/tstring.h"

#include <string>
#include <utility>
#include <vector>

class TXmlNode;

// Element name and text pairs of one section.
using THardwareSection = std::vector<std::pair<TString, TString>>;
// Filled by the program's display and sound code; false when there is no such device.
using THardwareSource = bool (*)(THardwareSection& section);
// Null sources describe nothing.
void SetHardwareSources(THardwareSource display, THardwareSource sound);

// The system section: operating system, language, page file, processor and memory.
THardwareSection ReadSystemFacts();
// The parts of it, from the texts of /proc/cpuinfo, /proc/meminfo and /etc/os-release.
TString ProcessorFromCpuInfo(const std::string& text);
TString MemoryFromMemInfo(const std::string& text);
TString PageFileFromMemInfo(const std::string& text);
TString SystemFromOsRelease(const std::string& text, const char* kernel, const char* release);

// Writes the report file from the sources. False, writing nothing, when the display can't be
// described (the report then waits for a run that has a display).
bool WriteHardwareFile(const TString& name);

// The report's elements in their fixed order: each one found adds its name to names and its
// text to texts; a missing one adds "none" to texts only. The machine name is never taken.
void ReadHardwareDocument(const TXmlNode& document, std::vector<TString>& names, std::vector<TString>& texts);
// The same from a file; false when it does not load.
bool ReadHardwareFile(const TString& name, std::vector<TString>& names, std::vector<TString>& texts);
