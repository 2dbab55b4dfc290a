// SPDX-License-Identifier: MIT
// Reading files by the engine's path on kernel32: CreateFileW (read access, shared for
// reading, existing files only), GetFileSize, ReadFile, CloseHandle. The engine's paths
// are Windows paths already, in UTF-8, and the file system ignores the case of names;
// assets\ comes from beside the program when the working directory has none.
#include <windows.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/win32/win32_text.h"

namespace {

// ReadFile takes at most a DWORD per call.
constexpr size_t kMaxChunk = 1u << 30;

HANDLE Handle(const platform::File& file) {
    return static_cast<HANDLE>(file.handle);
}

} // namespace

namespace platform {

bool FileOpenRead(const char* enginePath, File& file) {
    file.handle = nullptr;
    const std::wstring path = taruk_win32::LocalPath(enginePath);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        taruk_win32::NoteFileError(code);
        errno = code == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
        return false;
    }
    // Directories do not open without backup semantics; pipes and devices can, and
    // are turned away before the first read.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        taruk_win32::NoteFileError(ERROR_BAD_FILE_TYPE);
        errno = EINVAL;
        return false;
    }
    file.handle = h;
    return true;
}

bool FileSize(const File& file, uint64_t& size) {
    if (file.handle == nullptr) return false;
    DWORD high = 0;
    const DWORD low = GetFileSize(Handle(file), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
    size = (static_cast<uint64_t>(high) << 32) | low;
    return true;
}

int64_t FileRead(const File& file, void* buffer, size_t n) {
    if (file.handle == nullptr) return -1;
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < n) {
        const size_t chunk = n - done < kMaxChunk ? n - done : kMaxChunk;
        DWORD got = 0;
        if (!ReadFile(Handle(file), out + done, static_cast<DWORD>(chunk), &got, nullptr)) {
            return -1;
        }
        if (got == 0) break; // the end of the file
        done += got;
    }
    return static_cast<int64_t>(done);
}

void FileClose(File& file) {
    if (file.handle != nullptr) CloseHandle(Handle(file));
    file.handle = nullptr;
}

} // namespace platform
