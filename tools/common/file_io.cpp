// SPDX-License-Identifier: MIT
// The tools' file reader and writer; the writer is the program's own replacement core.
#include "common/file_io.h"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "common/console_text.h"
#include "common/utf8_path.h"

#ifndef _WIN32
#include "common/temporary_name.h"
#include "platform/posix/posix_file_replace.h"
#endif

#ifndef _WIN32 // the Windows forms are in file_io_win32.cpp

namespace {

// Opens a regular file for reading. Non-blocking, so that a FIFO or a device given by
// mistake is turned away by fstat instead of waited on in open().
int OpenRegular(const std::string& path, uint64_t& size, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = std::string("cannot be opened: ") + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = NotRegularFileReason(static_cast<uint32_t>(st.st_mode));
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    size = static_cast<uint64_t>(st.st_size);
    return fd;
}

// Reads up to bytes.size() bytes; the vector ends at what was there (a file that shrank
// while it was read is shorter, never padded).
bool ReadInto(int fd, std::vector<uint8_t>& bytes, std::string& error) {
    size_t got = 0;
    while (got < bytes.size()) {
        size_t chunk = bytes.size() - got;
        if (chunk > static_cast<size_t>(SSIZE_MAX)) chunk = static_cast<size_t>(SSIZE_MAX);
        const ssize_t n = read(fd, bytes.data() + got, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot be read: ") + std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return true;
}

} // namespace

std::string NotRegularFileReason(uint32_t mode) {
    const mode_t m = static_cast<mode_t>(mode);
    if (S_ISDIR(m)) return "is a directory, not a file";
    if (S_ISFIFO(m)) return "is a FIFO, not a regular file";
    if (S_ISCHR(m) || S_ISBLK(m)) return "is a device, not a regular file";
    if (S_ISSOCK(m)) return "is a socket, not a regular file";
    return "is not a regular file";
}

bool ReadFileStart(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                   uint64_t& size, std::string& error) {
    const int fd = OpenRegular(path, size, error);
    if (fd < 0) return false;
    bytes.resize(static_cast<size_t>(size < limit ? size : limit));
    const bool ok = ReadInto(fd, bytes, error);
    close(fd);
    return ok;
}

bool ReadWholeFile(const std::string& path, uint64_t maxBytes, const char* tooLarge,
                   std::vector<uint8_t>& bytes, std::string& error) {
    uint64_t size = 0;
    const int fd = OpenRegular(path, size, error);
    if (fd < 0) return false;
    if (size > maxBytes) {
        error = "has " + std::to_string(size) + " bytes, more than the " +
                std::to_string(maxBytes) + " " + tooLarge;
        close(fd);
        return false;
    }
    // One byte more than announced, to notice a file that grows while it is read.
    bytes.resize(static_cast<size_t>(size + 1));
    bool ok = ReadInto(fd, bytes, error);
    if (ok && bytes.size() > size) {
        error = "grew while it was read";
        ok = false;
    }
    close(fd);
    return ok;
}

namespace {

std::string DescribeReplaceFailure(const taruk_posix::ReplaceResult& r) {
    using taruk_posix::ReplaceFailure;
    switch (r.failure) {
    case ReplaceFailure::None: return std::string();
    case ReplaceFailure::NotRegularFile:
        return NotRegularFileReason(r.targetMode) + "; it is left as it is";
    case ReplaceFailure::PathTooLong: return std::strerror(ENAMETOOLONG);
    case ReplaceFailure::CreateFailed:
        return std::string("cannot create a file beside it: ") + std::strerror(r.error);
    case ReplaceFailure::WriteFailed: return std::strerror(r.error);
    case ReplaceFailure::RenameFailed:
        return std::string("cannot take its place: ") + std::strerror(r.error);
    }
    return "cannot be written";
}

} // namespace

namespace {

// The temporary files that writers killed part-way left in one directory, by the name
// of the file each was for ("" for the short hidden names, which may be anyone's).
using StaleTemporaries = std::map<std::string, std::vector<std::string>>;

bool ProcessIsGone(long pid) {
    return pid != static_cast<long>(getpid()) && kill(static_cast<pid_t>(pid), 0) != 0 &&
           errno == ESRCH;
}

// Each directory is listed once per run: a tool that writes many files beside each
// other (frames, slot pictures) does not read the directory again for each.
StaleTemporaries& ListStaleTemporaries(const std::string& dir) {
    static std::map<std::string, StaleTemporaries> listed;
    std::error_code ec; // by the absolute name: "." is another directory after a chdir
    const std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
    const std::string key = ec ? dir : absolute.lexically_normal().string();
    auto found = listed.find(key);
    if (found != listed.end()) return found->second;
    StaleTemporaries& stale = listed[key];
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return stale;
    while (const dirent* entry = readdir(d)) {
        long pid = 0;
        std::string forName;
        if (ParseTemporaryName(entry->d_name, pid, forName) && ProcessIsGone(pid)) {
            stale[forName].push_back(entry->d_name);
        }
    }
    closedir(d);
    return stale;
}

// Removes what writers that were killed left beside `target` (their process is gone;
// a live writer's files are left alone), before a new one is written there.
void RemoveStaleTemporaries(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    StaleTemporaries& stale = ListStaleTemporaries(dir);
    for (const std::string& forName : {name, std::string()}) {
        auto it = stale.find(forName);
        if (it == stale.end()) continue;
        for (const std::string& entry : it->second) {
            const std::string path = (dir == "." ? "" : dir) + entry;
            struct stat st {};
            // A regular file only: whatever else has such a name is not a writer's.
            if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
        }
        stale.erase(it);
    }
}

} // namespace

bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string& error) {
    RemoveStaleTemporaries(path);
    const taruk_posix::ReplaceResult r =
        taruk_posix::ReplaceFile(path.c_str(), data, size, nullptr, 0);
    if (r.ok()) return true;
    error = DescribeReplaceFailure(r);
    return false;
}

struct FileBatch::Pending {
    taruk_posix::PreparedFile prepared;
    bool existed = false; // the target was there before: a rollback cannot bring it back
    bool committed = false;
};

FileBatch::FileBatch() = default;

FileBatch::~FileBatch() {
    Abandon();
}

void FileBatch::Abandon() {
    for (const auto& p : pending_) taruk_posix::AbandonReplacement(p->prepared);
    pending_.clear();
}

bool FileBatch::Add(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
    RemoveStaleTemporaries(path);
    auto p = std::make_unique<Pending>();
    struct stat st {};
    p->existed = lstat(path.c_str(), &st) == 0;
    const taruk_posix::ReplaceResult r = taruk_posix::PrepareReplacement(
        path.c_str(), bytes.data(), bytes.size(), nullptr, 0, p->prepared);
    if (!r.ok()) {
        error = DescribeReplaceFailure(r);
        Abandon();
        return false;
    }
    pending_.push_back(std::move(p));
    return true;
}

bool FileBatch::Commit(std::string& failedPath, std::string& error) {
    for (const auto& p : pending_) {
        const std::string target = p->prepared.target;
        const taruk_posix::ReplaceResult r = taruk_posix::CommitReplacement(p->prepared);
        if (!r.ok()) {
            failedPath = target;
            error = DescribeReplaceFailure(r);
            for (const auto& done : pending_) {
                if (done->committed && !done->existed) unlink(done->prepared.target);
            }
            Abandon();
            return false;
        }
        p->committed = true;
    }
    Abandon(); // nothing left pending: only frees
    return true;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
    return WriteWholeFile(path, bytes.data(), bytes.size(), error);
}

bool IdentifyFile(const std::string& path, FileIdentity& identity) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    identity.device = static_cast<uint64_t>(st.st_dev);
    identity.index = static_cast<uint64_t>(st.st_ino);
    return true;
}

#endif // _WIN32

namespace {

// The path made absolute and free of "." and ".." steps, without touching the disk
// beyond the working directory; the path itself when even that fails.
std::filesystem::path AbsoluteForm(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path named = PathFromUtf8(path);
    const std::filesystem::path absolute = std::filesystem::absolute(named, ec);
    return ec ? named : absolute.lexically_normal();
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(PathFromUtf8(path), ec).type() !=
               std::filesystem::file_type::not_found &&
           !ec;
}

} // namespace

bool IsSameFile(const std::string& output, const std::string& input) {
    FileIdentity out;
    FileIdentity in;
    if (IdentifyFile(output, out) && IdentifyFile(input, in)) return out == in;
    // A name not there yet: only its own spelling can be the same file.
    if (Exists(output) && Exists(input)) return false;
    return AbsoluteForm(output) == AbsoluteForm(input);
}

bool OutputSparesInputs(const std::string& output, const std::vector<std::string>& inputs,
                        std::string& error) {
    for (const std::string& input : inputs) {
        if (input.empty() || !IsSameFile(output, input)) continue;
        error = "the output '";
        error += output;
        error += "' is the input '";
        error += input;
        error += "'";
        return false;
    }
    return true;
}

bool FinishStandardOutput(std::string& error) {
    errno = 0;
    bool ok = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    int failure = errno;
    if (std::fclose(stdout) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    // A stream error from an earlier write leaves no errno behind: say what it means.
    if (!ok) error = failure != 0 ? std::strerror(failure) : "a write failed";
    return ok;
}

int FinishToolOutput(const char* tool, int code) {
    std::string error;
    if (FinishStandardOutput(error)) return code;
    ToolPrint(stderr, "%s: cannot write the standard output: %s\n", tool, error.c_str());
    return code != 0 ? code : 1;
}

namespace {

const char* gToolName = "taruk";

[[noreturn]] void EndOnUncaughtException() {
    const char* reason = "an unknown error";
    std::string what;
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            what = e.what();
            reason = what.c_str();
        } catch (...) {
        }
    }
    ToolPrint(stderr, "%s: stopped by an unexpected error: %s\n", gToolName, reason);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

void InstallLastResortHandler(const char* tool) {
    gToolName = tool;
    std::set_terminate(EndOnUncaughtException);
}

void IgnoreFileSizeSignal() {
#ifdef SIGXFSZ // POSIX only: Windows has no signal for it
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

// The same on every platform: the bytes of ReadWholeFile as text.
bool ReadWholeText(const std::string& path, uint64_t maxBytes, const char* tooLarge,
                   std::string& text, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, maxBytes, tooLarge, bytes, error)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}
