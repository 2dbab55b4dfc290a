// SPDX-License-Identifier: MIT
// Keeps standard error quiet while a library probes for devices: the display and
// audio libraries SDL tries print their own complaints when a device is missing, and
// the program reports the outcome itself (or, for sound, stays silent).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};
