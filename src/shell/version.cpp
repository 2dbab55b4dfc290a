// SPDX-License-Identifier: MIT
// The version text shared by the viewer and its tools. TARUK_VERSION comes from the
// project version in CMakeLists.txt, defined for this file alone.
#include "shell/version.h"

#include <cstdio>

#ifndef TARUK_VERSION
#define TARUK_VERSION "unknown"
#endif

const char* TarukVersion() {
    return TARUK_VERSION;
}

void PrintVersion(const char* program) {
    std::printf("%s %s\n", program, TarukVersion());
}
