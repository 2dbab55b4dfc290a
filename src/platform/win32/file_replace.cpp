// Whole-file replacement on kernel32: the new content goes to a fresh temporary file
// beside the target (CreateFileA, no sharing), is written and flushed, and only then
// moved over the target with MoveFileExA (replace, write-through), so a failed or
// short write never damages the file that was there before.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/shared/write_faults.h"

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

namespace platform {

bool FileReplace(const char* enginePath, const void* a, size_t na, const void* b, size_t nb) {
    const taruk_platform::WriteFaults faults = gFaults;
    gFaults = taruk_platform::WriteFaults{};

    char temporary[MAX_PATH];
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kNameAttempts && h == INVALID_HANDLE_VALUE; ++attempt) {
        const int n = std::snprintf(temporary, sizeof temporary, "%s.%lu.%u.tmp", enginePath,
                                    GetCurrentProcessId(), gTemporarySerial++);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof temporary) return false;
        h = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (h == INVALID_HANDLE_VALUE) return false;

    uint64_t written = 0;
    bool ok = WriteAll(h, a, na, written, faults) && WriteAll(h, b, nb, written, faults);
    ok = ok && !faults.failSync && FlushFileBuffers(h) != 0;
    ok = CloseHandle(h) != 0 && ok;
    ok = ok && MoveFileExA(temporary, enginePath,
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) {
        DeleteFileA(temporary);
        return false;
    }
    return true;
}

} // namespace platform
