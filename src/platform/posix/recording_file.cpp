// SPDX-License-Identifier: MIT
// The recording's file on POSIX: begun under a fresh temporary name beside its target,
// created exclusively, and renamed over the target once its first line is on disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/shared/key_recorder.h"

namespace {

constexpr int kNameAttempts = 100; // fresh temporary names tried before giving up

} // namespace

// A target that is a link is replaced by the rename, never followed; a FIFO, a device or
// a directory there is refused, since the rename would fail or replace something that
// is not a recording.
FILE* OpenRecordingFile(const char* path, std::string& temporary, std::string& error) {
    struct stat st {};
    if (lstat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
        return nullptr;
    }
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        temporary = std::string(path) + "." + std::to_string(static_cast<long>(getpid())) + "." +
                    std::to_string(attempt) + ".tmp";
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = std::strerror(errno);
        temporary.clear();
        return nullptr;
    }
    FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        error = std::strerror(errno);
        close(fd);
        unlink(temporary.c_str());
        temporary.clear();
    }
    return file;
}

bool RenameRecordingFile(const std::string& temporary, const std::string& target) {
    return std::rename(temporary.c_str(), target.c_str()) == 0;
}

void RemoveRecordingFile(const std::string& temporary) {
    unlink(temporary.c_str());
}
