// Messages for the user on Windows: a line on standard error after "taruk: ". A program
// started from Explorer has no console, and the line goes nowhere; redirected
// (taruk.exe 2> log.txt) or under a debugger's console it is there to read.
#include <cstdio>

#include "platform/platform.h"

namespace platform {

void Report(const char* line) {
    std::fprintf(stderr, "taruk: %s\n", line);
}

} // namespace platform
