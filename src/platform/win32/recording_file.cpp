// SPDX-License-Identifier: MIT
// The recording's file on Windows: begun under a fresh temporary name beside its target
// (CreateFileW with CREATE_NEW, by its UTF-8 name), written in binary mode so its lines
// end as the Linux recorder's do, and moved over the target once its first line is on
// disk.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/shared/key_recorder.h"
#include "platform/win32/win32_text.h"

namespace {

constexpr int kNameAttempts = 100; // fresh temporary names tried before giving up

HANDLE CreateTemporary(const char* path, std::string& temporary, DWORD& failure) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary = std::string(path) + "." + std::to_string(GetCurrentProcessId()) + "." +
                    std::to_string(attempt) + ".tmp";
        HANDLE h = CreateFileW(win32_text::WideFromUtf8(temporary).c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        failure = GetLastError();
        if (failure != ERROR_FILE_EXISTS && failure != ERROR_ALREADY_EXISTS) break;
    }
    temporary.clear();
    return INVALID_HANDLE_VALUE;
}

} // namespace

FILE* OpenRecordingFile(const char* path, std::string& temporary, std::string& error) {
    const DWORD attributes = GetFileAttributesW(win32_text::WideFromUtf8(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = "it is a folder";
        return nullptr;
    }
    DWORD failure = 0;
    HANDLE h = CreateTemporary(path, temporary, failure);
    if (h == INVALID_HANDLE_VALUE) {
        error = win32_text::SystemErrorText(failure);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        RemoveRecordingFile(temporary);
        temporary.clear();
        error = "it cannot be written";
        return nullptr;
    }
    FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        _close(fd);
        RemoveRecordingFile(temporary);
        temporary.clear();
        error = "it cannot be written";
    }
    return file;
}

bool RenameRecordingFile(const std::string& temporary, const std::string& target) {
    // The file stays open for the rest of the session: Windows renames an open file only
    // when it was opened with FILE_SHARE_DELETE, as CreateTemporary does.
    return MoveFileExW(win32_text::WideFromUtf8(temporary).c_str(),
                       win32_text::WideFromUtf8(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void RemoveRecordingFile(const std::string& temporary) {
    DeleteFileW(win32_text::WideFromUtf8(temporary).c_str());
}
