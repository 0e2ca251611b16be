/*
 * Walks the loaded objects and reopens GL libraries and drivers with RTLD_NODELETE; RTLD_NOLOAD
 * makes sure this never loads anything new.
 */
#include "core/platform/pinlibraries.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

void PinLoadedGlLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "libGL") || std::strstr(name, "_dri.so") || std::strstr(name, "libEGL")))
          dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
