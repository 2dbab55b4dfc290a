// SPDX-License-Identifier: MIT
// Fault injection for the file-replacement writer of every backend, so its failure
// paths can be exercised on any file system: a disk that fills up, writes that
// deliver less than asked, a flush to disk that fails. Production code never sets it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace taruk_platform {

struct WriteFaults {
    // After this many bytes of the file have been written, the next write fails as on
    // a full disk; -1 never fails.
    int64_t failAfterBytes = -1;
    // Each write call delivers at most this many bytes; 0 delivers all it is given.
    size_t maxBytesPerWrite = 0;
    bool failSync = false; // flushing the new file to disk fails
};

// Applies to the next platform::FileReplace call only, then the faults are cleared.
void SetWriteFaults(const WriteFaults& faults);

} // namespace taruk_platform
