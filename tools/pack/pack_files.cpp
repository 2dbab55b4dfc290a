// SPDX-License-Identifier: MIT
// The pack encoder and the directory helper of the texture-pack verbs.
#include "pack/pack_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/fixed.h"

namespace {

// Builds a texture pack in memory and, outside Windows, makes or removes output directories. The
// encoder fills one buffer sized up front: the header, then the texels of the slots in order. The
// two directory functions share the caller's list of created paths, which one fills and the other
// undoes and empties.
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
    // Nothing checks p against the end of the buffer, so each image must hold exactly
    // kTextureBytes / 4 pixels.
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

bool MakeDirectories(const std::string& dir, std::vector<std::string>& created,
                     std::string& error) {
    // For "/a/b" the prefixes are "/a" and "/a/b"; starting at 1 skips the root.
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') continue;
        const std::string prefix = dir.substr(0, at);
        if (mkdir(prefix.c_str(), 0777) == 0) {
            created.push_back(prefix);
            continue;
        }
        // EEXIST also covers a plain file, which the stat after the loop catches.
        if (errno == EEXIST) continue;
        error = "cannot create " + prefix + ": " + std::strerror(errno);
        // This removes everything in the list, including entries from before this call.
        RemoveDirectories(created);
        return false;
    }
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = dir + " exists and is not a directory";
        RemoveDirectories(created);
        return false;
    }
    return true;
}

void RemoveDirectories(std::vector<std::string>& created) {
    for (auto it = created.rbegin(); it != created.rend(); ++it) rmdir(it->c_str());
    created.clear();
}

#endif // _WIN32
