// SPDX-License-Identifier: MIT
// taruk-pack extract and generated: a pack checked by the game's own reader, or the
// generated textures, written out as one BMP per slot in the order build takes them.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "common/console_text.h"
#include "common/level_rules_text.h"
#include "common/printable.h"
#include "common/utf8_path.h"
#include "pack/pack_files.h"
#include "pack/pack_verbs.h"
#include "world/loader_staging.h"
#include "world/textures.h"

namespace {

Image TextureImage(const uint32_t* texels) {
    Image image;
    image.width = kTextureSize;
    image.height = kTextureSize;
    image.pixels.assign(texels, texels + kTexelsPerTexture);
    return image;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

// One picture to write: its name in the output directory and its texels.
struct OutputPicture {
    std::string name;
    const uint32_t* texels;
};

// Writes every picture into `dir`, or none: each is complete on disk before any gets its
// name, and on a failure the directories this run made are removed again. None may take
// the place of `input`, the file the pictures come from (empty: none).
bool WritePictures(const char* verb, const std::string& dir,
                   const std::vector<OutputPicture>& pictures, const std::string& input) {
    std::string error;
    for (const OutputPicture& picture : pictures) {
        if (!OutputSparesInputs(JoinPath(dir, picture.name), {input}, error)) {
            ToolPrint(stderr, "taruk-pack %s: %s; nothing was written\n", verb,
                      Printable(error).c_str());
            return false;
        }
    }
    std::vector<std::string> created;
    if (!MakeDirectories(dir, created, error)) {
        ToolPrint(stderr, "taruk-pack %s: %s\n", verb, Printable(error).c_str());
        return false;
    }
    FileBatch batch;
    std::string failed;
    bool ok = true;
    for (const OutputPicture& picture : pictures) {
        const std::string path = JoinPath(dir, picture.name);
        if (!batch.Add(path, EncodeBmp(TextureImage(picture.texels)), error)) {
            failed = path;
            ok = false;
            break;
        }
    }
    ok = ok && batch.Commit(failed, error);
    if (!ok) {
        RemoveDirectories(created);
        ToolPrint(stderr, "taruk-pack %s: cannot write %s: %s; nothing was written\n", verb,
                  Printable(failed).c_str(), Printable(error).c_str());
    }
    return ok;
}

// Slot pictures past the pack's last slot, left by an earlier extract: a build from
// "slot-*.bmp" would take them too.
void WarnAboutStaleSlots(const std::string& dir, uint32_t count) {
    std::string stale;
    for (uint32_t slot = count; slot < static_cast<uint32_t>(kTextureSlots); ++slot) {
        std::error_code ec;
        if (std::filesystem::exists(PathFromUtf8(JoinPath(dir, SlotImageName(slot))), ec)) {
            stale += (stale.empty() ? "" : ", ") + SlotImageName(slot);
        }
    }
    if (stale.empty()) return;
    ToolPrint(stderr,
              "taruk-pack extract: note: %s also holds %s from before; this pack has %u "
              "slot%s\n",
              Printable(dir).c_str(), Printable(stale).c_str(), count, count == 1 ? "" : "s");
}

} // namespace

int RunExtract(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        if (argv[i][0] == '-' && argv[i][1] != '\0') {
            ToolPrint(stderr, "taruk-pack extract: unknown option '%s'\n",
                      PrintableWord(argv[i]).c_str());
            ToolPrint(stderr, "usage: taruk-pack extract PACK.bin OUTDIR\n");
            return kExitUnknownOption;
        }
    }
    if (argc != 2 || argv[0][0] == '-' || argv[1][0] == '-') {
        ToolPrint(stderr, "usage: taruk-pack extract PACK.bin OUTDIR\n");
        return 1;
    }
    const std::string packPath = argv[0];
    const std::string dir = argv[1];
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    std::string error;
    // One byte more than the largest pack is read, which shows a file too long.
    if (!ReadFileStart(packPath, kLargestTexturePackBytes + 1, bytes, size, error)) {
        ToolPrint(stderr, "taruk-pack extract: cannot read %s: %s\n", Printable(packPath).c_str(),
                  Printable(error).c_str());
        return 1;
    }
    // The size the reader checks is the file's, even where only its start was read.
    ByteSource source = MemorySource(bytes.data(), bytes.size());
    source.size = size;
    auto staging = std::make_unique<LoaderStaging>();
    uint32_t count = 0;
    const TexturePackCheck check = ReadTexturePack(source, staging->texturePackStaging, count);
    if (check.error != TexturePackError::None) {
        ToolPrint(stderr, "taruk-pack extract: %s is not a texture pack the game accepts: %s\n",
                  Printable(packPath).c_str(), Printable(DescribeTexturePackCheck(check)).c_str());
        return 1;
    }
    std::vector<OutputPicture> pictures;
    for (uint32_t slot = 0; slot < count; ++slot) {
        pictures.push_back({SlotImageName(slot), staging->texturePackStaging[slot]});
    }
    if (!WritePictures("extract", dir, pictures, packPath)) return 1;
    WarnAboutStaleSlots(dir, count);
    ToolPrint(stdout, "%s: %u slot%s written to %s (%s .. %s)\n", Printable(packPath).c_str(),
              count, count == 1 ? "" : "s", Printable(dir).c_str(), SlotImageName(0).c_str(),
              SlotImageName(count - 1).c_str());
    return 0;
}

int RunGenerated(int argc, char** argv) {
    if (argc >= 1 && argv[0][0] == '-' && argv[0][1] != '\0') {
        ToolPrint(stderr, "taruk-pack generated: unknown option '%s'\n",
                  PrintableWord(argv[0]).c_str());
        ToolPrint(stderr, "usage: taruk-pack generated OUTDIR\n");
        return kExitUnknownOption;
    }
    if (argc != 1 || argv[0][0] == '-') {
        ToolPrint(stderr, "usage: taruk-pack generated OUTDIR\n");
        return 1;
    }
    const std::string dir = argv[0];
    auto bank = std::make_unique<TextureBank>();
    GenerateTextures(*bank);
    std::vector<OutputPicture> pictures;
    for (uint32_t slot = 0; slot < static_cast<uint32_t>(kTextureSlots); ++slot) {
        pictures.push_back({SlotImageName(slot), bank->slots[slot]});
    }
    pictures.push_back({"portal.bmp", bank->portalTexture});
    if (!WritePictures("generated", dir, pictures, "")) return 1;
    ToolPrint(stdout,
              "%d generated slots and the portal texture written to %s (%s .. %s, portal.bmp)\n",
              kTextureSlots, Printable(dir).c_str(), SlotImageName(0).c_str(),
              SlotImageName(kTextureSlots - 1).c_str());
    return 0;
}
