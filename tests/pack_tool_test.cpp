// SPDX-License-Identifier: MIT
// taruk-pack run as users run it: pictures become a pack and come back unchanged, the
// generated textures come out exactly, every bad input is refused with a reason and
// leaves no file behind, and the example pack is one the game applies.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "built_programs.h"
#include "common/image_io.h"
#include "engine/engine.h"
#include "engine/fixed.h"
#include "level_fixture.h"
#include "world/texture_pack.h"
#include "world/textures.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = TARUK_BUILD_DIR "/taruk-pack";
// The source tree is two levels above the test data folder (which need not exist).
const fs::path kExampleDir = fs::path(TARUK_SOURCE_DIR) / "examples" / "texture-pack";
// The example pack fills slots 0 to 5 from images slot-00.bmp to slot-05.bmp; from slot 6 on the
// game must keep its generated textures.
constexpr int32_t kExampleSlots = 6;

// Result of one run of the tool. A code of 1 means the tool refused by itself; a tool killed by a
// signal leaves -1, so a crash can't pass for a refusal. 127 means execv failed.
struct PackRun {
    int code = -1; // the exit code, -1 when the tool did not exit normally
    std::string out, err;
};

// Binary mode keeps every byte as it is on disk. A file that can't be opened gives an empty
// string, so a missing output shows up as a failed comparison and not as an exception.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    const std::string text = ReadText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Runs the tool in the working directory; `fileSizeLimit` (bytes), when given, caps the
// size of any file it writes, as a full disk would.
PackRun RunPack(const std::vector<std::string>& args, rlim_t fileSizeLimit = 0) {
    // The argument strings and the pointer array are complete before fork, so the child has
    // nothing left to allocate. argv points into the strings of `all`, which therefore must not
    // grow or change once the pointers are taken.
    std::vector<std::string> all = {kTool};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const pid_t pid = fork();
    // The child sends both output streams to files in the working directory. The parent reads them
    // after the child has ended, so long output can't block the tool as a full pipe would.
    if (pid == 0) {
        const int out = open("pack.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("pack.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        // Set in the child only, so the test process can go on writing its own files; the limit
        // survives execv. A write beyond it also raises SIGXFSZ, which by default kills the
        // process. Cases that expect exit code 1 therefore also require the tool to survive that
        // signal.
        if (fileSizeLimit != 0) {
            const rlimit limit = {fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(kTool.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and the stdio buffers
        // copied from the test process, which would otherwise run or be flushed a second time.
        _exit(127);
    }
    PackRun run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.code = WEXITSTATUS(status);
    }
    run.out = ReadText("pack.out");
    run.err = ReadText("pack.err");
    // Both capture files go away again, so a FilesHere listing taken before a run can equal one
    // taken after it.
    fs::remove("pack.out");
    fs::remove("pack.err");
    return run;
}

// Every file under the working directory, to see that a failed run added nothing.
std::set<std::string> FilesHere() {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
        // The normal form drops the leading "./". Directories are listed as well, so a directory
        // left behind by a failed run counts as a difference.
        names.insert(entry.path().lexically_normal().string());
    }
    return names;
}

// A picture no two slots share, with the transparent key in its first row.
std::vector<uint32_t> Texels(uint32_t slot) {
    std::vector<uint32_t> texels(kTexelsPerTexture);
    for (uint32_t i = 0; i < texels.size(); ++i) {
        // Multiplying by an odd number keeps the low 24 bits different for each i, so from texel
        // 16 on no colour repeats within a picture, and two slots differ at each of those
        // positions. Texel 16 is 0x779B10 in slot 0 and 0x40E2A9 in slot 1. The mask leaves the
        // top byte zero, as a pack stores it.
        texels[i] =
            i < 16 ? kTransparentKey : ((i * 2654435761u) ^ (slot * 0x9E3779B9u)) & 0xFFFFFF;
    }
    return texels;
}

// `side` changes the width only; the height stays 128. It may not exceed 128, because the pixels
// are copied from a full texture's texels. With 127 the first 127 * 128 = 16256 texels are taken
// in sequence, not cropped column by column, which is enough for a picture that is refused for its
// size.
Image TextureImage(const std::vector<uint32_t>& texels, int32_t side = kTextureSize) {
    Image image;
    image.width = side;
    image.height = kTextureSize;
    image.pixels.assign(texels.begin(), texels.begin() + side * kTextureSize);
    return image;
}

// The usual file of painting programs: 24 bits per pixel, bottom row first.
std::vector<uint8_t> BottomUpBmp24(const std::vector<uint32_t>& texels) {
    constexpr uint32_t kRowBytes = kTextureSize * 3; // a multiple of 4: no padding
    // 14 bytes of file header, 40 of info header, then 128 rows of 384 bytes: 49206 bytes. Fields
    // not set below stay zero, among them the compression field, where zero means plain pixels.
    std::vector<uint8_t> out(54 + kRowBytes * kTextureSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    fx::StoreU32(&out[2], static_cast<uint32_t>(out.size()));
    fx::StoreU32(&out[10], 54);
    fx::StoreU32(&out[14], 40);
    fx::StoreU32(&out[18], kTextureSize);
    // A positive height is what marks the rows as stored bottom first.
    fx::StoreU32(&out[22], kTextureSize);
    fx::StoreU16(&out[26], 1);
    fx::StoreU16(&out[28], 24);
    for (int32_t r = 0; r < kTextureSize; ++r) {
        // Picture row 0 goes to the last row of the file, at offset 54 + 127 * 384 = 48822, and
        // row 127 goes right behind the headers.
        uint8_t* row = &out[54 + (kTextureSize - 1 - r) * kRowBytes];
        for (int32_t c = 0; c < kTextureSize; ++c) {
            const uint32_t p = texels[r * kTextureSize + c];
            // BMP stores blue first, then green, then red.
            row[3 * c] = p & 0xFF;
            row[3 * c + 1] = (p >> 8) & 0xFF;
            row[3 * c + 2] = (p >> 16) & 0xFF;
        }
    }
    return out;
}

// PNG and zlib store their numbers with the high byte first, the reverse of the BMP fields above.
void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Writes one PNG chunk: length, type, data, checksum. The length counts the data alone, while the
// checksum covers type and data, which is why `start` is taken after the length is written.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uint32_t crc = ~0u;
    for (size_t i = start; i < out.size(); ++i) {
        crc ^= out[i];
        // One step of the reflected CRC-32 per bit. 0 - (crc & 1) is all ones when the low bit is
        // set and zero otherwise, so it switches the polynomial on or off without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    PutBig32(out, ~crc);
}

// An 8-bit RGBA PNG of 0xAARRGGBB pixels, its image data in stored (uncompressed) blocks.
std::vector<uint8_t> RgbaPng(const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> raw;
    for (int32_t r = 0; r < kTextureSize; ++r) {
        raw.push_back(0); // no filter
        for (int32_t c = 0; c < kTextureSize; ++c) {
            const uint32_t p = pixels[r * kTextureSize + c];
            // The pixel's top byte is alpha, but PNG wants red, green, blue and then alpha.
            raw.insert(raw.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                   static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)});
        }
    }
    // The zlib header: deflate with a 32 KiB window. Read as one big-endian number the two bytes
    // must be a multiple of 31, and 0x7801 = 31 * 991.
    std::vector<uint8_t> z = {0x78, 0x01};
    // A stored block has a 16-bit length. The raw data is 128 * (1 + 4 * 128) = 65664 bytes, so it
    // takes two blocks, of 65535 and 129 bytes.
    constexpr size_t kBlock = 65535;
    for (size_t at = 0; at < raw.size(); at += kBlock) {
        const size_t n = std::min(kBlock, raw.size() - at);
        // A stored block's header: the final flag, which only the last block sets, then the length
        // and its complement, both low byte first. A decoder rejects the block when the two don't
        // match.
        z.insert(z.end(), {static_cast<uint8_t>(at + n == raw.size()), static_cast<uint8_t>(n),
                           static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(~n),
                           static_cast<uint8_t>(~n >> 8)});
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    }
    // Adler-32 of the raw bytes, filter bytes included but not the block headers. `a` starts at 1,
    // and both sums are kept below 65521 after each byte.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(z, b << 16 | a);
    std::vector<uint8_t> header;
    PutBig32(header, kTextureSize);
    PutBig32(header, kTextureSize);
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", z);
    PutChunk(out, "IEND", {});
    return out;
}

// The texels of a pack file's slot, or nothing when the file is too short for it.
std::vector<uint32_t> PackSlot(const std::vector<uint8_t>& pack, uint32_t slot) {
    // Slots follow an 8-byte header, each 16384 texels of 4 bytes, so slot 2 starts at 8 + 2 *
    // 65536 = 131080.
    const size_t at = 8 + size_t{slot} * 65536;
    if (pack.size() < at + 65536) return {};
    std::vector<uint32_t> texels(kTexelsPerTexture);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = fx::LoadU32(&pack[at + 4 * i]);
    return texels;
}

// Reads a picture the tool wrote. An unreadable file or a wrong size is recorded as a failure and
// gives an empty vector, so the calling test runs on and its comparison fails too. The top bytes
// are returned as read.
std::vector<uint32_t> BmpTexels(const fs::path& path) {
    Image image;
    std::string error;
    if (!ReadBmp(path.string(), image, error) || image.width != kTextureSize ||
        image.height != kTextureSize) {
        ADD_FAILURE() << path << ": " << error;
        return {};
    }
    return image.pixels;
}

// Clears the top byte of each texel, so that a picture can be compared with a loaded slot by
// colour alone. The argument is a copy, so the caller's texels stay as they are.
std::vector<uint32_t> Masked(std::vector<uint32_t> texels) {
    for (uint32_t& t : texels) t &= 0x00FFFFFF;
    return texels;
}

} // namespace

TEST(PackTool, BuildThenExtractGivesTheTexelsBack) {
    SKIP_UNLESS_BUILT(kTool);
    ScopedTempDir dir;
    // Slot 0: 24-bit bottom-up. Slot 1: 32-bit top-down whose top bytes are filler (all
    // alike, so not alpha) that the pack must clear. Slot 2: PNG with alpha, of which only
    // the colour is kept.
    std::vector<uint32_t> filler = Texels(1);
    // The same top byte on each texel: were it read as alpha, the whole picture would count as
    // see-through.
    for (uint32_t& texel : filler) texel |= 0xA5000000u;
    std::vector<uint32_t> translucent = Texels(2);
    // Indices divisible by 3 get alpha 0x40. From 0 to 16383 there are 5462 of them, the number
    // the warning must name; the rest are opaque.
    for (uint32_t i = 0; i < translucent.size(); ++i)
        translucent[i] |= (i % 3 ? 0xFFu : 0x40u) << 24;
    WriteFileBytes("in/a.bmp", BottomUpBmp24(Texels(0)));
    WriteFileBytes("in/b.bmp", EncodeBmp(TextureImage(filler)));
    WriteFileBytes("in/c.png", RgbaPng(translucent));
    const std::vector<std::vector<uint32_t>> expected = {Texels(0), Texels(1), Texels(2)};

#ifdef TARUK_PACK_READS_PNG
    PackRun run = RunPack({"build", "out/pack.bin", "in/a.bmp", "in/b.bmp", "in/c.png"});
    // The output's directory must exist: build does not make one.
    EXPECT_EQ(run.code, 1) << run.err;
    // The same command as before, so the missing directory is the only thing that made the first
    // run fail.
    fs::create_directory("out");
    run = RunPack({"build", "out/pack.bin", "in/a.bmp", "in/b.bmp", "in/c.png"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("in/c.png (slot 2) has 5462 transparent or translucent texels"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("in/b.bmp"), std::string::npos)
        << "filler in a BMP's top bytes: " << run.err;
    const uint32_t count = 3;
#else
    PackRun run = RunPack({"build", "out.bin", "in/c.png"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("in/c.png (slot 0): is a PNG file, and this build of taruk-pack reads "
                           "BMP only"),
              std::string::npos)
        << run.err;
    fs::create_directory("out");
    run = RunPack({"build", "out/pack.bin", "in/a.bmp", "in/b.bmp"});
    ASSERT_EQ(run.code, 0) << run.err;
    const uint32_t count = 2;
#endif
    const std::vector<uint8_t> pack = ReadBytes("out/pack.bin");
    // The size must match exactly: three slots give 8 + 3 * 65536 = 196616 bytes, with nothing
    // after the last slot.
    ASSERT_EQ(pack.size(), 8 + count * 65536);
    EXPECT_EQ(std::string(pack.begin(), pack.begin() + 4), "TKTX");
    EXPECT_EQ(fx::LoadU16(&pack[4]), 1u) << "version";
    EXPECT_EQ(fx::LoadU16(&pack[6]), count) << "count";
    for (uint32_t k = 0; k < count; ++k) {
        EXPECT_EQ(PackSlot(pack, k), expected[k]) << "pack slot " << k;
    }

    // Unlike build, extract has to make its output directory, here two levels at once.
    run = RunPack({"extract", "out/pack.bin", "x/y"});
    ASSERT_EQ(run.code, 0) << run.err;
    for (uint32_t k = 0; k < count; ++k) {
        EXPECT_EQ(BmpTexels(fs::path("x/y") / ("slot-0" + std::to_string(k) + ".bmp")), expected[k])
            << "extracted slot " << k;
    }
    EXPECT_FALSE(fs::exists(fs::path("x/y") / ("slot-0" + std::to_string(count) + ".bmp")));

    // The extracted pictures build the same pack again.
    std::vector<std::string> rebuild = {"build", "again.bin"};
    for (uint32_t k = 0; k < count; ++k)
        rebuild.push_back("x/y/slot-0" + std::to_string(k) + ".bmp");
    ASSERT_EQ(RunPack(rebuild).code, 0);
    // A whole-file comparison, so header and slot order must survive the round trip as well as the
    // texels.
    EXPECT_EQ(ReadBytes("again.bin"), pack);
}

TEST(PackTool, GeneratedWritesEveryGeneratedTexture) {
    SKIP_UNLESS_BUILT(kTool);
    ScopedTempDir dir;
    const PackRun run = RunPack({"generated", "gen"});
    ASSERT_EQ(run.code, 0) << run.err;
    // A bank holds 17 textures of 65536 bytes, over a megabyte, so it lives on the heap and not on
    // the stack.
    auto bank = std::make_unique<TextureBank>();
    GenerateTextures(*bank);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("gen")) ++files;
    // 16 slots and portal.bmp. The count catches an extra file, which the comparisons by name
    // below would not notice.
    EXPECT_EQ(files, 17u);
    for (int32_t s = 0; s < kTextureSlots; ++s) {
        char name[16];
        std::snprintf(name, sizeof name, "slot-%02d.bmp", s);
        const std::vector<uint32_t> generated(bank->slots[s], bank->slots[s] + kTexelsPerTexture);
        EXPECT_EQ(BmpTexels(fs::path("gen") / name), generated) << name;
    }
    const std::vector<uint32_t> portal(bank->portalTexture,
                                       bank->portalTexture + kTexelsPerTexture);
    EXPECT_EQ(BmpTexels("gen/portal.bmp"), portal) << "portal.bmp";
}

TEST(PackTool, BuildRefusesBadInputAndLeavesNoFile) {
    SKIP_UNLESS_BUILT(kTool);
#ifdef TARUK_PACK_READS_PNG
    const std::string kNotAPicture = "notes.bmp (slot 0): is neither a BMP nor a PNG file";
#else
    const std::string kNotAPicture = "notes.bmp (slot 0): is not a BMP file";
#endif
    ScopedTempDir dir;
    WriteFileBytes("good.bmp", BottomUpBmp24(Texels(0)));
    WriteFileBytes("narrow.bmp", EncodeBmp(TextureImage(Texels(1), 127)));
    WriteFileBytes("notes.bmp", {'h', 'e', 'l', 'l', 'o'});
    fs::create_directories("adir/inside");
    const std::vector<std::string> seventeen(17, "good.bmp");
    WriteFileBytes("kept.bin", {'o', 'l', 'd'});
    // Headers that claim pictures far too large, with no pixels behind them: refused by
    // the size the header gives, before anything is read or decoded for the pixels.
    std::vector<uint8_t> hugeBmp = EncodeBmp(TextureImage(Texels(2), 128));
    // Cut to 1024 bytes while the header fields changed below claim 16384x16384. Only a check of
    // the size in the header can produce the expected message.
    hugeBmp.resize(1024);
    fx::StoreU32(&hugeBmp[18], 16384);
    fx::StoreU32(&hugeBmp[22], 16384);
    WriteFileBytes("huge.bmp", hugeBmp);
    // Just the PNG signature and the start of the IHDR chunk: 0x1000 = 4096 for width and height,
    // 8 bits, RGBA. The bytes end before the chunk's checksum.
    const std::vector<uint8_t> hugePng = {0x89, 'P', 'N',  'G', '\r', '\n', 0x1A, '\n', 0,    0,
                                          0,    13,  'I',  'H', 'D',  'R',  0,    0,    0x10, 0,
                                          0,    0,   0x10, 0,   8,    6,    0,    0,    0};
    WriteFileBytes("huge.png", hugePng);

    // One refused build: the arguments after "build", a text its error output must contain, and an
    // optional cap on file size, where 0 means none.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
        rlim_t fileSizeLimit = 0;
    };
    std::vector<Case> cases = {
        {"a picture of 127x128",
         {"out.bin", "good.bmp", "narrow.bmp"},
         "narrow.bmp (slot 1): is 127x128; a texture is 128x128"},
        {"no pictures", {"out.bin"}, "no images given"},
        {"17 pictures", {"out.bin"}, "17 images given; a pack holds at most 16"},
        {"a missing picture",
         {"out.bin", "good.bmp", "gone.bmp"},
         "gone.bmp (slot 1): cannot be opened: No such file or directory"},
        {"a directory as picture", {"out.bin", "adir"}, "adir (slot 0): is a directory"},
        {"a picture that is not one", {"out.bin", "notes.bmp"}, kNotAPicture},
        {"a BMP header of 16384x16384",
         {"out.bin", "huge.bmp"},
         "huge.bmp (slot 0): is 16384x16384; a texture is 128x128"},
        {"a PNG header of 4096x4096",
         {"out.bin", "huge.png"},
         "huge.png (slot 0): is 4096x4096; a texture is 128x128"},
        {"an output directory that does not exist",
         {"nowhere/out.bin", "good.bmp"},
         "cannot write nowhere/out.bin"},
        {"an output that is a directory", {"adir", "good.bmp"}, "cannot write adir"},
        {"a disk that fills up", {"kept.bin", "good.bmp"}, "cannot write kept.bin", 4096},
    };
    // Index 2 is the "17 pictures" case, whose list is only completed here. A case inserted above
    // it in the table would shift the index.
    cases[2].args.insert(cases[2].args.end(), seventeen.begin(), seventeen.end());
    for (const Case& c : cases) {
        // Taken anew for each case, after the inputs exist, so only what this run adds or removes
        // can make a difference.
        const std::set<std::string> before = FilesHere();
        std::vector<std::string> args = {"build"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const PackRun run = RunPack(args, c.fileSizeLimit);
        EXPECT_EQ(run.code, 1) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos)
            << c.name << ": expected \"" << c.message << "\" in: " << run.err;
        EXPECT_EQ(FilesHere(), before) << c.name << ": files were left or removed";
    }
    // FilesHere compares names only, so a kept.bin that was overwritten in place would go
    // unnoticed there. The 4096-byte cap in the last case is far below the 65544 bytes of a
    // one-slot pack.
    EXPECT_EQ(ReadText("kept.bin"), "old") << "a failed build replaced the existing file";
}

// A run that fails part-way must leave no new picture, no new directory and no replaced
// picture: all slots or none. Failures: a file-size limit (the first picture already
// fails, so only the directories made show), a directory standing where slot 2 goes
// (slots 0 and 1 are written by then), and, where this test may mount one, a small
// tmpfs that fills up after a few pictures.
TEST(PackTool, GeneratedAndExtractWriteEveryPictureOrNone) {
    ScopedTempDir dir;
    // Four slots, so the obstacle at slot 2 has pictures to be written on both sides of it.
    WriteFileBytes("pack.bin", TexturePackBytes(4));
    // A directory with a picture's name. It must still be there after the failed run, as must the
    // old slot-00.bmp beside it.
    fs::create_directories("old/slot-02.bmp");
    WriteFileBytes("old/slot-00.bmp", {'o', 'l', 'd'});
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
        rlim_t fileSizeLimit;
    } cases[] = {
        {"generated into new directories, a file-size limit",
         {"generated", "gen/deeper"},
         "taruk-pack generated: cannot write gen/deeper/slot-00.bmp: File too large; "
         "nothing was written",
         4096},
        {"extract into new directories, a file-size limit",
         {"extract", "pack.bin", "x/y"},
         "taruk-pack extract: cannot write x/y/slot-00.bmp: File too large; nothing was written",
         4096},
        {"extract over an earlier extract, slot 2 a directory",
         {"extract", "pack.bin", "old"},
         "cannot write old/slot-02.bmp: is a directory, not a file; it is left as it is; "
         "nothing was written",
         0},
    };
    for (const Case& c : cases) {
        const std::set<std::string> before = FilesHere();
        const PackRun run = RunPack(c.args, c.fileSizeLimit);
        EXPECT_EQ(run.code, 1) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(FilesHere(), before) << c.name << ": files were left or removed";
    }
    EXPECT_EQ(ReadText("old/slot-00.bmp"), "old") << "a failed extract replaced a picture";

    fs::create_directory("small");
    // Mounting needs privileges that many test environments don't give; the cases above have
    // already run by then. 300k is 307200 bytes, while 17 pictures need 835584 even at 3 bytes per
    // texel, so the run has to fail part-way.
    if (mount("tmpfs", "small", "tmpfs", 0, "size=300k") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno)
                     << "); the full-disk case is left out";
    }
    const PackRun full = RunPack({"generated", "small/gen"});
    // Listed before the unmount, which takes the files away. The names are copied and the iterator
    // is gone when the lambda returns; an open directory handle would keep the file system busy
    // and umount would fail.
    const std::set<std::string> left = [] {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator("small")) {
            names.insert(entry.path().string());
        }
        return names;
    }();
    umount("small");
    EXPECT_EQ(full.code, 1);
    EXPECT_NE(full.err.find("No space left on device; nothing was written"), std::string::npos)
        << full.err;
    EXPECT_TRUE(left.empty()) << "a full disk kept " << left.size() << " entries";
}

TEST(PackTool, ExtractNamesTheReasonTheGameRejectsAPack) {
    SKIP_UNLESS_BUILT(kTool);
    ScopedTempDir dir;
    // A correct one-slot pack is 8 + 65536 = 65544 bytes. Dropping or adding one byte gives 65543
    // and 65545, so a reader that tolerates either a short or a long file is caught.
    std::vector<uint8_t> shortByOne = TexturePackBytes(1);
    shortByOne.pop_back();
    std::vector<uint8_t> longByOne = TexturePackBytes(1);
    longByOne.push_back(0);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string reason;
    } cases[] = {
        {"empty", {}, "the file ends before its 4-byte magic"},
        {"magic TKTY", {'T', 'K', 'T', 'Y', 1, 0, 1, 0}, "the magic is \"TKTY\""},
        {"version 2", TexturePackBytes(1, 0, 2), "the version is 2; only version 1 is known"},
        {"count 0", TexturePackBytes(0), "the slot count is 0; a pack holds 1 to 16 slots"},
        {"count 17, size to match", TexturePackBytes(17),
         "the slot count is 17; a pack holds 1 to 16 slots"},
        {"one byte short", shortByOne,
         "the file is 65543 bytes; a pack of 1 slot is exactly 65544 bytes"},
        {"one byte long", longByOne,
         "the file is 65545 bytes; a pack of 1 slot is exactly 65544 bytes"},
    };
    for (const Case& c : cases) {
        WriteFileBytes("bad.bin", c.bytes);
        const PackRun run = RunPack({"extract", "bad.bin", "out"});
        EXPECT_EQ(run.code, 1) << c.name;
        EXPECT_NE(run.err.find("bad.bin is not a texture pack the game accepts: " + c.reason),
                  std::string::npos)
            << c.name << ": " << run.err;
        // A rejected pack must not even create the output directory, so the check of the pack has
        // to come before any write.
        EXPECT_FALSE(fs::exists("out")) << c.name;
    }
    const PackRun missing = RunPack({"extract", "gone.bin", "out"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("cannot read gone.bin: cannot be opened"), std::string::npos)
        << missing.err;
}

TEST(PackTool, TheExamplePackIsAppliedByTheGame) {
    SKIP_UNLESS_BUILT(kTool);
    // fs::absolute resolves against the working directory of the moment, so these paths are fixed
    // before the temporary directory is set up; the relative paths after it belong there.
    const fs::path examplePack = fs::absolute(kExampleDir / "texturepack.bin");
    std::vector<fs::path> images;
    for (int32_t s = 0; s < kExampleSlots; ++s) {
        images.push_back(
            fs::absolute(kExampleDir / "images" / ("slot-0" + std::to_string(s) + ".bmp")));
    }
    ScopedTempDir dir;
    fs::create_directories("assets/textures");
    fs::copy_file(examplePack, "assets/textures/texturepack.bin");
    auto generated = std::make_unique<TextureBank>();
    GenerateTextures(*generated);
    auto e = std::make_unique<Engine>();
    // The engine starts from the generated textures, so the slots the pack doesn't reach have
    // something to keep and can be compared with the second bank.
    GenerateTextures(e->textures);
    ASSERT_EQ(LoadTexturePack(*e), 1u);
    for (int32_t s = 0; s < kTextureSlots; ++s) {
        const std::vector<uint32_t> slot(e->textures.slots[s],
                                         e->textures.slots[s] + kTexelsPerTexture);
        if (s < kExampleSlots) {
            EXPECT_EQ(slot, Masked(BmpTexels(images[s]))) << "slot " << s << " is the example's";
            // Slot 0 is left out of this check only: its picture must match the example's but may
            // equal the generated one.
            if (s > 0) {
                EXPECT_NE(0, std::memcmp(e->textures.slots[s], generated->slots[s],
                                         sizeof generated->slots[s]))
                    << "slot " << s << " shows a new picture";
            }
        } else {
            EXPECT_EQ(0, std::memcmp(e->textures.slots[s], generated->slots[s],
                                     sizeof generated->slots[s]))
                << "slot " << s << " keeps the generated picture";
        }
    }
    EXPECT_EQ(0, std::memcmp(e->textures.portalTexture, generated->portalTexture,
                             sizeof generated->portalTexture))
        << "the portal texture";

    // The committed pack is what the committed pictures build.
    std::vector<std::string> args = {"build", "rebuilt.bin"};
    for (const fs::path& image : images) args.push_back(image.string());
    ASSERT_EQ(RunPack(args).code, 0);
    // Compares the whole files, so changing an example image without rebuilding the pack, or the
    // other way round, fails here.
    EXPECT_EQ(ReadBytes("rebuilt.bin"), ReadBytes(examplePack));
}

// --slot puts a picture in any slot, the slots below it keep the generated textures, and
// a sprite slot's alpha becomes the see-through key.
TEST(PackTool, SlotOptionAndSpriteAlpha) {
    SKIP_UNLESS_BUILT(kTool);
    ScopedTempDir dir;
    WriteFileBytes("wall.bmp", BottomUpBmp24(Texels(3)));
    std::vector<uint32_t> sprite(kTexelsPerTexture);
    for (uint32_t i = 0; i < sprite.size(); ++i) {
        // Alpha cycles through 0x10, 0x7F, 0x80 and 0xFF, so both sides of the cut are covered:
        // below 0x80 a texel becomes the key, from 0x80 on it keeps its colour.
        const uint32_t alpha = i % 4 == 0 ? 0x10 : i % 4 == 1 ? 0x7F : i % 4 == 2 ? 0x80 : 0xFF;
        // Red and blue stay at or below 0x3F, so the two texels set by hand below are the only
        // ones near the key colour and the warning's count of 1 is exact.
        const uint32_t dark = (i * 7) & 0x3F; // far from magenta in every channel
        sprite[i] = (alpha << 24) | dark << 16 | (i & 0xFF) << 8 | dark;
    }
    sprite[2] = 0xFFF808F0; // opaque and nearly magenta: drawn, so it gets a warning
    sprite[6] = 0xFFFF00FF; // exact magenta: see-through already
#ifdef TARUK_PACK_READS_PNG
    WriteFileBytes("sprite.png", RgbaPng(sprite));
    const std::string spritePicture = "sprite.png";
#else
    Image bmp = TextureImage(sprite);
    WriteFileBytes("sprite.bmp", EncodeBmp(bmp)); // 32-bit, its top bytes vary: alpha
    const std::string spritePicture = "sprite.bmp";
#endif
    // Slot 11 is given before slot 3 on purpose: where a picture lands depends on its number and
    // not on the order of the options.
    PackRun run =
        RunPack({"build", "pack.bin", "--slot", "11=" + spritePicture, "--slot", "3=wall.bmp"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("generated textures in slots 0, 1, 2, 4, 5, 6, 7, 8, 9, 10"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("(slot 11) has 1 opaque texels that are nearly magenta"),
              std::string::npos)
        << run.err;
    const std::vector<uint8_t> pack = ReadBytes("pack.bin");
    // The highest slot given is 11, so the pack holds slots 0 to 11. The ten without a picture are
    // filled in, and slots 12 to 15 are not stored.
    ASSERT_EQ(pack.size(), 8u + 12 * 65536);
    auto bank = std::make_unique<TextureBank>();
    GenerateTextures(*bank);
    for (uint32_t k : {0u, 5u, 8u, 10u}) {
        EXPECT_EQ(PackSlot(pack, k), std::vector<uint32_t>(bank->slots[k], bank->slots[k] + 16384))
            << "slot " << k << " keeps the generated texture";
    }
    EXPECT_EQ(PackSlot(pack, 3), Texels(3));
    std::vector<uint32_t> keyed = PackSlot(pack, 11);
    ASSERT_EQ(keyed.size(), sprite.size());
    // Starts past texels 2 and 6, which were set by hand. Texel 16 has alpha 0x10 and must be the
    // key; texel 18 has alpha 0x80 and must be 0x3E123E.
    for (uint32_t i = 16; i < 64; ++i) {
        const uint32_t expected = (sprite[i] >> 24) < 0x80 ? kTransparentKey : sprite[i] & 0xFFFFFF;
        EXPECT_EQ(keyed[i], expected) << "texel " << i;
    }
    // The warning changes nothing: the nearly magenta texel is stored with its own colour, minus
    // the alpha byte.
    EXPECT_EQ(keyed[2], 0xF808F0u);

    const struct {
        std::vector<std::string> args;
        const char* message;
    } refused[] = {
        {{"build", "x.bin", "--slot", "16=wall.bmp"},
         "--slot needs N=IMAGE with a slot N of 0..15"},
        {{"build", "x.bin", "wall.bmp", "--slot", "0=wall.bmp"},
         "slot 0 is given twice (wall.bmp is listed for it, and --slot 0=wall.bmp)"},
        {{"build", "x.bin", "--slot", "2=wall.bmp", "--slot", "2=wall.bmp"},
         "slot 2 is given twice"},
        {{"font-sheet", "sheet.jpg"},
         "sheet.jpg: the picture format is chosen by the name's "
         "extension, and .jpg is not one: write .bmp or .png"},
    };
    for (const auto& c : refused) {
        run = RunPack(c.args);
        EXPECT_EQ(run.code, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Whichever case ran, neither output may exist: a refusal has to come before the file is
        // created.
        EXPECT_FALSE(fs::exists("x.bin"));
        EXPECT_FALSE(fs::exists("sheet.jpg"));
    }
    // The upper-case extension must select PNG just as .png would.
    run = RunPack({"font-sheet", "sheet.PNG", "--scale", "1"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<uint8_t> png = ReadBytes("sheet.PNG");
    ASSERT_GE(png.size(), 8u);
    // Checks the 8-byte PNG signature, so the content and not just the name is PNG. The size check
    // before it keeps the comparison inside the buffer.
    EXPECT_EQ(0, std::memcmp(png.data(), "\x89PNG\r\n\x1A\n", 8));
}
