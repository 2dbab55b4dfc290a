// taruk-pack build: 1..16 pictures of 128x128 become a texture pack, picture k slot k.
// Every picture is read and checked before anything is written, every problem found is
// reported, and the pack appears only once it is complete.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pack/pack_files.h"
#include "pack/pack_verbs.h"
#include "pack/png_reader.h"
#include "world/texture_bank.h"

namespace {

// Far more than a 128x128 picture needs in any format; a bound on what is read into memory.
constexpr uint64_t kMaxImageFileBytes = uint64_t{64} << 20;
constexpr uint32_t kOpaque = 0xFF;
constexpr uint32_t kBmpBitsOffset = 14 + 14; // file header, then the info header's bit count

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

bool ReadSourceImage(const std::string& path, SourceImage& source, std::string& error) {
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

} // namespace

int RunBuild(int argc, char** argv) {
    // Past a file-size limit a write must fail (and the partial pack be removed), not
    // end the process.
#ifdef SIGXFSZ // POSIX only: Windows has no signal for it
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    std::vector<std::string> paths;
    for (int i = 0; i < argc; ++i) {
        if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr,
                         "taruk-pack build: unknown option '%s'\n"
                         "usage: taruk-pack build OUT.bin IMAGE...\n",
                         argv[i]);
            return kExitUnknownOption;
        }
        paths.push_back(argv[i]);
    }
    if (paths.empty()) {
        std::fprintf(stderr, "taruk-pack build: no output file given\n"
                             "usage: taruk-pack build OUT.bin IMAGE...\n");
        return 1;
    }
    const std::string out = paths.front();
    paths.erase(paths.begin());
    if (paths.empty()) {
        std::fprintf(stderr,
                     "taruk-pack build: no images given; a pack holds 1 to %d, image k "
                     "becoming texture slot k\n",
                     kTextureSlots);
        return 1;
    }
    if (paths.size() > static_cast<size_t>(kTextureSlots)) {
        std::fprintf(stderr,
                     "taruk-pack build: %zu images given; a pack holds at most %d (slots 0..%d)\n",
                     paths.size(), kTextureSlots, kTextureSlots - 1);
        return 1;
    }

    std::vector<Image> slots(paths.size());
    bool failed = false;
    for (size_t k = 0; k < paths.size(); ++k) {
        SourceImage source;
        std::string error;
        if (!ReadSourceImage(paths[k], source, error)) {
            std::fprintf(stderr, "taruk-pack build: %s (slot %zu): %s\n", paths[k].c_str(), k,
                         error.c_str());
            failed = true;
            continue;
        }
        if (source.image.width != kTextureSize || source.image.height != kTextureSize) {
            std::fprintf(stderr, "taruk-pack build: %s (slot %zu): is %dx%d; a texture is %dx%d\n",
                         paths[k].c_str(), k, source.image.width, source.image.height, kTextureSize,
                         kTextureSize);
            failed = true;
            continue;
        }
        if (const uint32_t seeThrough = SeeThroughTexels(source)) {
            std::fprintf(stderr,
                         "taruk-pack build: note: %s (slot %zu) has %u transparent or "
                         "translucent texels; the pack keeps their colour only (a sprite "
                         "skips exactly the texels of colour 0xFF00FF)\n",
                         paths[k].c_str(), k, seeThrough);
        }
        slots[k] = std::move(source.image);
    }
    if (failed) {
        std::fprintf(stderr, "taruk-pack build: %s not written\n", out.c_str());
        return 1;
    }
    std::string error;
    const std::vector<uint8_t> pack = EncodeTexturePack(slots);
    if (!WriteFileWhole(out, pack, error)) {
        std::fprintf(stderr, "taruk-pack build: cannot write %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    std::printf("%s: texture pack of %zu slot%s (0..%zu), %zu bytes\n", out.c_str(), slots.size(),
                slots.size() == 1 ? "" : "s", slots.size() - 1, pack.size());
    return 0;
}
