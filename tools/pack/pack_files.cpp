// The pack encoder, the words for the engine reader's verdicts, and the file helpers
// of the texture-pack verbs.
#include "pack/pack_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/fixed.h"

namespace {

constexpr uint32_t kTexelMask = 0x00FFFFFF; // the pack's texels are 0x00RRGGBB

} // namespace

std::string SlotImageName(uint32_t slot) {
    char name[32];
    std::snprintf(name, sizeof name, "slot-%02u.bmp", slot);
    return name;
}

std::vector<uint8_t> EncodeTexturePack(const std::vector<Image>& slots) {
    std::vector<uint8_t> out(kTexturePackHeaderBytes + slots.size() * size_t{kTextureBytes});
    std::memcpy(out.data(), kTexturePackMagic, 4);
    fx::StoreU16(&out[4], kTexturePackVersion);
    fx::StoreU16(&out[6], static_cast<uint16_t>(slots.size()));
    uint8_t* p = out.data() + kTexturePackHeaderBytes;
    for (const Image& slot : slots) {
        for (uint32_t pixel : slot.pixels) {
            fx::StoreU32(p, pixel & kTexelMask);
            p += 4;
        }
    }
    return out;
}

#ifndef _WIN32 // the Windows forms are in pack_files_win32.cpp

bool ReadFileStart(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                   uint64_t& size, std::string& error) {
    // Non-blocking, so that a FIFO given by mistake is refused instead of waited on.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a directory, not a file" : "is not a regular file";
        close(fd);
        return false;
    }
    size = static_cast<uint64_t>(st.st_size);
    bytes.resize(static_cast<size_t>(size < limit ? size : limit));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot be read: ") + std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) break; // the file shrank while it was read
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    close(fd);
    return true;
}

bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot create a file beside it: " + std::string(std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; the result gets the mode any new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0;
    int failure = errno;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            failure = n < 0 ? errno : ENOSPC;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    if (ok && fsync(fd) != 0) {
        ok = false;
        failure = errno;
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        error = std::strerror(failure);
    }
    return ok;
}

bool MakeDirectories(const std::string& dir, std::string& error) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') continue;
        const std::string prefix = dir.substr(0, at);
        if (mkdir(prefix.c_str(), 0777) == 0 || errno == EEXIST) continue;
        error = "cannot create " + prefix + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = dir + " exists and is not a directory";
        return false;
    }
    return true;
}

#endif // _WIN32
