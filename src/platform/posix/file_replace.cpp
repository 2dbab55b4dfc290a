// Whole-file replacement: the new content goes to a fresh temporary file beside the
// target and is renamed over it only once everything is written and on disk, so a
// failed or short write never damages the file that was there before.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix_paths.h"
#include "platform/shared/write_faults.h"

namespace {

constexpr size_t kPathBytes = PATH_MAX;
constexpr int kNameAttempts = 100; // fresh temporary names tried before giving up
constexpr mode_t kFileMode = 0666; // narrowed by the umask, as for any new file

taruk_platform::WriteFaults gFaults; // test injection, consumed by one FileReplace
uint32_t gTemporarySerial = 0;       // makes temporary names unique within the process

// The engine path in local form. Falls back to the plain separator translation when
// the resolver has nothing better (a name with no directory part needs no more).
bool LocalPath(const char* enginePath, char* out, size_t outSize) {
    if (taruk_posix::ResolveEnginePath(enginePath, out, outSize) && out[0] != 0) return true;
    const size_t n = std::strlen(enginePath);
    if (n == 0 || n >= outSize) return false;
    for (size_t i = 0; i <= n; ++i) out[i] = enginePath[i] == '\\' ? '/' : enginePath[i];
    return true;
}

// The target path with ".<pid>.<serial>.tmp" appended: in the same directory, so the
// rename stays within one file system, and unlikely to be taken; the exclusive
// create decides.
bool TemporaryPath(const char* target, uint32_t serial, char* out, size_t outSize) {
    const int n =
        std::snprintf(out, outSize, "%s.%ld.%u.tmp", target, static_cast<long>(getpid()), serial);
    return n > 0 && static_cast<size_t>(n) < outSize;
}

// write() with the injected faults applied.
ssize_t WriteSome(int fd, const uint8_t* p, size_t n, uint64_t written,
                  const taruk_platform::WriteFaults& f) {
    if (f.failAfterBytes >= 0) {
        const uint64_t limit = static_cast<uint64_t>(f.failAfterBytes);
        if (written >= limit) {
            errno = ENOSPC;
            return -1;
        }
        if (n > limit - written) n = static_cast<size_t>(limit - written);
    }
    if (f.maxBytesPerWrite != 0 && n > f.maxBytesPerWrite) n = f.maxBytesPerWrite;
    return write(fd, p, n);
}

// Writes all n bytes, continuing after short writes and interruptions.
bool WriteAll(int fd, const void* data, size_t n, uint64_t& written,
              const taruk_platform::WriteFaults& f) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        const ssize_t r = WriteSome(fd, p, n, written, f);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false; // an error, or a device that accepts nothing
        p += r;
        n -= static_cast<size_t>(r);
        written += static_cast<uint64_t>(r);
    }
    return true;
}

// Flushes the directory entry of a completed rename. Best effort: the new file is
// already in place, and a directory that cannot be synced loses nothing we had.
void SyncDirectoryOf(const char* path) {
    char dir[kPathBytes];
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        dir[0] = '.';
        dir[1] = 0;
    } else {
        size_t n = static_cast<size_t>(slash - path);
        if (n == 0) n = 1; // the root directory
        std::memcpy(dir, path, n);
        dir[n] = 0;
    }
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

} // namespace

namespace taruk_platform {
void SetWriteFaults(const WriteFaults& faults) {
    gFaults = faults;
}
} // namespace taruk_platform

namespace platform {

bool FileReplace(const char* enginePath, const void* a, size_t na, const void* b, size_t nb) {
    const taruk_platform::WriteFaults faults = gFaults;
    gFaults = taruk_platform::WriteFaults{};

    char target[kPathBytes];
    char temporary[kPathBytes];
    if (!LocalPath(enginePath, target, sizeof target)) return false;

    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        if (!TemporaryPath(target, gTemporarySerial++, temporary, sizeof temporary)) return false;
        fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    uint64_t written = 0;
    bool ok = WriteAll(fd, a, na, written, faults) && WriteAll(fd, b, nb, written, faults);
    if (ok && faults.failSync) {
        errno = EIO;
        ok = false;
    }
    ok = ok && fsync(fd) == 0;
    // close() can report a deferred write error (network file systems).
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temporary, target) == 0;
    if (!ok) {
        unlink(temporary);
        return false;
    }
    SyncDirectoryOf(target);
    return true;
}

} // namespace platform
