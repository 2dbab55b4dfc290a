// SPDX-License-Identifier: MIT
// taruk-pack build: pictures of 128x128 become a texture pack, listed in slot order
// (picture k slot k) or placed with --slot N=IMAGE, the slots between keeping the
// generated texture. Every picture is read and checked before anything is written, every
// problem found is reported, and the pack appears only once it is complete.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/console_text.h"
#include "common/printable.h"
#include "pack/pack_files.h"
#include "pack/pack_verbs.h"
#include "pack/png_reader.h"
#include "render/screenshot.h"
#include "world/texture_bank.h"
#include "world/textures.h"

namespace {

// Far more than a 128x128 picture needs in any format; a bound on what is read into memory.
constexpr uint64_t kMaxImageFileBytes = uint64_t{64} << 20;
constexpr uint32_t kOpaque = 0xFF;
constexpr uint32_t kHalfAlpha = 0x80; // alpha below it is see-through in a sprite slot
// In the slots the generated bank keeps for sprite pictures and see-through fill
// (kFirstSpriteSlot on) alpha becomes the transparent key.
// An opaque texel this close to magenta in every channel looks see-through but is drawn.
constexpr uint32_t kNearMagenta = 24;
constexpr uint32_t kBmpBitsOffset = kBmpFileHeaderBytes + 14; // the info header's bit count

// Where the top byte of a decoded pixel came from.
enum class AlphaSource : uint8_t {
    None,       // 24-bit BMP: always 0
    BmpTopByte, // 32-bit BMP: alpha, or filler that most programs leave at 0
    Png,        // PNG: alpha, 0xFF where the file has none
};

struct SourceImage {
    Image image;
    AlphaSource alpha = AlphaSource::None;
};

// The size the picture's header gives, checked before the file is read whole and
// decoded: a picture too large for a texture costs no more than its header.
bool HasTextureSize(const std::string& path, std::string& error) {
    std::vector<uint8_t> header;
    uint64_t size = 0;
    if (!ReadFileStart(path, kImageHeaderBytes, header, size, error)) return false;
    int64_t width = 0;
    int64_t height = 0;
    if (!ImageHeaderSize(header.data(), header.size(), width, height)) return true; // decoder says
    if (width == kTextureSize && height == kTextureSize) return true;
    error = "is " + std::to_string(width) + "x" + std::to_string(height) + "; a texture is " +
            std::to_string(kTextureSize) + "x" + std::to_string(kTextureSize);
    return false;
}

bool ReadSourceImage(const std::string& path, SourceImage& source, std::string& error) {
    if (!HasTextureSize(path, error)) return false;
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    if (!ReadFileStart(path, kMaxImageFileBytes + 1, bytes, size, error)) return false;
    if (size > kMaxImageFileBytes) {
        error = "is " + std::to_string(size) + " bytes, far too large for a 128x128 picture";
        return false;
    }
    if (LooksLikePng(bytes.data(), bytes.size())) {
        source.alpha = AlphaSource::Png;
        return DecodePng(bytes.data(), bytes.size(), source.image, error);
    }
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
        error = PngSupported() ? "is neither a BMP nor a PNG file" : "is not a BMP file";
        return false;
    }
    if (!DecodeBmp(bytes.data(), bytes.size(), source.image, error)) return false;
    source.alpha = bytes[kBmpBitsOffset] == 32 ? AlphaSource::BmpTopByte : AlphaSource::None;
    return true;
}

// Texels the picture means to be see-through or translucent. A 32-bit BMP whose top
// bytes are all alike carries filler, not alpha.
uint32_t SeeThroughTexels(const SourceImage& source) {
    if (source.alpha == AlphaSource::None) return 0;
    const uint32_t first = source.image.pixels[0] >> 24;
    uint32_t seeThrough = 0;
    bool varies = false;
    for (uint32_t pixel : source.image.pixels) {
        varies = varies || (pixel >> 24) != first;
        if ((pixel >> 24) != kOpaque) ++seeThrough;
    }
    return source.alpha == AlphaSource::Png || varies ? seeThrough : 0;
}

bool HasAlpha(const SourceImage& source) {
    if (source.alpha == AlphaSource::Png) return true;
    if (source.alpha != AlphaSource::BmpTopByte) return false;
    const uint32_t first = source.image.pixels[0] >> 24;
    for (uint32_t pixel : source.image.pixels) {
        if ((pixel >> 24) != first) return true;
    }
    return false;
}

uint32_t Distance(uint32_t a, uint32_t b) {
    return a > b ? a - b : b - a;
}

bool NearlyMagenta(uint32_t pixel) {
    const uint32_t colour = pixel & 0xFFFFFF;
    return colour != kTransparentKey && Distance((colour >> 16) & 0xFF, 0xFF) <= kNearMagenta &&
           Distance((colour >> 8) & 0xFF, 0) <= kNearMagenta &&
           Distance(colour & 0xFF, 0xFF) <= kNearMagenta;
}

// A sprite slot's alpha as the game's see-through key: texels below half alpha become
// exact magenta. Returns how many did.
uint32_t KeyOutAlpha(Image& image) {
    uint32_t keyed = 0;
    for (uint32_t& pixel : image.pixels) {
        if ((pixel >> 24) < kHalfAlpha) {
            pixel = kTransparentKey;
            ++keyed;
        }
    }
    return keyed;
}

struct SlotSource {
    std::string path;
    bool given = false;
};

bool ParseSlotOption(const char* text, uint32_t& slot, std::string& path) {
    const char* eq = std::strchr(text, '=');
    if (eq == nullptr || eq == text || eq[1] == '\0') return false;
    uint32_t value = 0;
    for (const char* c = text; c < eq; ++c) {
        if (*c < '0' || *c > '9' || value >= static_cast<uint32_t>(kTextureSlots)) return false;
        value = value * 10 + static_cast<uint32_t>(*c - '0');
    }
    if (value >= static_cast<uint32_t>(kTextureSlots)) return false;
    slot = value;
    path = eq + 1;
    return true;
}

// What the build command line asks for: the output, the images listed in slot order,
// and the images --slot places.
struct BuildRequest {
    std::string out;
    std::vector<std::string> listed;
    SlotSource placed[kTextureSlots];
    bool anyPlaced = false;
};

constexpr int kGoOn = -1; // a step's result when the build goes on

// The pack must not take the place of one of the pictures it is made from.
bool PackSparesItsPictures(const std::string& out, const std::vector<SlotSource>& sources) {
    std::vector<std::string> pictures;
    for (const SlotSource& source : sources) {
        if (source.given) pictures.push_back(source.path);
    }
    std::string error;
    if (OutputSparesInputs(out, pictures, error)) return true;
    ToolPrint(stderr, "taruk-pack build: %s; nothing is written\n", Printable(error).c_str());
    return false;
}

// Step 1: the arguments into the request; an exit status on a bad one.
int ParseBuildArguments(int argc, char** argv, BuildRequest& r) {
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--slot") == 0) {
            uint32_t slot = 0;
            std::string path;
            if (i + 1 >= argc || !ParseSlotOption(argv[i + 1], slot, path)) {
                ToolPrint(stderr, "taruk-pack build: --slot needs N=IMAGE with a slot N of 0..%d\n",
                          kTextureSlots - 1);
                return 1;
            }
            ++i;
            if (r.placed[slot].given) {
                ToolPrint(stderr, "taruk-pack build: slot %u is given twice\n", slot);
                return 1;
            }
            r.placed[slot] = {path, true};
            r.anyPlaced = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            ToolPrint(stderr,
                      "taruk-pack build: unknown option '%s'\n"
                      "usage: taruk-pack build OUT.bin IMAGE... [--slot N=IMAGE]...\n",
                      PrintableWord(argv[i]).c_str());
            return kExitUnknownOption;
        } else if (r.out.empty()) {
            r.out = argv[i];
        } else {
            r.listed.push_back(argv[i]);
        }
    }
    return kGoOn;
}

// Step 2: an output and between 1 and 16 images.
int CheckBuildRequest(const BuildRequest& r) {
    if (r.out.empty()) {
        ToolPrint(stderr, "taruk-pack build: no output file given\n"
                          "usage: taruk-pack build OUT.bin IMAGE... [--slot N=IMAGE]...\n");
        return 1;
    }
    if (r.listed.empty() && !r.anyPlaced) {
        ToolPrint(stderr,
                  "taruk-pack build: no images given; a pack holds 1 to %d, image k "
                  "becoming texture slot k (or --slot N=IMAGE for slot N)\n",
                  kTextureSlots);
        return 1;
    }
    if (r.listed.size() > static_cast<size_t>(kTextureSlots)) {
        ToolPrint(stderr,
                  "taruk-pack build: %zu images given; a pack holds at most %d (slots 0..%d)\n",
                  r.listed.size(), kTextureSlots, kTextureSlots - 1);
        return 1;
    }
    return kGoOn;
}

// Step 3: each slot's image. The listed pictures fill the slots from 0 on; --slot
// places the others. count becomes the number of slots the pack holds.
int AssignSlots(const BuildRequest& r, std::vector<SlotSource>& sources, size_t& count) {
    sources.assign(kTextureSlots, SlotSource{});
    count = r.listed.size();
    for (size_t k = 0; k < r.listed.size(); ++k) sources[k] = {r.listed[k], true};
    for (uint32_t slot = 0; slot < static_cast<uint32_t>(kTextureSlots); ++slot) {
        if (!r.placed[slot].given) continue;
        if (sources[slot].given) {
            ToolPrint(stderr,
                      "taruk-pack build: slot %u is given twice (%s is listed for it, and "
                      "--slot %u=%s)\n",
                      slot, Printable(sources[slot].path).c_str(), slot,
                      Printable(r.placed[slot].path).c_str());
            return 1;
        }
        sources[slot] = r.placed[slot];
        count = std::max(count, size_t{slot} + 1);
    }
    if (!PackSparesItsPictures(r.out, sources)) return 1;
    return kGoOn;
}

// What the pack makes of a sprite slot's alpha, or of a wall slot's see-through texels,
// and a warning for a sprite's texels that are nearly the key without being it.
void ReportSeeThrough(const std::string& path, size_t k, SourceImage& source) {
    if (k >= static_cast<size_t>(kFirstSpriteSlot) && HasAlpha(source)) {
        const uint32_t keyed = KeyOutAlpha(source.image);
        if (keyed > 0) {
            ToolPrint(stdout,
                      "%s (slot %zu): %u texels below half alpha are see-through (the "
                      "transparent key 0xFF00FF)\n",
                      Printable(path).c_str(), k, keyed);
        }
    } else if (const uint32_t seeThrough = SeeThroughTexels(source)) {
        ToolPrint(stderr,
                  "taruk-pack build: note: %s (slot %zu) has %u transparent or "
                  "translucent texels; slot %zu is a wall's, so the pack keeps their "
                  "colour only (alpha makes texels see-through in sprite slots %d..%d)\n",
                  Printable(path).c_str(), k, seeThrough, k, kFirstSpriteSlot, kTextureSlots - 1);
    }
    uint32_t near = 0;
    if (k >= static_cast<size_t>(kFirstSpriteSlot)) {
        for (uint32_t pixel : source.image.pixels) near += NearlyMagenta(pixel) ? 1 : 0;
    }
    if (near > 0) {
        ToolPrint(stderr,
                  "taruk-pack build: warning: %s (slot %zu) has %u opaque texels that are "
                  "nearly magenta; a sprite skips only texels of exactly 0xFF00FF, so "
                  "these are drawn (a fringe around a cut-out picture)\n",
                  Printable(path).c_str(), k, near);
    }
}

// Step 4, for one slot given an image: read it and check its size.
bool ReadSlotImage(const std::string& path, size_t k, Image& slot) {
    SourceImage source;
    std::string error;
    if (!ReadSourceImage(path, source, error)) {
        ToolPrint(stderr, "taruk-pack build: %s (slot %zu): %s\n", Printable(path).c_str(), k,
                  Printable(error).c_str());
        return false;
    }
    if (source.image.width != kTextureSize || source.image.height != kTextureSize) {
        ToolPrint(stderr, "taruk-pack build: %s (slot %zu): is %dx%d; a texture is %dx%d\n",
                  Printable(path).c_str(), k, source.image.width, source.image.height, kTextureSize,
                  kTextureSize);
        return false;
    }
    ReportSeeThrough(path, k, source);
    slot = std::move(source.image);
    return true;
}

// Step 4: every slot's picture, the generated texture where no image is given; the
// slots so filled are listed in `generated`. False when an image failed.
bool LoadSlots(const std::vector<SlotSource>& sources, std::vector<Image>& slots,
               std::string& generated) {
    auto bank = std::make_unique<TextureBank>();
    GenerateTextures(*bank);
    bool failed = false;
    for (size_t k = 0; k < slots.size(); ++k) {
        if (!sources[k].given) {
            slots[k].width = kTextureSize;
            slots[k].height = kTextureSize;
            slots[k].pixels.assign(bank->slots[k], bank->slots[k] + kTexelsPerTexture);
            generated += (generated.empty() ? "" : ", ") + std::to_string(k);
            continue;
        }
        if (!ReadSlotImage(sources[k].path, k, slots[k])) failed = true;
    }
    return !failed;
}

// Step 5: the pack written, and what it holds.
int WritePack(const std::string& out, const std::vector<Image>& slots,
              const std::string& generated) {
    std::string error;
    const std::vector<uint8_t> pack = EncodeTexturePack(slots);
    if (!WriteWholeFile(out, pack, error)) {
        ToolPrint(stderr, "taruk-pack build: cannot write %s: %s\n", Printable(out).c_str(),
                  Printable(error).c_str());
        return 1;
    }
    ToolPrint(stdout, "%s: texture pack of %zu slot%s (0..%zu), %zu bytes", Printable(out).c_str(),
              slots.size(), slots.size() == 1 ? "" : "s", slots.size() - 1, pack.size());
    if (!generated.empty())
        ToolPrint(stdout, "; generated textures in slots %s", generated.c_str());
    ToolPrint(stdout, "\n");
    return 0;
}

} // namespace

int RunBuild(int argc, char** argv) {
    BuildRequest request;
    int status = ParseBuildArguments(argc, argv, request);
    if (status == kGoOn) status = CheckBuildRequest(request);
    std::vector<SlotSource> sources;
    size_t count = 0;
    if (status == kGoOn) status = AssignSlots(request, sources, count);
    if (status != kGoOn) return status;
    std::vector<Image> slots(count);
    std::string generated;
    if (!LoadSlots(sources, slots, generated)) {
        ToolPrint(stderr, "taruk-pack build: %s not written\n", Printable(request.out).c_str());
        return 1;
    }
    return WritePack(request.out, slots, generated);
}
