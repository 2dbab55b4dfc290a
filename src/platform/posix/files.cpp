// SPDX-License-Identifier: MIT
// Reading files by the engine's path: open (regular files only), measure, read, close.
// Writing (FileReplace) lives with the screenshot writer's platform code.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/posix_paths.h"

namespace platform {

bool FileOpenRead(const char* enginePath, File& file) {
    file.fd = -1;
    char path[PATH_MAX];
    if (!taruk_posix::ResolveEnginePath(enginePath, path, sizeof(path))) {
        errno = ENAMETOOLONG;
        return false;
    }
    // O_NONBLOCK keeps a FIFO or a device under the name from stalling the open;
    // anything but a regular file is turned away before the first read.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int reason = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = reason;
        return false;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.fd = fd;
    return true;
}

bool FileSize(const File& file, uint64_t& size) {
    struct stat st {};
    if (file.fd < 0 || fstat(file.fd, &st) != 0 || st.st_size < 0) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

int64_t FileRead(const File& file, void* buffer, size_t n) {
    if (file.fd < 0) return -1;
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    // read() may deliver less than asked (signals, very large requests); only the
    // end of the file ends the loop early.
    while (done < n) {
        size_t chunk = n - done;
        if (chunk > static_cast<size_t>(SSIZE_MAX)) chunk = static_cast<size_t>(SSIZE_MAX);
        ssize_t got = read(file.fd, out + done, chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

void FileClose(File& file) {
    if (file.fd >= 0) close(file.fd);
    file.fd = -1;
}

} // namespace platform

namespace platform {

const char* FileErrorText() {
    return std::strerror(errno);
}

} // namespace platform

namespace platform {

// The screenshot stays where the user is: a Linux user chose the directory.
bool FileReplaceInPictures(const char*, const void*, size_t, const void*, size_t, char*, size_t) {
    return false;
}

} // namespace platform
