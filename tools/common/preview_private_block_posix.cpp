// SPDX-License-Identifier: MIT
// The private preview block on POSIX: the shared-memory layer's blocks are mode 0600
// (set again after shm_open, whatever the umask) and owned by this user already.
#ifndef _WIN32

#include "common/preview_private_block.h"

bool CreatePreviewBlock(const char* name, size_t bytes, platform::SharedMemory& out) {
    return platform::SharedMemoryCreate(name, bytes, out);
}

#endif // _WIN32
