// SPDX-License-Identifier: MIT
// Watching another process for its end: a pidfd that becomes readable when the
// process exits (Linux 5.3 and later), or kill(pid, 0) probes where pidfds are
// missing or filtered out.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434 // the same number on every architecture
#endif

namespace platform {
namespace {

// True when /proc shows the process as exited but not yet collected by its parent
// (state Z or X). Without a readable /proc nothing can be told and it counts as running.
bool HasExitedUncollected(int32_t pid) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // "pid (name) S ...": the name may hold blanks and parentheses, so the state is the
    // first field after the last ')'.
    char text[512];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return false;
    text[n] = 0;
    const char* nameEnd = std::strrchr(text, ')');
    if (nameEnd == nullptr || nameEnd[1] != ' ') return false;
    return nameEnd[2] == 'Z' || nameEnd[2] == 'X';
}

bool SignalProbeSaysAlive(int32_t pid) {
    // EPERM: the process exists but belongs to someone else; it still counts as alive.
    // A zombie still takes signals, yet it has ended.
    return (kill(pid, 0) == 0 || errno == EPERM) && !HasExitedUncollected(pid);
}

} // namespace

bool ProcessWatchOpen(uint32_t pid, ProcessWatch& out) {
    out = ProcessWatch{};
    // 0 and negative ids name process groups for kill(), never one process.
    if (pid == 0 || pid > static_cast<uint32_t>(INT32_MAX)) {
        errno = ESRCH;
        return false;
    }
    int32_t id = static_cast<int32_t>(pid);
    long fd = syscall(SYS_pidfd_open, id, 0);
    if (fd >= 0) {
        out.pidfd = static_cast<int>(fd);
        out.pid = id;
        // A zombie still has a pidfd but has ended already.
        if (ProcessHasEnded(out)) {
            ProcessWatchClose(out);
            errno = ESRCH;
            return false;
        }
        return true;
    }
    if (errno != ENOSYS && errno != EPERM) return false; // ESRCH: no such process
    if (!SignalProbeSaysAlive(id)) {
        errno = ESRCH;
        return false;
    }
    out.pid = id;
    return true;
}

bool ProcessHasEnded(const ProcessWatch& watch) {
    if (watch.pidfd >= 0) {
        pollfd entry{watch.pidfd, POLLIN, 0};
        return poll(&entry, 1, 0) > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    }
    return watch.pid <= 0 || !SignalProbeSaysAlive(watch.pid);
}

void ProcessWatchClose(ProcessWatch& watch) {
    if (watch.pidfd >= 0) close(watch.pidfd);
    watch = ProcessWatch{};
}

} // namespace platform
