// SPDX-License-Identifier: MIT
// Whole-file replacement on kernel32: the new content goes to a fresh temporary file
// beside the target (CreateFileW, no sharing), is written and flushed, and only then
// moved over the target with MoveFileExW (replace, write-through), so a failed or
// short write never damages the file that was there before.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/platform.h"
#include "platform/shared/write_faults.h"
#include "platform/win32/win32_file_replace.h"
#include "platform/win32/win32_text.h"

namespace {

constexpr int kNameAttempts = 100; // fresh temporary names tried before giving up

taruk_platform::WriteFaults gFaults; // test injection, consumed by one FileReplace
uint32_t gTemporarySerial = 0;       // makes temporary names unique within the process

// WriteFile with the injected faults applied.
bool WriteSome(HANDLE h, const uint8_t* p, size_t n, uint64_t written,
               const taruk_platform::WriteFaults& f, DWORD& put) {
    put = 0;
    if (f.failAfterBytes >= 0) {
        const uint64_t limit = static_cast<uint64_t>(f.failAfterBytes);
        if (written >= limit) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        if (n > limit - written) n = static_cast<size_t>(limit - written);
    }
    if (f.maxBytesPerWrite != 0 && n > f.maxBytesPerWrite) n = f.maxBytesPerWrite;
    constexpr size_t kMaxChunk = 1u << 30; // WriteFile takes at most a DWORD per call
    if (n > kMaxChunk) n = kMaxChunk;
    return WriteFile(h, p, static_cast<DWORD>(n), &put, nullptr) != 0;
}

// Writes all n bytes, continuing after short writes.
bool WriteAll(HANDLE h, const void* data, size_t n, uint64_t& written,
              const taruk_platform::WriteFaults& f) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        DWORD put = 0;
        if (!WriteSome(h, p, n, written, f, put) || put == 0) return false;
        p += put;
        n -= put;
        written += put;
    }
    return true;
}

} // namespace

namespace taruk_platform {
void SetWriteFaults(const WriteFaults& faults) {
    gFaults = faults;
}
} // namespace taruk_platform

namespace taruk_win32 {

uint32_t PrepareReplacement(const std::wstring& path, const void* a, size_t na, const void* b,
                            size_t nb, PreparedFile& prepared) {
    const taruk_platform::WriteFaults faults = gFaults;
    gFaults = taruk_platform::WriteFaults{};
    prepared = PreparedFile{};
    if (path.empty()) return ERROR_INVALID_NAME;
    prepared.target = path;

    std::wstring temporary;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kNameAttempts && h == INVALID_HANDLE_VALUE; ++attempt) {
        wchar_t suffix[48];
        std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L".%lu.%u.tmp",
                      GetCurrentProcessId(), gTemporarySerial++);
        temporary = path + suffix;
        h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            return GetLastError();
        }
    }
    if (h == INVALID_HANDLE_VALUE) return ERROR_FILE_EXISTS;

    uint64_t written = 0;
    bool ok = WriteAll(h, a, na, written, faults) && WriteAll(h, b, nb, written, faults);
    if (ok && faults.failSync) {
        SetLastError(ERROR_WRITE_FAULT);
        ok = false;
    }
    ok = ok && FlushFileBuffers(h) != 0;
    DWORD failure = ok ? ERROR_SUCCESS : GetLastError();
    if (CloseHandle(h) == 0 && ok) {
        ok = false;
        failure = GetLastError();
    }
    if (!ok) {
        DeleteFileW(temporary.c_str());
        return failure != ERROR_SUCCESS ? failure : ERROR_WRITE_FAULT;
    }
    prepared.temporary = temporary;
    return ERROR_SUCCESS;
}

uint32_t CommitReplacement(PreparedFile& prepared) {
    if (prepared.temporary.empty()) return ERROR_INVALID_PARAMETER;
    if (MoveFileExW(prepared.temporary.c_str(), prepared.target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        const DWORD failure = GetLastError();
        AbandonReplacement(prepared);
        return failure;
    }
    prepared.temporary.clear();
    return ERROR_SUCCESS;
}

void AbandonReplacement(PreparedFile& prepared) {
    if (!prepared.temporary.empty()) DeleteFileW(prepared.temporary.c_str());
    prepared.temporary.clear();
}

} // namespace taruk_win32

namespace platform {

// A failure leaves errno saying why, as the POSIX writer does, and the Windows code for
// FileErrorText, for the caller's message.
bool FileReplace(const char* enginePath, const void* a, size_t na, const void* b, size_t nb) {
    taruk_win32::PreparedFile prepared;
    uint32_t code =
        taruk_win32::PrepareReplacement(taruk_win32::LocalPath(enginePath), a, na, b, nb, prepared);
    if (code == ERROR_SUCCESS) code = taruk_win32::CommitReplacement(prepared);
    if (code != ERROR_SUCCESS) taruk_win32::NoteFileError(code);
    switch (code) {
    case ERROR_SUCCESS: return true;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: errno = EACCES; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_FILENAME_EXCED_RANGE: errno = ENAMETOOLONG; break;
    default: errno = EIO; break;
    }
    return false;
}

} // namespace platform

namespace {

// Makes every missing folder of `dir` (an absolute path); true when it is there at the end.
bool MakeFolders(const std::wstring& dir) {
    for (size_t at = dir.find_first_of(L"\\/", 3); at != std::wstring::npos;
         at = dir.find_first_of(L"\\/", at + 1)) {
        CreateDirectoryW(dir.substr(0, at).c_str(), nullptr);
    }
    CreateDirectoryW(dir.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(dir.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

namespace platform {

bool FileReplaceInPictures(const char* fileName, const void* a, size_t na, const void* b, size_t nb,
                           char* where, size_t whereSize) {
    wchar_t profile[32768];
    const DWORD n = GetEnvironmentVariableW(L"USERPROFILE", profile, 32768);
    if (n == 0 || n >= 32768) return false;
    const std::wstring dir = std::wstring(profile, n) + L"\\Pictures\\TARUK";
    const std::wstring path = dir + L"\\" + taruk_win32::Wide(fileName);
    const std::string text = taruk_win32::Utf8(path);
    if (text.size() >= whereSize || !MakeFolders(dir)) return false;
    taruk_win32::PreparedFile prepared;
    const DWORD saved = taruk_win32::LastFileError(); // the first failure is the one to tell
    uint32_t code = taruk_win32::PrepareReplacement(path, a, na, b, nb, prepared);
    if (code == ERROR_SUCCESS) code = taruk_win32::CommitReplacement(prepared);
    taruk_win32::NoteFileError(saved);
    if (code != ERROR_SUCCESS) return false;
    std::memcpy(where, text.c_str(), text.size() + 1);
    return true;
}

} // namespace platform
