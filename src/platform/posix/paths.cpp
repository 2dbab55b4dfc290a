// SPDX-License-Identifier: MIT
// Translation of the engine's Windows-style relative paths to this file system:
// '\' becomes '/', and a path that does not exist as written is looked up again
// component by component, ignoring ASCII letter case, so levels authored where
// names are case-insensitive ("Assets\Map2.DAT") still find "assets/map2.dat".
#include "platform/posix/posix_paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace taruk_posix {
namespace {

bool Exists(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0;
}

// Looks in directory dir (an empty text means ".") for an entry equal to name
// ignoring case and writes it over name (same length, so it always fits). Several
// candidates ("Map.dat" and "MAP.DAT") resolve to the smallest in byte order, so the
// choice does not depend on the order in which the directory lists them.
bool MatchIgnoringCase(const char* dir, char* name, size_t nameLength) {
    DIR* d = opendir(dir[0] != 0 ? dir : ".");
    if (d == nullptr) return false;
    bool found = false;
    char best[256] = {};
    while (const dirent* entry = readdir(d)) {
        if (std::strlen(entry->d_name) != nameLength) continue;
        if (strncasecmp(entry->d_name, name, nameLength) != 0) continue;
        if (!found || std::strcmp(entry->d_name, best) < 0) {
            std::memcpy(best, entry->d_name, nameLength + 1);
            found = true;
        }
    }
    closedir(d);
    if (found) std::memcpy(name, best, nameLength);
    return found;
}

// Writes the data directory and a '/' in front when the path starts in assets\ and a
// data directory is set, and sets `written` to their length (0 otherwise). False when
// they do not fit: the path must then fail, not be looked up elsewhere.
bool DataDirectoryPrefix(const char* enginePath, char* out, size_t outSize, size_t& written) {
    written = 0;
    const char* dir = DataDirectory();
    if (dir[0] == 0 || strncasecmp(enginePath, "assets", 6) != 0 ||
        (enginePath[6] != '\\' && enginePath[6] != '/')) {
        return true;
    }
    const size_t n = std::strlen(dir);
    if (n + 2 > outSize) return false;
    // Only the front of the path: the rest is written after it.
    std::copy(dir, dir + n, out);
    out[n] = '/';
    written = n + 1;
    return true;
}

} // namespace

bool ResolveEnginePath(const char* enginePath, char* out, size_t outSize) {
    if (outSize == 0) return false;
    size_t prefix = 0;
    const bool prefixFits = DataDirectoryPrefix(enginePath, out, outSize, prefix);
    size_t length = prefix + std::strlen(enginePath);
    if (!prefixFits || length + 1 > outSize) {
        out[0] = 0;
        return false;
    }
    for (size_t i = 0; i + prefix <= length; ++i) {
        out[prefix + i] = enginePath[i] == '\\' ? '/' : enginePath[i];
    }
    if (Exists(out)) return true;

    // Walk the components; out[0..start) is the directory resolved so far. Once a
    // component matches nothing, the rest stays as written and the open fails normally.
    size_t start = 0;
    while (start < length) {
        if (out[start] == '/') {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < length && out[end] != '/') ++end;
        char saved = out[end];
        out[end] = 0;
        bool exact = Exists(out);
        if (!exact) {
            // The directory part is out[0..start) without its trailing slash,
            // except for the root itself.
            char dir[4096];
            size_t dirLength = start;
            if (dirLength > 1 && out[dirLength - 1] == '/') --dirLength;
            if (dirLength >= sizeof(dir)) {
                out[end] = saved;
                break;
            }
            std::memcpy(dir, out, dirLength);
            dir[dirLength] = 0;
            if (!MatchIgnoringCase(dir, out + start, end - start)) {
                out[end] = saved;
                break;
            }
        }
        out[end] = saved;
        start = end;
    }
    return true;
}

} // namespace taruk_posix
