// The recording's file on POSIX: opened without following a link and without waiting
// on a FIFO, then checked to be a regular file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/shared/key_recorder.h"

// The recording grows line by line, so it cannot be written whole and renamed into
// place; it still never writes through a link planted at its name (the link is replaced)
// and never into a FIFO, a device or anything else that is not a regular file.
FILE* OpenRecordingFile(const char* path, std::string& error) {
    struct stat st {};
    if (lstat(path, &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            if (unlink(path) != 0) {
                error = std::strerror(errno);
                return nullptr;
            }
        } else if (!S_ISREG(st.st_mode)) {
            error = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
            return nullptr;
        }
    }
    const int fd =
        open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = fd < 0 ? std::strerror(errno) : "it is not a regular file";
        if (fd >= 0) close(fd);
        return nullptr;
    }
    FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        error = std::strerror(errno);
        close(fd);
    }
    return file;
}
