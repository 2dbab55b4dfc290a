// SPDX-License-Identifier: MIT
// Named POSIX shared memory for the preview link, and the futex-based wait on the
// handshake word inside it. Watching the editor's process is in process_watch.cpp.
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "platform/platform.h"

namespace platform {
namespace {

// shm_open wants one leading '/' and no other; "/" + NAME when NAME lacks it.
bool ObjectName(const char* name, char* out, size_t outSize) {
    size_t length = std::strlen(name);
    size_t prefix = name[0] == '/' ? 0 : 1;
    if (length + prefix + 1 > outSize) {
        errno = ENAMETOOLONG;
        return false;
    }
    out[0] = '/';
    std::memcpy(out + prefix, name, length + 1);
    return true;
}

bool MapWhole(int fd, size_t bytes, SharedMemory& out) {
    void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) return false;
    out.fd = fd;
    out.base = static_cast<uint8_t*>(base);
    out.bytes = bytes;
    return true;
}

void CloseKeepingErrno(int fd) {
    int saved = errno;
    close(fd);
    errno = saved;
}

// Room for "/" + NAME_MAX bytes and the terminator.
constexpr size_t kObjectNameBytes = NAME_MAX + 2;

} // namespace

bool SharedMemoryOpen(const char* name, size_t minBytes, SharedMemory& out) {
    char objectName[kObjectNameBytes];
    if (!ObjectName(name, objectName, sizeof objectName)) return false;
    int fd = shm_open(objectName, O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return false;
    // Touching a page past the end of a shorter object would raise SIGBUS, so the size
    // is settled before anything is mapped.
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        CloseKeepingErrno(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<uint64_t>(info.st_size) < minBytes) {
        close(fd);
        errno = EINVAL;
        return false;
    }
    if (!MapWhole(fd, minBytes, out)) {
        CloseKeepingErrno(fd);
        return false;
    }
    return true;
}

bool SharedMemoryCreate(const char* name, size_t bytes, SharedMemory& out) {
    char objectName[kObjectNameBytes];
    if (!ObjectName(name, objectName, sizeof objectName)) return false;
    int fd = shm_open(objectName, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The umask may have cleared the owner's write bit; the other side needs it.
    if (fchmod(fd, 0600) != 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0 ||
        !MapWhole(fd, bytes, out)) {
        int saved = errno;
        close(fd);
        shm_unlink(objectName);
        errno = saved;
        return false;
    }
    return true;
}

void SharedMemoryClose(SharedMemory& memory) {
    if (memory.base != nullptr) munmap(memory.base, memory.bytes);
    if (memory.fd >= 0) close(memory.fd);
    memory = SharedMemory{};
}

bool SharedMemoryRemove(const char* name) {
    char objectName[kObjectNameBytes];
    if (!ObjectName(name, objectName, sizeof objectName)) return false;
    return shm_unlink(objectName) == 0;
}

// The word lives in a shared mapping, so the futex must be the process-shared kind
// (no FUTEX_PRIVATE_FLAG): the key is the page and offset, not the address.
void WaitForWordChange(const uint32_t* word, uint32_t seen, uint32_t timeoutMs) {
    timespec timeout{static_cast<time_t>(timeoutMs / 1000u),
                     static_cast<long>(timeoutMs % 1000u) * 1000000L};
    if (syscall(SYS_futex, word, FUTEX_WAIT, seen, &timeout, nullptr, 0) == 0) return;
    // EAGAIN: the word had changed already; EINTR, ETIMEDOUT: the wait is over anyway.
    // Anything else (futexes filtered out by a sandbox) falls back to a plain sleep so
    // the caller's loop does not spin.
    if (errno != EAGAIN && errno != EINTR && errno != ETIMEDOUT) {
        while (nanosleep(&timeout, &timeout) != 0 && errno == EINTR) {
        }
    }
}

void WakeWordWaiters(const uint32_t* word) {
    syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace platform
