// SPDX-License-Identifier: MIT
// The private preview block on Windows: a file mapping created with a security descriptor
// whose access list grants this process's user alone. The mapping's default security
// comes from the token's default access list, which on Windows also admits the system
// and the administrators, and under Wine is none at all (anyone may open the block).
#ifdef _WIN32

#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "common/preview_private_block.h"
#include "platform/win32/win32_text.h"

namespace {

// A security descriptor whose access list grants everything to the account this process
// runs as and nothing to anyone else ("P": no entries inherited either). LocalFree it.
PSECURITY_DESCRIPTOR CurrentUserOnly() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    // TOKEN_USER holds a pointer: the buffer keeps its alignment.
    std::vector<uint64_t> buffer((size + sizeof(uint64_t) - 1) / sizeof(uint64_t));
    const bool known =
        size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) != 0;
    CloseHandle(token);
    wchar_t* sid = nullptr;
    if (!known ||
        !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
        return nullptr;
    }
    const std::wstring sddl = std::wstring(L"D:P(A;;GA;;;") + sid + L")";
    LocalFree(sid);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        return nullptr;
    }
    return descriptor;
}

} // namespace

bool CreatePreviewBlock(const char* name, size_t bytes, platform::SharedMemory& out) {
    out = platform::SharedMemory{};
    PSECURITY_DESCRIPTOR descriptor = CurrentUserOnly();
    if (descriptor == nullptr) {
        errno = EACCES; // no block at all rather than one others could open
        return false;
    }
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = descriptor;
    const uint64_t size = bytes;
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE,
                                        static_cast<DWORD>(size >> 32), static_cast<DWORD>(size),
                                        taruk_win32::Wide(name).c_str());
    const DWORD created = GetLastError();
    LocalFree(descriptor);
    // A name taken by an object of another kind or of another user is refused as
    // ERROR_ACCESS_DENIED: for the caller it is taken all the same.
    if (mapping == nullptr) {
        errno = created == ERROR_ACCESS_DENIED ? EEXIST : ENOMEM;
        return false;
    }
    if (created == ERROR_ALREADY_EXISTS) {
        CloseHandle(mapping);
        errno = EEXIST;
        return false;
    }
    void* view = MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, bytes);
    if (view == nullptr) {
        CloseHandle(mapping);
        errno = ENOMEM;
        return false;
    }
    out.mapping = mapping;
    out.base = static_cast<uint8_t*>(view);
    out.bytes = bytes;
    return true;
}

#endif // _WIN32
