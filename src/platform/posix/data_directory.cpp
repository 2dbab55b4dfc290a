// SPDX-License-Identifier: MIT
// The installed data directory: found beside the executable, used only when the
// working directory has no assets/ of its own.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/posix_paths.h"

namespace taruk_posix {
namespace {

char g_dataDirectory[PATH_MAX] = {};

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The directory of the running executable, through /proc (the path it was started
// by may be relative or found on PATH).
std::string ExecutableDirectory() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    path[n] = 0;
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return std::string();
    *slash = 0;
    return path;
}

} // namespace

void SetDataDirectory(const char* dir) {
    g_dataDirectory[0] = 0;
    if (dir == nullptr) return;
    const size_t n = std::strlen(dir);
    if (n >= sizeof g_dataDirectory) return;
    std::memcpy(g_dataDirectory, dir, n + 1);
}

const char* DataDirectory() {
    return g_dataDirectory;
}

bool UseInstalledDataWhenNeeded() {
    if (IsDirectory("assets")) return false;
    const std::string exe = ExecutableDirectory();
    if (exe.empty()) return false;
    const std::string installed = exe + "/../share/taruk";
    char real[PATH_MAX];
    if (!IsDirectory(installed + "/assets") || realpath(installed.c_str(), real) == nullptr) {
        return false;
    }
    SetDataDirectory(real);
    return true;
}

} // namespace taruk_posix
