// SPDX-License-Identifier: MIT
// The tools' file layer on Windows, on the program's own win32 file layer: reading through
// platform::FileOpenRead (regular files only), whole files written through
// platform::FileReplace (a temporary file moved over the target). A batch writes each
// file under its temporary name as it is added, so that a full disk stops it before any
// target changes, and gives them their names at Commit.
// Before each write, what writers that were killed left beside the target is removed.
// Paths are UTF-8, handed to the system's wide calls; errors are in the system's words.

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "common/file_io.h"
#include "common/temporary_name.h"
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

// `size` keeps the full length even when `limit` cuts the read short; ReadWholeFile relies on that
// to detect a file that is too large.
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
    // The limit bounds the memory used before the size is judged: with `maxBytes` 100, a 500-byte
    // file costs 101 bytes, then is refused because `size` is 500.
    if (!ReadFileStart(path, maxBytes + 1, bytes, size, error)) return false;
    if (size > maxBytes) {
        error = "has " + std::to_string(size) + " bytes, more than the " +
                std::to_string(maxBytes) + " " + tooLarge;
        return false;
    }
    return true;
}

namespace {

// The temporary files that writers killed part-way left in one directory (their full
// wide paths), by the name of the file each was for.
using StaleTemporaries = std::map<std::string, std::vector<std::wstring>>;

// Gone only when the system says no process has that id, or the one that has it has
// ended; a process that cannot be opened for any other reason (another user's, say)
// may still be writing, and its files are left alone.
bool ProcessIsGone(long pid) {
    if (static_cast<DWORD>(pid) == GetCurrentProcessId()) return false;
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(process, &code) != 0 && code != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}

// A plain file: no folder, and no link or other reparse point (whatever such a thing
// leads to is not a writer's file).
bool IsPlainFile(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// The folder part of a target, with its separator ("" for the working directory).
std::string FolderOf(const std::string& target) {
    const size_t slash = target.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

// Each folder is listed once per run, by its full name (a tool that writes many files
// beside each other does not read the folder again for each).
StaleTemporaries& ListStaleTemporaries(const std::string& folder) {
    static std::map<std::wstring, StaleTemporaries> listed;
    const std::wstring wideFolder = taruk_win32::Wide(folder);
    wchar_t full[32768];
    const DWORD n =
        GetFullPathNameW(wideFolder.empty() ? L"." : wideFolder.c_str(), 32768, full, nullptr);
    const std::wstring key = n > 0 && n < 32768 ? std::wstring(full, n) : wideFolder;
    auto found = listed.find(key);
    if (found != listed.end()) return found->second;
    StaleTemporaries& stale = listed[key];
    WIN32_FIND_DATAW entry{};
    const HANDLE listing = FindFirstFileExW((wideFolder + L"*").c_str(), FindExInfoBasic, &entry,
                                            FindExSearchNameMatch, nullptr, 0);
    if (listing == INVALID_HANDLE_VALUE) return stale;
    do {
        long pid = 0;
        std::string forName;
        if (IsPlainFile(entry.dwFileAttributes) &&
            ParseTemporaryName(taruk_win32::Utf8(entry.cFileName), pid, forName) &&
            !forName.empty() && ProcessIsGone(pid)) {
            stale[forName].push_back(wideFolder + entry.cFileName);
        }
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return stale;
}

// Removes what writers that were killed left beside `target` (NAME.<pid>.<n>.tmp of a
// process that is gone), before a new one is written there.
void RemoveStaleTemporaries(const std::string& target) {
    const std::string folder = FolderOf(target);
    StaleTemporaries& stale = ListStaleTemporaries(folder);
    const auto it = stale.find(target.substr(folder.size()));
    if (it == stale.end()) return;
    for (const std::wstring& path : it->second) {
        // Looked at again: it may have been replaced since the folder was listed.
        if (IsPlainFile(GetFileAttributesW(path.c_str()))) DeleteFileW(path.c_str());
    }
    stale.erase(it);
}

} // namespace

bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string& error) {
    RemoveStaleTemporaries(path);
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
    RemoveStaleTemporaries(path);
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
