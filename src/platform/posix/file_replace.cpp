// SPDX-License-Identifier: MIT
// Whole-file replacement: the new content goes to a fresh temporary file beside the
// target and is renamed over it only once everything is written and on disk, so a
// failed or short write never damages the file that was there before. The program's
// FileReplace and the tools' file writer share this one core.
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix_file_replace.h"
#include "platform/posix/posix_paths.h"
#include "platform/shared/write_faults.h"

namespace {

using taruk_posix::ReplaceFailure;
using taruk_posix::ReplaceResult;

constexpr size_t kPathBytes = PATH_MAX;
constexpr int kNameAttempts = 100; // fresh temporary names tried before giving up
constexpr mode_t kFileMode = 0666; // narrowed by the umask, as for any new file

taruk_platform::WriteFaults gFaults;        // test injection, consumed by one replacement
std::atomic<uint32_t> gTemporarySerial = 0; // makes temporary names unique within the process

// The engine path in local form. Falls back to the plain separator translation when
// the resolver has nothing better (a name with no directory part needs no more).
bool LocalPath(const char* enginePath, char* out, size_t outSize) {
    if (taruk_posix::ResolveEnginePath(enginePath, out, outSize) && out[0] != 0) return true;
    const size_t n = std::strlen(enginePath);
    if (n == 0 || n >= outSize) return false;
    for (size_t i = 0; i <= n; ++i) out[i] = enginePath[i] == '\\' ? '/' : enginePath[i];
    return true;
}

// Length of the directory part of `path`, without the final slash ("" for a bare name,
// "/" kept for the root).
size_t DirectoryLength(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return 0;
    const size_t n = static_cast<size_t>(slash - path);
    return n == 0 ? 1 : n;
}

// A temporary name in the target's directory, so the rename stays within one file
// system. Normally the target's name with ".<pid>.<serial>.tmp" appended; when that
// would be longer than a name may be, a short hidden name in the same directory. The
// exclusive create decides whether it is free.
bool TemporaryPath(const char* target, uint32_t serial, bool shortName, char* out, size_t outSize) {
    const long pid = static_cast<long>(getpid());
    int n = 0;
    if (!shortName) {
        n = std::snprintf(out, outSize, "%s.%ld.%u.tmp", target, pid, serial);
    } else {
        const size_t dir = DirectoryLength(target);
        const char* sep = dir == 0 || (dir == 1 && target[0] == '/') ? "" : "/";
        n = std::snprintf(out, outSize, "%.*s%s.taruk-%ld.%u.tmp", static_cast<int>(dir), target,
                          sep, pid, serial);
    }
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
        if (r == 0) errno = ENOSPC; // a device that accepts nothing
        if (r <= 0) return false;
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
    size_t n = DirectoryLength(path);
    if (n == 0) {
        dir[0] = '.';
        n = 1;
    } else {
        std::memcpy(dir, path, n);
    }
    dir[n] = 0;
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// A target that exists as anything but a regular file or a link is not ours to replace
// (a directory, a device node, a FIFO, a socket). The link itself is replaced, never
// followed, so what it points to does not matter.
bool TargetRefused(const char* target, ReplaceResult& result) {
    struct stat st {};
    if (lstat(target, &st) != 0) return false; // absent (or unreadable: the rename decides)
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return false;
    result.failure = ReplaceFailure::NotRegularFile;
    result.error = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
    result.targetMode = static_cast<uint32_t>(st.st_mode);
    return true;
}

ReplaceResult Failed(ReplaceFailure failure, int error) {
    ReplaceResult result;
    result.failure = failure;
    result.error = error;
    return result;
}

} // namespace

namespace taruk_platform {
void SetWriteFaults(const WriteFaults& faults) {
    gFaults = faults;
}
} // namespace taruk_platform

namespace taruk_posix {

ReplaceResult PrepareReplacement(const char* target, const void* a, size_t na, const void* b,
                                 size_t nb, PreparedFile& prepared) {
    const taruk_platform::WriteFaults faults = gFaults;
    gFaults = taruk_platform::WriteFaults{};
    prepared.temporary[0] = 0;

    ReplaceResult result;
    const size_t targetLength = std::strlen(target);
    if (targetLength >= kPathBytes) return Failed(ReplaceFailure::PathTooLong, ENAMETOOLONG);
    std::memcpy(prepared.target, target, targetLength + 1);
    if (TargetRefused(target, result)) return result;

    char* temporary = prepared.temporary;
    int fd = -1;
    bool shortName = false;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        if (!TemporaryPath(target, gTemporarySerial++, shortName, temporary, kPathBytes)) {
            temporary[0] = 0;
            return Failed(ReplaceFailure::PathTooLong, ENAMETOOLONG);
        }
        // O_EXCL refuses any existing name, a planted link included; O_NOFOLLOW says so
        // once more for systems where the two are not tied together.
        fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
        if (fd >= 0 || errno == EEXIST) continue;
        const int error = errno;
        temporary[0] = 0;
        if (error == ENAMETOOLONG && !shortName) {
            shortName = true;
            continue;
        }
        return Failed(error == ENAMETOOLONG ? ReplaceFailure::PathTooLong
                                            : ReplaceFailure::CreateFailed,
                      error);
    }
    if (fd < 0) {
        temporary[0] = 0;
        return Failed(ReplaceFailure::CreateFailed, EEXIST);
    }

    uint64_t written = 0;
    bool ok = WriteAll(fd, a, na, written, faults) && WriteAll(fd, b, nb, written, faults);
    if (ok && faults.failSync) {
        errno = EIO;
        ok = false;
    }
    ok = ok && fsync(fd) == 0;
    int error = errno;
    // close() can report a deferred write error (network file systems).
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        AbandonReplacement(prepared);
        return Failed(ReplaceFailure::WriteFailed, error);
    }
    return result;
}

ReplaceResult CommitReplacement(PreparedFile& prepared) {
    ReplaceResult result;
    if (prepared.temporary[0] == 0) return Failed(ReplaceFailure::CreateFailed, ENOENT);
    // Looked at again just before the rename: a directory or node that appeared while
    // the file was written is not replaced either.
    if (TargetRefused(prepared.target, result)) {
        AbandonReplacement(prepared);
        return result;
    }
    if (std::rename(prepared.temporary, prepared.target) != 0) {
        const int error = errno;
        AbandonReplacement(prepared);
        return Failed(ReplaceFailure::RenameFailed, error);
    }
    prepared.temporary[0] = 0;
    SyncDirectoryOf(prepared.target);
    return result;
}

void AbandonReplacement(PreparedFile& prepared) {
    if (prepared.temporary[0] != 0) unlink(prepared.temporary);
    prepared.temporary[0] = 0;
}

ReplaceResult ReplaceFile(const char* target, const void* a, size_t na, const void* b, size_t nb) {
    PreparedFile prepared;
    const ReplaceResult result = PrepareReplacement(target, a, na, b, nb, prepared);
    if (!result.ok()) return result;
    return CommitReplacement(prepared);
}

} // namespace taruk_posix

namespace platform {

bool FileReplace(const char* enginePath, const void* a, size_t na, const void* b, size_t nb) {
    char target[kPathBytes];
    if (!LocalPath(enginePath, target, sizeof target)) {
        gFaults = taruk_platform::WriteFaults{};
        return false;
    }
    return taruk_posix::ReplaceFile(target, a, na, b, nb).ok();
}

} // namespace platform
