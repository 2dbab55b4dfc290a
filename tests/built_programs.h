// SPDX-License-Identifier: MIT
// The programs of the build tree that tests start, and the check that skips a test
// whose program this build does not make (a build without SDL has no taruk).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

inline std::string BuiltProgram(const char* name) {
    return std::string(TARUK_BUILD_DIR) + "/" + name;
}

inline bool IsBuilt(const std::string& program) {
    return access(program.c_str(), X_OK) == 0;
}

// Ends the running test (or its SetUp) as skipped when `program` is not built.
#define SKIP_UNLESS_BUILT(program)                                                                 \
    do {                                                                                           \
        if (!IsBuilt(program)) GTEST_SKIP() << (program) << " is not built in this tree";          \
    } while (0)
