// A program with the platform's single-instance check. Prints "ready" once it runs, "forward"
// for each request of a later copy, and ends when its input closes.
#include "core/platform/sdl/platformimpl.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  const char* commandLine = argc > 1 ? argv[1] : "";
  TPlatformImpl impl(commandLine, false);
  std::printf("ready\n");
  std::fflush(stdout);
  int reported = 0;
  for (;;) {
    impl.PollInstanceRequests();
    for (; reported < impl.GetForwardRequests(); ++reported) std::printf("forward\n");
    std::fflush(stdout);
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 20) > 0) {
      char buffer[64];
      if (read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0) break;
    }
  }
  return 0;
}
