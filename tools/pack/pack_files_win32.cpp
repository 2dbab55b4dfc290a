// The file helpers of the texture-pack verbs on Windows, on the program's own file
// layer: reading through platform::FileOpenRead, writing whole files through
// platform::FileReplace (a temporary file moved over the target), and directories
// with CreateDirectoryA.
#ifdef _WIN32

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "pack/pack_files.h"
#include "platform/platform.h"

bool ReadFileStart(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                   uint64_t& size, std::string& error) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = "is a directory, not a file";
        return false;
    }
    platform::File file;
    if (!platform::FileOpenRead(path.c_str(), file)) {
        error = errno == EINVAL ? "is not a regular file"
                                : std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    if (!platform::FileSize(file, size)) {
        error = "cannot be measured";
        platform::FileClose(file);
        return false;
    }
    bytes.resize(static_cast<size_t>(size < limit ? size : limit));
    const int64_t got = platform::FileRead(file, bytes.data(), bytes.size());
    platform::FileClose(file);
    if (got < 0) {
        error = "cannot be read";
        return false;
    }
    bytes.resize(static_cast<size_t>(got)); // the file may have shrunk while it was read
    return true;
}

bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
    if (!platform::FileReplace(path.c_str(), bytes.data(), bytes.size(), nullptr, 0)) {
        error = "cannot be written (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    return true;
}

bool MakeDirectories(const std::string& dir, std::string& error) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/' && dir[at] != '\\') continue;
        const std::string prefix = dir.substr(0, at);
        if (prefix.size() == 2 && prefix[1] == ':') continue; // a drive, "C:"
        if (CreateDirectoryA(prefix.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
            continue;
        }
        error =
            "cannot create " + prefix + " (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    const DWORD attributes = GetFileAttributesA(dir.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error = dir + " exists and is not a directory";
        return false;
    }
    return true;
}

#endif // _WIN32
