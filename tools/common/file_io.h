// SPDX-License-Identifier: MIT
// The tools' one way in and out of files. Coming in: a regular file only (a FIFO or a
// device never blocks the tool, it is refused before the first read), read with memory
// bounded by a cap that fits what the file should be. Going out: the whole file or
// nothing, through the same writer as the program's screenshots (a fresh temporary file
// beside the target, flushed and renamed; a link at the target is replaced, never written
// through; a directory or device standing there is refused). Errors are phrases without
// the path ("is a directory, not a file"), for the caller to put after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A generous bound for text the tools read whole (level sources, key scripts).
constexpr uint64_t kMaxTextFileBytes = uint64_t{16} << 20;

// Reads at most `limit` bytes of a regular file; `size` is its full length, which may be
// more (for formats whose own reader judges the size).
bool ReadFileStart(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                   uint64_t& size, std::string& error);

// Reads a whole regular file of at most `maxBytes`. A larger one is refused with
// "has N bytes, more than the MAX " + `tooLarge` ("bytes a level file can have", ...).
bool ReadWholeFile(const std::string& path, uint64_t maxBytes, const char* tooLarge,
                   std::vector<uint8_t>& bytes, std::string& error);
bool ReadWholeText(const std::string& path, uint64_t maxBytes, const char* tooLarge,
                   std::string& text, std::string& error);

// "is a directory, not a file", "is a FIFO, not a regular file", ... for a refused
// st_mode; also what the writer says of a target it will not replace.
std::string NotRegularFileReason(uint32_t mode);

// Replaces `path` with exactly these bytes, or leaves it (and its directory) as it was;
// `error` then reads well after "cannot write PATH: ". First the temporary files that
// writers killed part-way left beside it (NAME.<pid>.<n>.tmp, regular files of a
// process that is gone) are removed.
bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string& error);
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// Several files that appear together or not at all. Add writes each one completely under
// a temporary name beside its target; Commit then gives them their names. When an Add
// fails, or the batch ends without a Commit, every temporary file is removed and no
// target has changed. Should a rename fail part-way through Commit, the files the batch
// had created are removed again (files it replaced keep their new content).
class FileBatch {
public:
    FileBatch();
    ~FileBatch();
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;

    bool Add(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
    // On failure, `failedPath` names the file whose rename failed.
    bool Commit(std::string& failedPath, std::string& error);

private:
    struct Pending;
    std::vector<std::unique_ptr<Pending>> pending_;
    void Abandon();
};

// Which file a path names, for telling whether two paths are one file: the device and
// inode (on Windows the volume serial number and file index). False when the path
// names nothing that can be looked at.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};
bool IdentifyFile(const std::string& path, FileIdentity& identity);

// True when writing `output` would replace `input`: both name the same existing file
// (through a link or another spelling of the path), or neither exists yet and the
// paths are the same once made absolute.
bool IsSameFile(const std::string& output, const std::string& input);

// A tool's guard before it opens anything for writing: the first of `inputs` that
// `output` would replace, as "the output 'OUT' is the input 'IN'" in `error`; empty
// inputs are skipped. True when the output spares them all.
bool OutputSparesInputs(const std::string& output, const std::vector<std::string>& inputs,
                        std::string& error);

// Flushes and closes standard output and says whether everything written to it arrived
// (a full disk or a closed pipe is a failure the tool must report, not exit 0 on).
bool FinishStandardOutput(std::string& error);
// The end of a tool's main: returns `code`, or, when standard output could not be
// written, says so on standard error as "TOOL: ..." and returns 1 (or `code` if that is
// already a failure).
int FinishToolOutput(const char* tool, int code);

// Makes an exception that nothing caught end the tool with its reason on standard error
// ("TOOL: stopped by an unexpected error: ...") and exit code 1, instead of an abort.
void InstallLastResortHandler(const char* tool);

// A write past a file-size limit (ulimit -f) then fails with EFBIG, which the tool
// reports like a full disk, instead of the signal ending the tool half-way.
void IgnoreFileSizeSignal();
