// SPDX-License-Identifier: MIT
// Stale preview blocks: the shared-memory namespace is the directory /dev/shm on Linux,
// so the names are listed there and removed with shm_unlink.
#include "common/stale_blocks.h"

#ifdef _WIN32

// A Windows file mapping lasts only as long as a handle to it: nothing stays behind.
int RemoveStaleBlocks(const std::string&) {
    return 0;
}

#else

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr char kSharedMemoryDirectory[] = "/dev/shm";

// The pid in "<digits>-..."; 0 for anything else.
pid_t CreatorPid(const char* rest) {
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(rest, &end, 10);
    if (end == rest || *end != '-' || errno != 0 || pid <= 0 || pid > INT32_MAX) return 0;
    if (rest[0] < '0' || rest[0] > '9') return 0;
    return static_cast<pid_t>(pid);
}

} // namespace

int RemoveStaleBlocks(const std::string& prefix) {
    DIR* dir = opendir(kSharedMemoryDirectory);
    if (dir == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const pid_t pid = CreatorPid(name.c_str() + prefix.size());
        // EPERM means the process exists under another user: not stale.
        if (pid == 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
            continue;
        }
        if (shm_unlink(("/" + name).c_str()) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}

#endif // _WIN32
