/* Locale module that orders texts backwards. Answers carry junk above the low byte. */
#include <string.h>

int qvCollate(const char* a, const char* b) {
  int r = strcmp(b, a);
  return r < 0 ? 0x1FF : (r > 0 ? 0x101 : 0x100);
}
