// SPDX-License-Identifier: MIT
// The whole-file writer under platform::FileReplace, on local paths, for the tools as
// well: a fresh temporary file beside the target (created exclusively, never through a
// link), written, flushed to disk and renamed over the target together with a flush of
// the directory. A link standing at the target is replaced, never written through; a
// target that exists as anything but a regular file or a link is refused.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

namespace taruk_posix {

enum class ReplaceFailure : uint8_t {
    None,
    PathTooLong,    // the path, or the temporary name beside it, does not fit
    NotRegularFile, // the target exists and is a directory, device, FIFO or socket
    CreateFailed,   // no temporary file could be made beside the target
    WriteFailed,    // a write, the flush to disk or the close failed
    RenameFailed,   // the finished file could not take the target's name
};

struct ReplaceResult {
    ReplaceFailure failure = ReplaceFailure::None;
    int error = 0;           // errno of the failing call (EISDIR, ENOSPC, ...); 0 on success
    uint32_t targetMode = 0; // the refused target's st_mode, for NotRegularFile
    bool ok() const { return failure == ReplaceFailure::None; }
};

// Writes the pieces (either may be empty) as the whole new content of `path`. On any
// failure the old file, if any, is untouched and no temporary file is left behind.
ReplaceResult ReplaceFile(const char* path, const void* a, size_t na, const void* b, size_t nb);

// The two halves of ReplaceFile, for several files that must appear together: prepare
// each (its content complete and on disk under a temporary name beside it), then commit
// them all, or abandon them all when one could not be prepared.
struct PreparedFile {
    char target[PATH_MAX] = {};
    char temporary[PATH_MAX] = {}; // empty when nothing is pending
};
ReplaceResult PrepareReplacement(const char* path, const void* a, size_t na, const void* b,
                                 size_t nb, PreparedFile& prepared);
ReplaceResult CommitReplacement(PreparedFile& prepared);
void AbandonReplacement(PreparedFile& prepared); // removes the temporary file, if any

} // namespace taruk_posix
