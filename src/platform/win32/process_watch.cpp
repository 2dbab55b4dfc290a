// SPDX-License-Identifier: MIT
// Watching another process for its end on kernel32: a handle opened with the
// SYNCHRONIZE right only, polled with WaitForSingleObject and a zero time-out.
#include <windows.h>

#include <cerrno>
#include <climits>

#include "platform/platform.h"

namespace platform {

bool ProcessWatchOpen(uint32_t pid, ProcessWatch& out) {
    out = ProcessWatch{};
    if (pid == 0 || pid > static_cast<uint32_t>(INT32_MAX)) {
        errno = ESRCH;
        return false;
    }
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (process == nullptr) {
        errno = ESRCH;
        return false;
    }
    out.process = process;
    out.pid = static_cast<int32_t>(pid);
    if (ProcessHasEnded(out)) { // ended, but its handle still held by someone
        ProcessWatchClose(out);
        errno = ESRCH;
        return false;
    }
    return true;
}

bool ProcessHasEnded(const ProcessWatch& watch) {
    if (watch.process == nullptr) return true;
    return WaitForSingleObject(static_cast<HANDLE>(watch.process), 0) == WAIT_OBJECT_0;
}

void ProcessWatchClose(ProcessWatch& watch) {
    if (watch.process != nullptr) CloseHandle(static_cast<HANDLE>(watch.process));
    watch = ProcessWatch{};
}

} // namespace platform
