/* Stands in for a host program's link opener: appends each argument as a line to $LF_URL_RECORD. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  const char* path = getenv("LF_URL_RECORD");
  FILE* out = path ? fopen(path, "a") : NULL;
  if (!out) return 1;
  for (int i = 1; i < argc; ++i) fprintf(out, "%s\n", argv[i]);
  fclose(out);
  return 0;
}
