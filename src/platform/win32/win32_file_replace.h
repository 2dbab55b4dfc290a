// SPDX-License-Identifier: MIT
// The whole-file writer under platform::FileReplace on Windows, for the tools as well:
// a fresh temporary file beside the target (CreateFileW, created anew, no sharing),
// written and flushed, then moved over the target with MoveFileExW (replace,
// write-through). Split in two halves for files that must appear together. Paths are
// UTF-16, of any length the system takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace taruk_win32 {

struct PreparedFile {
    std::wstring target;
    std::wstring temporary; // empty when nothing is pending
};

// Writes the pieces (either may be empty) under a temporary name beside `path`. Returns
// 0, or the Windows error code of the failing step (nothing is then left behind).
uint32_t PrepareReplacement(const std::wstring& path, const void* a, size_t na, const void* b,
                            size_t nb, PreparedFile& prepared);
// Gives the prepared file its name, replacing what was there. 0, or the error code (the
// temporary file is then removed and the target untouched).
uint32_t CommitReplacement(PreparedFile& prepared);
void AbandonReplacement(PreparedFile& prepared); // removes the temporary file, if any

} // namespace taruk_win32
