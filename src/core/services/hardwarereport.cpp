/*
 * Gathers facts about the machine, stores them as an XML report and reads such a report back as
 * flat lists. The parsers turn the text of Linux's files into short strings, where an empty string
 * means unknown and keeps the element out of the report. WriteHardwareFile adds what the display
 * and sound callbacks supply, so SetHardwareSources has to run before it. Reading does not use the
 * callbacks: it walks three fixed element tables and fills each gap with "none".
 */
#include "core/services/hardwarereport.h"

#include "core/platform/enginecontext.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/platform/xml.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// Where the report reads the display's and the sound's facts (a part of the engine context); the
// program sets them at start-up.
struct THardwareSources {
  THardwareSource display = nullptr;
  THardwareSource sound = nullptr;
};
THardwareSources& Sources() { return Context().Part<THardwareSources>(); }

// Kernel and distribution files are small; anything past this is not read.
constexpr size_t kMaxFactsFile = 1 << 20;

// The order of these three tables fixes the positions in the texts: 8 system, 16 display and 6
// sound entries, 30 in all. "Processor" stands twice, so its text is delivered twice. Inserting or
// moving an entry shifts those after it.
constexpr const char* kSystemElements[] = {"MachineName", "OperatingSystem", "Language", "PageFile",
                                           "Processor",   "Memory",          "DirectXVersion", "Processor"};
constexpr const char* kDisplayElements[] = {"CardName",      "Manufacturer",  "ChipType",     "DACType",
                                            "DeviceKey",     "DisplayMemory", "CurrentMode",  "MonitorMaxRes",
                                            "DriverVersion", "DriverDate",    "DriverSize",   "DDIVersion",
                                            "DeviceIdentifier", "VendorID",   "DeviceID",     "RevisionID"};
constexpr const char* kSoundElements[] = {"Description", "HardwareID",     "DriverDate",
                                          "DriverSize",  "DriverProvider", "PrimaryBuffers"};

// Files under /proc report no useful size, so the buffer starts at the limit and is cut to the
// count actually read. A file that can't be opened gives an empty text, which the parsers treat as
// facts not known.
std::string ReadSmallFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (!in) return text;
  text.resize(kMaxFactsFile);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// Also drops the tab that /proc/cpuinfo puts before its colons, so names can be compared exactly.
std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Calls back with the key and value of every "key<separator>value" line.
template <typename F>
void ForEachLine(const std::string& text, char separator, F&& visit) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // The line is split at its first separator only, so "a: b: c" gives "a" and "b: c". Lines
    // without a separator are skipped.
    size_t at = line.find(separator);
    if (at != std::string::npos) visit(Trim(line.substr(0, at)), Trim(line.substr(at + 1)));
    start = end + 1;
  }
}

// A meminfo value in kB ("MemTotal:  1024 kB"), or -1.
long long MemInfoKb(const std::string& text, const char* key) {
  long long found = -1;
  ForEachLine(text, ':', [&](const std::string& name, const std::string& value) {
    // The first usable line wins; later ones with the same name are ignored.
    if (found >= 0 || name != key) return;
    char* end = nullptr;
    long long kb = std::strtoll(value.c_str(), &end, 10);
    // The number ends at the blank before "kB". When no digit was read, end still equals the start
    // and the line does not count.
    if (end != value.c_str() && kb >= 0) found = kb;
  });
  return found;
}

TString Text(const std::string& text) { return TString(text.c_str(), static_cast<int>(text.size())); }

void Add(THardwareSection& section, const char* name, const TString& text) {
  // An unknown fact gets no element, which the reader later reports as "none".
  if (text.Length() > 0) section.emplace_back(name, text);
}

// Follows the POSIX precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. A variable set
// to nothing counts as unset.
TString LocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return TString(value);
  }
  return TString();
}

void AddSection(TXmlNode& parent, const char* name, const THardwareSection& section) {
  TXmlNode* node = parent.AddChild(name);
  for (const auto& [element, text] : section) {
    TXmlNode* child = node->AddChild(element.CStr());
    child->OnText(text.CStr(), text.Length());
  }
}

// Appends exactly count texts, even for a null section, but a name only for an element that was
// found. The two lists therefore do not match by index: "MachineName" always yields a "none"
// without a name, so names lags behind from the first entry.
void ReadSection(const TXmlNode* section, const char* const* elements, size_t count, std::vector<TString>& names,
                 std::vector<TString>& texts) {
  for (size_t i = 0; i < count; ++i) {
    const TXmlNode* element = section != nullptr ? section->FindChild(elements[i]) : nullptr;
    if (element != nullptr && std::strcmp(elements[i], "MachineName") != 0) {
      names.emplace_back(elements[i]);
      texts.push_back(element->GetText());
    } else {
      texts.emplace_back("none");
    }
  }
}

// Follows child elements step by step; a null start or a missing step gives null, which
// ReadSection accepts.
const TXmlNode* Path(const TXmlNode* node, std::initializer_list<const char*> steps) {
  for (const char* step : steps) {
    if (node == nullptr) return nullptr;
    node = node->FindChild(step);
  }
  return node;
}

}  // namespace

void SetHardwareSources(THardwareSource display, THardwareSource sound) {
  Sources().display = display;
  Sources().sound = sound;
}

// Counts the "processor" lines and takes the first "model name": four processors of model X give
// "X (4 CPUs)". Without a model only the bracketed count is left, and without processor lines only
// the model.
TString ProcessorFromCpuInfo(const std::string& text) {
  std::string model;
  int count = 0;
  ForEachLine(text, ':', [&](const std::string& name, const std::string& value) {
    if (name == "processor") ++count;
    if (model.empty() && name == "model name") model = value;
  });
  if (count == 0) return Text(model);
  TString cpus = TString::Format("(%d CPU%s)", count, count == 1 ? "" : "s");
  return model.empty() ? cpus : Text(model) + " " + cpus;
}

TString MemoryFromMemInfo(const std::string& text) {
  long long kb = MemInfoKb(text, "MemTotal");
  // The kernel's kB are divided by 1024 and rounded down: 16384000 kB become "16000MB RAM".
  return kb < 0 ? TString() : TString::Format("%lldMB RAM", kb / 1024);
}

TString PageFileFromMemInfo(const std::string& text) {
  long long total = MemInfoKb(text, "SwapTotal");
  long long free = MemInfoKb(text, "SwapFree");
  // A free amount above the total would make the used part negative, so such figures are dropped.
  // A total of 2097152 kB with 1572864 kB free gives "512MB used, 1536MB available"; a machine
  // without swap gives zeros, not an empty text.
  if (total < 0 || free < 0 || free > total) return TString();
  return TString::Format("%lldMB used, %lldMB available", (total - free) / 1024, free / 1024);
}

// Joins distribution and kernel: PRETTY_NAME="Example 1" with "Linux" and "6.1" gives "Example 1,
// Linux 6.1". NAME stands in when PRETTY_NAME is absent or empty, and the comma appears only when
// both halves exist.
TString SystemFromOsRelease(const std::string& text, const char* kernel, const char* release) {
  std::string name, pretty;
  ForEachLine(text, '=', [&](const std::string& key, const std::string& value) {
    std::string unquoted = value;
    // Quotes are removed only as a matching pair; the size check keeps a lone quote from passing
    // as both ends.
    if (unquoted.size() >= 2 && (unquoted[0] == '"' || unquoted[0] == '\'') && unquoted.back() == unquoted[0])
      unquoted = unquoted.substr(1, unquoted.size() - 2);
    if (key == "PRETTY_NAME" && pretty.empty()) pretty = unquoted;
    if (key == "NAME" && name.empty()) name = unquoted;
  });
  std::string system = pretty.empty() ? name : pretty;
  std::string kernelText = kernel != nullptr && *kernel != '\0' ? std::string(kernel) : std::string();
  // The release is used only behind a kernel name, never alone.
  if (!kernelText.empty() && release != nullptr && *release != '\0') kernelText += std::string(" ") + release;
  if (!system.empty() && !kernelText.empty()) system += ", ";
  return Text(system + kernelText);
}

THardwareSection ReadSystemFacts() {
  THardwareSection section;
  utsname names{};
  bool named = uname(&names) == 0;
  Add(section, "OperatingSystem", SystemFromOsRelease(ReadSmallFile("/etc/os-release"), named ? names.sysname : "",
                                                      named ? names.release : ""));
  Add(section, "Language", LocaleName());
  // Read once, so the page file and memory figures come from the same snapshot.
  std::string memInfo = ReadSmallFile("/proc/meminfo");
  Add(section, "PageFile", PageFileFromMemInfo(memInfo));
  Add(section, "Processor", ProcessorFromCpuInfo(ReadSmallFile("/proc/cpuinfo")));
  Add(section, "Memory", MemoryFromMemInfo(memInfo));
  return section;
}

bool WriteHardwareFile(const TString& name) {
  THardwareSection display;
  // The display is asked first, before any other fact is gathered or the file is touched.
  if (Sources().display == nullptr || !Sources().display(display)) return false;
  TXmlNode root("DxDiag");
  AddSection(root, "SystemInformation", ReadSystemFacts());
  AddSection(*root.AddChild("DisplayDevices"), "DisplayDevice", display);
  THardwareSection sound;
  // Without sound the "DirectSound" element is left out, and reading the report back gives six
  // "none" texts for it.
  if (Sources().sound != nullptr && Sources().sound(sound))
    AddSection(*root.AddChild("DirectSound")->AddChild("SoundDevices"), "SoundDevice", sound);
  TString text = root.Write();
  return SaveWholeFile(name, text.CStr(), static_cast<size_t>(text.Length()));
}

// Expects the node above "DxDiag", as Load leaves it. The lists are appended to, not cleared, and
// the texts grow by 30 whatever the document holds.
void ReadHardwareDocument(const TXmlNode& document, std::vector<TString>& names, std::vector<TString>& texts) {
  const TXmlNode* root = document.FindChild("DxDiag");
  ReadSection(Path(root, {"SystemInformation"}), kSystemElements, std::size(kSystemElements), names, texts);
  ReadSection(Path(root, {"DisplayDevices", "DisplayDevice"}), kDisplayElements, std::size(kDisplayElements), names,
              texts);
  ReadSection(Path(root, {"DirectSound", "SoundDevices", "SoundDevice"}), kSoundElements, std::size(kSoundElements),
              names, texts);
}

bool ReadHardwareFile(const TString& name, std::vector<TString>& names, std::vector<TString>& texts) {
  TXmlNode document;
  // On failure both lists stay as they were.
  if (!document.Load(name)) return false;
  ReadHardwareDocument(document, names, texts);
  return true;
}
