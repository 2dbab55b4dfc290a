// SPDX-License-Identifier: MIT
// The recording's file on Windows: CreateFileW by its UTF-8 name, a link at the name
// replaced rather than followed, and only a file on disk accepted; written in binary
// mode, so its lines end as the Linux recorder's do.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/shared/key_recorder.h"
#include "platform/win32/win32_text.h"

FILE* OpenRecordingFile(const char* path, std::string& error) {
    const std::wstring name = win32_text::WideFromUtf8(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && DeleteFileW(name.c_str()) == 0) {
            error = win32_text::SystemErrorText(GetLastError());
            return nullptr;
        }
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            error = "it is a folder";
            return nullptr;
        }
    }
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = win32_text::SystemErrorText(GetLastError());
        return nullptr;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        error = "it is not a file";
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        error = "it cannot be written";
        return nullptr;
    }
    FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        _close(fd);
        error = "it cannot be written";
    }
    return file;
}
