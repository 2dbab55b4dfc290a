// SPDX-License-Identifier: MIT
// The tools' file layer on Windows, on the program's own win32 file layer: reading through
// platform::FileOpenRead (regular files only), whole files written through
// platform::FileReplace (a temporary file moved over the target). A batch writes each
// file under its temporary name as it is added, so that a full disk stops it before any
// target changes, and gives them their names at Commit.
// Paths are UTF-8, handed to the system's wide calls; errors are in the system's words.

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "common/file_io.h"
#include "platform/platform.h"
#include "platform/win32/win32_file_replace.h"
#include "platform/win32/win32_text.h"

namespace {

bool IsDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(taruk_win32::Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool OpenRegular(const std::string& path, platform::File& file, uint64_t& size,
                 std::string& error) {
    if (IsDirectory(path)) {
        error = "is a directory, not a file";
        return false;
    }
    if (!platform::FileOpenRead(path.c_str(), file)) {
        error = errno == EINVAL ? "is not a regular file"
                                : std::string("cannot be opened: ") + platform::FileErrorText();
        return false;
    }
    if (!platform::FileSize(file, size)) {
        error = "cannot be measured";
        platform::FileClose(file);
        return false;
    }
    return true;
}

} // namespace

std::string NotRegularFileReason(uint32_t) {
    return "is not a regular file";
}

bool ReadFileStart(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                   uint64_t& size, std::string& error) {
    platform::File file;
    if (!OpenRegular(path, file, size, error)) return false;
    bytes.resize(static_cast<size_t>(size < limit ? size : limit));
    const int64_t got = platform::FileRead(file, bytes.data(), bytes.size());
    platform::FileClose(file);
    if (got < 0) {
        error = "cannot be read";
        return false;
    }
    bytes.resize(static_cast<size_t>(got)); // the file may have shrunk while it was read
    return true;
}

bool ReadWholeFile(const std::string& path, uint64_t maxBytes, const char* tooLarge,
                   std::vector<uint8_t>& bytes, std::string& error) {
    uint64_t size = 0;
    if (!ReadFileStart(path, maxBytes + 1, bytes, size, error)) return false;
    if (size > maxBytes) {
        error = "has " + std::to_string(size) + " bytes, more than the " +
                std::to_string(maxBytes) + " " + tooLarge;
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string& error) {
    if (IsDirectory(path)) {
        error = "is a directory, not a file; it is left as it is";
        return false;
    }
    if (!platform::FileReplace(path.c_str(), data, size, nullptr, 0)) {
        error = std::string("cannot be written: ") + platform::FileErrorText();
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
    return WriteWholeFile(path, bytes.data(), bytes.size(), error);
}

struct FileBatch::Pending {
    std::string path;
    taruk_win32::PreparedFile prepared;
    bool existed = false; // the target was there before: a rollback cannot bring it back
    bool committed = false;
};

FileBatch::FileBatch() = default;

FileBatch::~FileBatch() {
    Abandon();
}

void FileBatch::Abandon() {
    for (const auto& p : pending_) taruk_win32::AbandonReplacement(p->prepared);
    pending_.clear();
}

bool FileBatch::Add(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
    if (IsDirectory(path)) {
        error = "is a directory, not a file; it is left as it is";
        Abandon();
        return false;
    }
    auto p = std::make_unique<Pending>();
    p->path = path;
    const std::wstring local = taruk_win32::LocalPath(path.c_str());
    p->existed = GetFileAttributesW(local.c_str()) != INVALID_FILE_ATTRIBUTES;
    const uint32_t code =
        taruk_win32::PrepareReplacement(local, bytes.data(), bytes.size(), nullptr, 0, p->prepared);
    if (code != ERROR_SUCCESS) {
        taruk_win32::NoteFileError(code);
        error = std::string("cannot be written: ") + platform::FileErrorText();
        Abandon();
        return false;
    }
    pending_.push_back(std::move(p));
    return true;
}

bool FileBatch::Commit(std::string& failedPath, std::string& error) {
    for (const auto& p : pending_) {
        const uint32_t code = taruk_win32::CommitReplacement(p->prepared);
        if (code != ERROR_SUCCESS) {
            taruk_win32::NoteFileError(code);
            failedPath = p->path;
            error = std::string("cannot be written: ") + platform::FileErrorText();
            for (const auto& done : pending_) {
                if (done->committed && !done->existed) DeleteFileW(done->prepared.target.c_str());
            }
            Abandon();
            return false;
        }
        p->committed = true;
    }
    Abandon(); // nothing left pending: only frees
    return true;
}

// The volume and file index say which file a name reaches, links and other spellings
// of the path included; a directory is opened for its attributes only.
bool IdentifyFile(const std::string& path, FileIdentity& identity) {
    const HANDLE h = CreateFileW(taruk_win32::Wide(path).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (!ok) return false;
    identity.device = info.dwVolumeSerialNumber;
    identity.index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return true;
}
