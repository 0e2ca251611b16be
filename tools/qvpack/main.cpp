// qvpack FOLDER ARCHIVE: packs every file below FOLDER into a new archive.
#include <cstdio>

#include "core/platform/archive.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qvpack FOLDER ARCHIVE\n");
    return 2;
  }
  TString error;
  if (!PackArchive(argv[1], argv[2], error)) {
    std::fprintf(stderr, "qvpack: %s\n", error.CStr());
    return 1;
  }
  return 0;
}
