// SPDX-License-Identifier: MIT
// taruk-preview, run as users run it: pictures of a level through the built program,
// clear errors for bad input, and a program that dies, hangs or is interrupted never
// leaves the tool hanging or a shared block behind.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "built_programs.h"
#include "preview_support.h"

using namespace preview_test;

// POSIX leaves the declaration of environ to the program. SpawnTool hands it to posix_spawn so the
// tool runs with this test's own environment.
extern char** environ;

namespace {

// TARUK_BUILD_DIR has to expand to a string literal, because the path is formed by joining
// adjacent literals.
const std::string kTool = TARUK_BUILD_DIR "/taruk-preview";
// Used only for the skip checks: the tests that render pass no --taruk, so the tool has to find
// the program by itself.
const std::string kProgram = TARUK_BUILD_DIR "/taruk";

// Read status only together with ended. A tool killed for overstaying also fills in status, but
// ended stays false.
struct ToolRun {
    pid_t pid = -1;
    int status = -1;
    bool ended = false;
    std::string out, err;
};

// Returns as soon as the tool is started, or -1 when it could not be. The caller must pass the pid
// to WaitTool, which reaps it. The output file names are fixed and truncated at each start, so one
// directory serves one running tool at a time.
pid_t SpawnTool(const std::vector<std::string>& args, const ScratchDir& dir) {
    std::vector<std::string> all = {kTool};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of `all`, so that vector must not grow or go away
    // before posix_spawn has returned.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string out = dir / "tool.out", err = dir / "tool.err";
    // Output goes to files and not pipes: nobody reads while the tool runs, and a full pipe would
    // block it and look like a hang.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn returns an error number and may leave pid unspecified on failure, hence the
    // explicit -1.
    if (posix_spawn(&pid, kTool.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A file that is missing or cannot be opened reads as an empty string; HangingPid and the picture
// readers rely on that.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Waits for the tool, killing it when it overstays, so a hanging tool fails the test
// instead of stalling the suite.
ToolRun WaitTool(pid_t pid, const ScratchDir& dir, uint32_t timeoutMs = 10000) {
    ToolRun run;
    run.pid = pid;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // A failed spawn (-1) skips the loop and stays "not ended". Without the check, waitpid(-1)
    // would wait for any child of the test.
    while (pid > 0 && !run.ended) {
        // WNOHANG returns 0 while the tool still runs. Asking before looking at the clock means a
        // tool that has just finished counts as ended even if the deadline has passed too.
        if (waitpid(pid, &run.status, WNOHANG) == pid) {
            run.ended = true;
        } else if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Blocks until the killed tool is reaped, so no zombie remains. Leaving ended false
            // makes ExitCode report -1.
            waitpid(pid, &run.status, 0);
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    run.out = ReadText(dir / "tool.out");
    run.err = ReadText(dir / "tool.err");
    return run;
}

ToolRun RunTool(const std::vector<std::string>& args, const ScratchDir& dir) {
    return WaitTool(SpawnTool(args, dir), dir);
}

// A real exit code is 0 to 255, so -1 for a failed spawn, a timeout or death by signal cannot
// match a code that a test expects.
int ExitCode(const ToolRun& run) {
    return run.ended && WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

// The shared-memory names a tool process created and has not removed.
std::vector<std::string> BlocksLeftBy(pid_t pid) {
    std::vector<std::string> names;
    // Linux lists POSIX shared memory in /dev/shm without the leading slash. The dash after the
    // pid keeps process 12 from matching the blocks of process 123.
    std::string prefix = "taruk-preview-" + std::to_string(pid) + "-";
    if (DIR* dir = opendir("/dev/shm")) {
        while (dirent* entry = readdir(dir)) {
            // rfind with position 0 tries only the start of the name, so this is a prefix test.
            if (std::string(entry->d_name).rfind(prefix, 0) == 0) names.push_back(entry->d_name);
        }
        closedir(dir);
    }
    return names;
}

// Signal 0 delivers nothing and only probes. ESRCH means no such process, while EPERM would mean
// it exists. A zombie still exists, so this holds only once the process has been reaped as well.
bool ProcessGone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

std::string WriteScript(const ScratchDir& dir, const std::string& name, const std::string& body) {
    std::string path = dir / name;
    // The temporary stream closes the file at the end of this statement. Linux refuses to execute
    // a file that is still open for writing, so it must be closed before the tool starts it.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
}

// Appends the low 16 bits, low byte first, whatever the host's byte order: 0x1234 becomes 34 12.
// Append32 builds on this, so 0xAA334455 becomes 55 44 33 AA.
void Append16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
}
void Append32(std::string& s, uint32_t v) {
    Append16(s, v & 0xFFFF);
    Append16(s, v >> 16);
}

// A small version-2 level: a walled room with pillars and two sprites.
struct TestLevel {
    uint8_t tiles[kTileCount];
    uint32_t ceiling = 0xAA334455u; // the loader keeps the low 24 bits
    uint32_t floor = 0x00203040u;
    SpriteRecord sprites[2] = {{700, 300, 10, 0x10000, 0, 0}, {400, 600, 12, 0, 0, 0}};

    TestLevel() {
        for (int i = 0; i < kTileCount; ++i) {
            int row = i / kMapSize, column = i % kMapSize;
            bool edge = row == 0 || column == 0 || row == kMapSize - 1 || column == kMapSize - 1;
            // With 32 tiles a side, pillars stand in rows 3, 9, 15, 21 and 27 at columns 4, 9, 14,
            // 19, 24 and 29. The start tile 2,2 stays empty.
            tiles[i] = edge ? 1 : ((row % 6 == 3 && column % 5 == 4) ? 3 : 0);
        }
    }
    // Builds the level file: a 38-byte header, the tiles, then the sprites. The counts in the
    // header must agree with what follows, so a change to the sprites array needs the same change
    // here and in WriteRequest.
    std::string Bytes() const {
        std::string s = "TKLV";
        Append16(s, 2);  // version
        Append16(s, 32); // width
        Append16(s, 32); // height
        Append16(s, 2);  // start column
        Append16(s, 2);  // start row
        Append16(s, 64); // start angle
        Append16(s, 2);  // sprites
        Append32(s, ceiling);
        Append32(s, floor);
        for (int i = 0; i < 4; ++i) Append16(s, 0); // portals, events, messages, flags
        Append32(s, 0);                             // reserved
        s.append(reinterpret_cast<const char*>(tiles), kTileCount);
        s.append(reinterpret_cast<const char*>(sprites), sizeof sprites);
        return s;
    }
    // The request the tool should send for this level.
    void WriteRequest(uint8_t* block) const {
        // The file's 0xAA334455 has to reach the block as 0x00334455.
        fx::StoreU32(block + kPreviewCeilingOffset, ceiling & 0xFFFFFFu);
        fx::StoreU32(block + kPreviewFloorOffset, floor & 0xFFFFFFu);
        fx::StoreU32(block + kPreviewSpriteCountOffset, 2);
        // The texture pack test replaces this value with 1 after filling the texture area.
        fx::StoreU32(block + kPreviewTextureRevisionOffset, 0xFFFFFFFFu);
        std::memcpy(block + kPreviewTilesOffset, tiles, kTileCount);
        std::memcpy(block + kPreviewSpritesOffset, sprites, sizeof sprites);
    }
};

// Produces the expected picture by running the request handler inside the test. Each call makes a
// new engine, so no state carries over between pictures. The block is reused with only its camera
// words overwritten, and the pixels are copied out before the engine goes away.
std::vector<uint32_t> RenderInProcess(uint8_t* block, uint32_t x, uint32_t y, uint32_t angle) {
    fx::StoreU32(block + kPreviewCameraXOffset, x);
    fx::StoreU32(block + kPreviewCameraYOffset, y);
    fx::StoreU32(block + kPreviewCameraAngleOffset, angle);
    auto e = MakePreviewEngine();
    EXPECT_EQ(HandlePreviewRequest(*e, block), 1u);
    return std::vector<uint32_t>(e->frame.pixels, e->frame.pixels + kScreenPixels);
}

// The pixels of a screenshot-format BMP, or nothing when the header is not that one.
std::vector<uint32_t> ReadBmp(const std::string& path) {
    std::string bytes = ReadText(path);
    std::string header;
    header += "BM";
    // 307254 is the 54 header bytes plus 320 * 240 * 4 = 307200 bytes of pixels.
    Append32(header, 307254);
    Append32(header, 0);
    Append32(header, 54);
    Append32(header, 40);
    Append32(header, 320);
    // A negative height means the rows run from top to bottom, so the pixels can be compared with
    // the frame without flipping.
    Append32(header, static_cast<uint32_t>(-240));
    Append16(header, 1);
    Append16(header, 32);
    Append32(header, 0);
    Append32(header, 307200);
    for (int i = 0; i < 4; ++i) Append32(header, 0);
    // The exact size is checked before copying. A missing file reads as empty and ends here too,
    // and the empty result then differs from any rendered frame.
    if (bytes.size() != 307254 || bytes.compare(0, 54, header) != 0) return {};
    std::vector<uint32_t> pixels(kScreenPixels);
    std::memcpy(pixels.data(), bytes.data() + 54, kPreviewFrameBytes);
    return pixels;
}

// PNG stores its numbers high byte first. The cast through uint8_t matters where char is signed: a
// byte of 0xFF would otherwise spread ones over the higher bits.
uint32_t Big32(const std::string& s, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3]));
}

// The 0xRRGGBB pixels of a 320x240 RGB PNG whose image data is stored uncompressed,
// or nothing.
std::vector<uint32_t> ReadStoredPng(const std::string& path) {
    std::string s = ReadText(path);
    if (s.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) return {};
    std::string z;
    // A chunk is a 4-byte length, a 4-byte type, n data bytes and a 4-byte CRC, so each step is 12
    // + n.
    for (size_t at = 8; at + 12 <= s.size();) {
        uint32_t n = Big32(s, at);
        std::string type = s.substr(at + 4, 4);
        // The header data starts at at + 8: width, height, then bit depth 8 and colour type 2,
        // which is plain RGB.
        if (type == "IHDR" && (Big32(s, at + 8) != 320 || Big32(s, at + 12) != 240 ||
                               s[at + 16] != 8 || s[at + 17] != 2)) {
            return {};
        }
        // One zlib stream may be split over several IDAT chunks, so they are joined before being
        // parsed.
        if (type == "IDAT") z += s.substr(at + 8, n);
        at += 12 + n;
    }
    std::string raw;
    for (size_t at = 2; at + 5 <= z.size();) { // past the zlib header: stored blocks only
        // A stored block has a flag byte, a 16-bit little-endian length, that length's complement,
        // then the data. It holds at most 65535 bytes, so the 230640 bytes of this picture take at
        // least four blocks.
        uint32_t n = static_cast<uint8_t>(z[at + 1]) | (static_cast<uint8_t>(z[at + 2]) << 8);
        raw += z.substr(at + 5, n);
        // Bit 0 marks the final block; what follows it is the zlib checksum, not another block.
        bool last = z[at] & 1;
        at += 5 + n;
        if (last) break;
    }
    // 240 rows of one filter byte and 960 colour bytes make 230640.
    if (raw.size() != 240u * (1 + 320 * 3)) return {};
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 240; ++y) {
        // The final + 1 steps over the row's filter byte. Bytes are taken as they stand, which
        // matches the picture only for filter type 0.
        const uint8_t* row = reinterpret_cast<const uint8_t*>(raw.data()) + y * (1 + 960) + 1;
        for (int x = 0; x < 320; ++x) {
            pixels.push_back((row[3 * x] << 16) | (row[3 * x + 1] << 8) | row[3 * x + 2]);
        }
    }
    return pixels;
}

TEST(PreviewTool, RendersALevelToPictures) {
    SKIP_UNLESS_BUILT(kProgram);
    SKIP_UNLESS_BUILT(kTool);
    ScratchDir dir;
    TestLevel level;
    std::ofstream(dir / "level.dat", std::ios::binary) << level.Bytes();
    auto block = MakeBlock();
    level.WriteRequest(block.get());
    std::vector<uint32_t> expected = RenderInProcess(block.get(), 160, 160, 0);

    // 160 is 2 * 64 + 32, the middle of tile 2. This picture and the start pose below share a
    // position and differ only in angle, 0 against 64.
    ToolRun run =
        RunTool({dir / "level.dat", "--camera", "160,160,0", "--out", dir / "view.bmp"}, dir);
    EXPECT_EQ(ExitCode(run), 0) << run.err;
    EXPECT_NE(run.out.find("exited with code 0"), std::string::npos) << run.out;
    std::vector<uint32_t> bmp = ReadBmp(dir / "view.bmp");
    ASSERT_EQ(bmp.size(), expected.size()) << "view.bmp is not a 320x240 screenshot-format BMP";
    // Compares all 32 bits of each pixel. EXPECT_TRUE on == keeps a failure from printing both
    // whole frames.
    EXPECT_TRUE(bmp == expected) << "view.bmp differs from the frame the handler renders";

    // Without --camera the level's start pose (tile 2,2 at angle 64), as PNG.
    std::vector<uint32_t> start = RenderInProcess(block.get(), 2 * 64 + 32, 2 * 64 + 32, 64);
    run = RunTool({dir / "level.dat", "--out", dir / "start.png"}, dir);
    EXPECT_EQ(ExitCode(run), 0) << run.err;
    std::vector<uint32_t> png = ReadStoredPng(dir / "start.png");
    ASSERT_EQ(png.size(), start.size()) << "start.png is not a 320x240 RGB PNG";
    for (uint32_t& p : start) p &= 0xFFFFFF; // PNG has no top byte
    EXPECT_TRUE(png == start) << "start.png differs from the start pose's frame";
}

TEST(PreviewTool, SendsPosesCaptionFadeAndATexturePack) {
    SKIP_UNLESS_BUILT(kProgram);
    SKIP_UNLESS_BUILT(kTool);
    ScratchDir dir;
    TestLevel level;
    std::ofstream(dir / "level.dat", std::ios::binary) << level.Bytes();
    std::string pack = "TKTX";
    Append16(pack, 1);
    Append16(pack, 2);
    // The texels of the two slots all differ (32767 * 7 stays far below 0x400000), so a wrong
    // offset or swapped slots gives different texture data.
    for (uint32_t i = 0; i < 2u * kTexelsPerTexture; ++i) Append32(pack, 0x00400000u + i * 7u);
    std::ofstream(dir / "pack.bin", std::ios::binary) << pack;

    auto block = MakeBlock();
    level.WriteRequest(block.get());
    auto generated = MakePreviewEngine();
    // The order matters: generated textures fill every slot first, then the pack replaces the
    // first two. Slots the pack does not cover are expected to keep their generated texture.
    std::memcpy(block.get() + kPreviewTexturesOffset, generated->textures.slots,
                kPreviewTexturesBytes);
    // Skips the pack's 8-byte header: the four letters and two 16-bit numbers.
    std::memcpy(block.get() + kPreviewTexturesOffset, pack.data() + 8, 2 * kTexelsPerTexture * 4);
    fx::StoreU32(block.get() + kPreviewTextureRevisionOffset, 1);
    // No option in the command below names the overlay, so the tool is expected to set this word
    // itself.
    fx::StoreU32(block.get() + kPreviewOverlayOffset, 1);
    fx::StoreU32(block.get() + kPreviewFadeOffset, 4);
    // UTF-8 on the command line, code page 1251 in the block.
    std::memcpy(block.get() + kPreviewCaptionOffset, "Hello\n\xEC\xE8\xF0", 10);

    // With two cameras the tool writes one picture for each, in command-line order, putting -000
    // and -001 before the extension.
    ToolRun run = RunTool({dir / "level.dat", "--camera", "160,160,0", "--camera", "1500,900,-128",
                           "--caption", "Hello\\n\xD0\xBC\xD0\xB8\xD1\x80", "--fade", "4",
                           "--textures", dir / "pack.bin", "--out", dir / "shot.bmp"},
                          dir);
    EXPECT_EQ(ExitCode(run), 0) << run.err;
    EXPECT_TRUE(ReadBmp(dir / "shot-000.bmp") == RenderInProcess(block.get(), 160, 160, 0))
        << "shot-000.bmp";
    EXPECT_TRUE(ReadBmp(dir / "shot-001.bmp") ==
                RenderInProcess(block.get(), 1500, 900, 0xFFFFFF80u))
        << "shot-001.bmp";
}

// Bad input must end with exit code 1. The tests below expect 2 when the program fails and 130
// after an interrupt.
TEST(PreviewTool, RejectsBadInputClearly) {
    SKIP_UNLESS_BUILT(kTool);
    ScratchDir dir;
    std::string shortPack = "TKTX";
    Append16(shortPack, 1);
    Append16(shortPack, 1);
    // One byte short: 8 + 65535 = 65543, where one slot needs 65544.
    shortPack += std::string(65535, '\0');
    std::ofstream(dir / "short.bin", std::ios::binary) << shortPack;
    // 4 + 65540 = 65544 is the right size for one slot, so the wrong letters alone must cause the
    // rejection.
    std::ofstream(dir / "magic.bin", std::ios::binary) << "TKTZ" << std::string(65540, '\0');
    std::ofstream(dir / "noise.dat", std::ios::binary) << "not a level";
    std::ofstream(dir / "noise.bmp", std::ios::binary) << "not a level";
    std::filesystem::create_directory(dir / "adir.dat");
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The
    // tool has to recognise it without getting stuck.
    mkfifo((dir / "fifo.dat").c_str(), 0600);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each message is a fragment looked for in the error output. Several values sit just past a
    // limit: 2048 is 32 tiles of 64 units, the first coordinate off the map; fade ends at 16; a
    // caption of 96 is one over 95.
    std::vector<Case> cases = {
        {{dir / "adir.dat"}, "level " + (dir / "adir.dat") + " is a directory, not a file"},
        {{dir / "fifo.dat"}, "fifo.dat is a FIFO, not a regular file"},
        {{dir / "noise.bmp", "--out", dir / "noise.bmp"}, "noise.bmp'; it would be overwritten"},
        {{"--textures", dir / "noise.bmp", "--out", dir / "noise.bmp"}, "is the input"},
        {{"--camera", "2048,0,0"}, "--camera needs X,Y,ANGLE"},
        {{"--camera", "10,10"}, "--camera needs X,Y,ANGLE"},
        {{"--fade", "17"}, "--fade needs a level 0..16"},
        {{"--timeout"}, "--timeout needs"},
        {{"a.dat", "b.dat"}, "only one level file"},
        {{dir / "missing.dat"}, "missing.dat cannot be opened: No such file"},
        {{dir / "noise.dat"}, "is not a valid level"},
        {{"--textures", dir / "short.bin"}, "is 65543 bytes; a pack of 1 slot is exactly 65544"},
        {{"--textures", dir / "magic.bin"}, "is not a texture pack"},
        {{"--textures", dir / "missing.bin"}, "missing.bin cannot be opened: No such file"},
        {{"--caption", std::string(96, 'a')},
         "the caption is 96 characters; at most 95 fit, with the terminating zero"},
        {{"--caption", "\xCE\xA9"},
         "the caption's '\xCE\xA9' (U+03A9) has no code in code page 1251"},
        {{"--out", "view.jpg"}, "view.jpg: the picture format is chosen by the name's extension"},
        {{"--taruk", dir / "no-such-program"}, "cannot start"},
    };
    // Permission bits do not stop root, so only others see an unreadable level.
    if (geteuid() != 0) {
        std::ofstream(dir / "locked.dat") << "x";
        chmod((dir / "locked.dat").c_str(), 0);
        cases.push_back({{dir / "locked.dat"}, "locked.dat cannot be opened: Permission denied"});
    }
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        ToolRun run = RunTool(c.args, dir);
        EXPECT_EQ(ExitCode(run), 1) << line << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << line << "\n" << run.err;
        // Every run has its own pid, so a block found here can only be blamed on this case.
        EXPECT_TRUE(BlocksLeftBy(run.pid).empty()) << line;
    }
}

TEST(PreviewTool, ReportsAProgramThatEndsWithoutAnswering) {
    SKIP_UNLESS_BUILT(kTool);
    ScratchDir dir;
    // Small scripts stand in for the program through --taruk. In the last one the shell sends the
    // signal to itself, since $$ is its own pid.
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"exit 3", "the program exited with code 3 before it could answer"},
        {"exit 2",
         "exited with code 2 before it could answer (it rejected the block or the request)"},
        {"kill -SEGV $$", "was killed by signal 11"},
    };
    for (const auto& c : cases) {
        std::string program = WriteScript(dir, "program", c.script);
        ToolRun run = RunTool({"--taruk", program}, dir);
        EXPECT_EQ(ExitCode(run), 2) << c.script << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.script << "\n" << run.err;
        EXPECT_TRUE(BlocksLeftBy(run.pid).empty()) << c.script;
    }
}

// A program that never answers: the script records its pid, then sleeps.
std::string HangingProgram(const ScratchDir& dir) {
    // exec turns the shell into sleep under the same pid, so the recorded pid is the sleeper's and
    // killing it leaves no child behind. The 30 seconds bound how long a forgotten one can live.
    return WriteScript(dir, "hang", "echo $$ > " + (dir / "hang.pid") + "\nexec sleep 30");
}

pid_t HangingPid(const ScratchDir& dir, uint32_t timeoutMs = 5000) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        std::string text = ReadText(dir / "hang.pid");
        // echo ends the pid with a newline, so waiting for it avoids taking half a number, such as
        // 12 out of 1234. Without it by the deadline the result is -1.
        if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::stoi(text));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

TEST(PreviewTool, StopsAProgramThatDoesNotAnswer) {
    SKIP_UNLESS_BUILT(kTool);
    ScratchDir dir;
    ToolRun run = RunTool({"--taruk", HangingProgram(dir), "--timeout", "300"}, dir);
    // The tool has already ended, so a program that did start has had its chance to write the pid;
    // a short wait is enough.
    pid_t hung = HangingPid(dir, 100);
    EXPECT_EQ(ExitCode(run), 2) << run.err;
    EXPECT_NE(run.err.find("the program did not answer within 300 ms"), std::string::npos)
        << run.err;
    EXPECT_TRUE(BlocksLeftBy(run.pid).empty());
    // Must stop the test here: kill with pid -1 would send SIGKILL to every process this user may
    // signal.
    ASSERT_GT(hung, 0) << "the program never started";
    EXPECT_TRUE(ProcessGone(hung)) << "the hanging program was left running";
    kill(hung, SIGKILL);
}

// While the tool waits, its block is there for this user alone: mode 0600 even when the
// tool was started with a umask that lets everyone in.
TEST(PreviewTool, InterruptRemovesTheBlockAndStopsTheProgram) {
    SKIP_UNLESS_BUILT(kTool);
    ScratchDir dir;
    // The tool inherits the umask when it is spawned. With 0 nothing is masked off, so the mode
    // seen below is the tool's own doing. It is restored right after the spawn, before the test
    // creates anything else.
    const mode_t umaskBefore = umask(0);
    pid_t tool = SpawnTool({"--taruk", HangingProgram(dir), "--timeout", "60000"}, dir);
    umask(umaskBefore);
    ASSERT_GT(tool, 0);
    // The pid file shows that the tool has got as far as starting the program, so the interrupt
    // arrives while it waits for an answer.
    pid_t hung = HangingPid(dir);
    EXPECT_GT(hung, 0) << "the program never started";
    const std::vector<std::string> blocks = BlocksLeftBy(tool);
    EXPECT_EQ(blocks.size(), 1u) << "the block should exist while the tool waits";
    for (const std::string& name : blocks) {
        struct stat st {};
        EXPECT_EQ(stat(("/dev/shm/" + name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << std::oct << st.st_mode;
        EXPECT_EQ(st.st_uid, getuid());
    }

    kill(tool, SIGINT);
    // Two seconds is far below the tool's own timeout of 60, so ending in time shows that the
    // signal, not the timeout, stopped it.
    ToolRun run = WaitTool(tool, dir, 2000);
    // 130 is 128 + 2, the shell convention for SIGINT. The tool must exit with it by itself; dying
    // from the signal would give -1 here.
    EXPECT_EQ(ExitCode(run), 130) << run.err;
    EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
    EXPECT_TRUE(BlocksLeftBy(tool).empty());
    if (hung > 0) {
        EXPECT_TRUE(ProcessGone(hung)) << "the program was left running";
        kill(hung, SIGKILL);
    }
}

// A tool killed outright before the program attached leaves its block's name behind; the
// next run of the tool removes it (and leaves the blocks of live processes alone).
TEST(PreviewTool, ANewRunRemovesBlocksOfKilledRuns) {
    ScratchDir dir;
    pid_t killed = SpawnTool({"--taruk", HangingProgram(dir), "--timeout", "60000"}, dir);
    ASSERT_GT(killed, 0);
    pid_t hung = HangingPid(dir);
    ASSERT_EQ(BlocksLeftBy(killed).size(), 1u);
    kill(killed, SIGKILL);
    // Reaping comes before the next run: a killed process that nobody has waited for is still a
    // zombie, and its pid would still look alive.
    WaitTool(killed, dir, 2000);
    // The killed tool had no chance to stop its program, so the test does it.
    if (hung > 0) kill(hung, SIGKILL);
    ASSERT_EQ(BlocksLeftBy(killed).size(), 1u) << "SIGKILL leaves the name behind";
    // A block of a process that is still alive (this test's) is not stale.
    const std::string liveName = "/taruk-preview-" + std::to_string(getpid()) + "-1";
    platform::SharedMemory memory;
    ASSERT_TRUE(platform::SharedMemoryCreate(liveName.c_str(), 64, memory));

    // This one run has to do both: remove the dead process's block and keep the live one's, while
    // still ending with code 0.
    ToolRun run = RunTool({"--out", dir / "view.bmp"}, dir);
    EXPECT_EQ(ExitCode(run), 0) << run.err;
    EXPECT_TRUE(BlocksLeftBy(killed).empty()) << "the stale block is still there";
    EXPECT_EQ(BlocksLeftBy(getpid()).size(), 1u) << "a live process's block was removed";
    platform::SharedMemoryClose(memory);
    platform::SharedMemoryRemove(liveName.c_str());
}

} // namespace
