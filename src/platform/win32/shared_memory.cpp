// SPDX-License-Identifier: MIT
// Named shared memory for the preview link on kernel32 file mappings. The view is
// mapped at exactly the size asked for, so a block created smaller cannot be mapped
// and never faults. No wait on a word crosses processes here: waiting is sleeping.
#include <windows.h>

#include <cerrno>

#include "platform/platform.h"

namespace {

constexpr DWORD kReadWrite = FILE_MAP_READ | FILE_MAP_WRITE; // 6

bool MapWhole(HANDLE mapping, size_t bytes, platform::SharedMemory& out) {
    void* view = MapViewOfFile(mapping, kReadWrite, 0, 0, bytes);
    if (view == nullptr) return false;
    out.mapping = mapping;
    out.base = static_cast<uint8_t*>(view);
    out.bytes = bytes;
    return true;
}

} // namespace

namespace platform {

bool SharedMemoryOpen(const char* name, size_t minBytes, SharedMemory& out) {
    out = SharedMemory{};
    HANDLE mapping = OpenFileMappingA(kReadWrite, FALSE, name);
    if (mapping == nullptr) {
        errno = ENOENT;
        return false;
    }
    if (!MapWhole(mapping, minBytes, out)) {
        CloseHandle(mapping);
        errno = EINVAL;
        return false;
    }
    return true;
}

// The mapping gets the default security of the creator's token, which is not this user
// alone: on Windows its default access list also admits the system and the
// administrators, and under Wine there is no access list at all, so anyone may open it.
// The tools that start a viewer make their blocks with an access list of their own
// (tools/common/preview_private_block_win32.cpp); the tests' blocks come from here.
bool SharedMemoryCreate(const char* name, size_t bytes, SharedMemory& out) {
    out = SharedMemory{};
    const uint64_t size = bytes;
    HANDLE mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                           static_cast<DWORD>(size >> 32), static_cast<DWORD>(size), name);
    if (mapping == nullptr) {
        errno = GetLastError() == ERROR_ACCESS_DENIED ? EEXIST : ENOMEM;
        return false;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mapping);
        errno = EEXIST;
        return false;
    }
    if (!MapWhole(mapping, bytes, out)) {
        CloseHandle(mapping);
        errno = ENOMEM;
        return false;
    }
    return true;
}

void SharedMemoryClose(SharedMemory& memory) {
    if (memory.base != nullptr) UnmapViewOfFile(memory.base);
    if (memory.mapping != nullptr) CloseHandle(static_cast<HANDLE>(memory.mapping));
    memory = SharedMemory{};
}

// A mapping's name lasts as long as some handle to it is open; there is nothing to
// remove beforehand.
bool SharedMemoryRemove(const char*) {
    return true;
}

void WaitForWordChange(const uint32_t*, uint32_t, uint32_t timeoutMs) {
    Sleep(timeoutMs);
}

void WakeWordWaiters(const uint32_t*) {}

// A section keeps its size while any view of it is mapped, so there is no fault to catch.
bool SharedMemoryGuarded(const SharedMemory&, void (*body)(void*), void* context) {
    body(context);
    return true;
}

} // namespace platform
