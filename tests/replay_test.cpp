// SPDX-License-Identifier: MIT
// taruk-replay as a user runs it: option and key-script errors, the trace line
// format, frame dumps and the end of a run on Esc.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "built_programs.h"

namespace {

// Runs the built tool through the shell and compares its exit code, both output streams and the
// files it leaves with literal expectations. A test writes any key script with Write, passes its
// options to Run, then reads the returned Result or looks under dir. Runs within one test share
// dir, so files from an earlier run stay there, while stdout.txt and stderr.txt are overwritten by
// the next.
const std::string kTool = TARUK_BUILD_DIR "/taruk-replay";

struct Result {
    // Stays outside 0..255, the range of real exit codes, so a run that ended by a signal cannot
    // pass for an exit with 0 or 1.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so a missing trace shows up as zero lines
// rather than as an error here.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A final line feed adds no empty entry: "a\nb\n" gives two lines, which is what lets the tests
// compare the count with the number of frames.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each test runs the tool in its own empty directory (no assets: the built-in level).
class Replay : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_UNLESS_BUILT(kTool);
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/taruk-replay-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped early; dir is then still empty and there is
        // nothing to remove.
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    void Write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before Run starts the tool. Opening truncates, so a later case replaces the whole
        // script.
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    // args goes in unquoted and the shell splits it into words, so it can carry several options;
    // an argument with a blank or a shell character would need its own quotes.
    Result Run(const std::string& args) {
        const std::string command =
            "cd '" + dir.string() + "' && '" + kTool + "' " + args + " >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        Result r;
        // std::system returns a wait status, not the exit code, and WEXITSTATUS has a meaning only
        // after WIFEXITED has said yes.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadFile(dir / "stdout.txt");
        r.err = ReadFile(dir / "stderr.txt");
        return r;
    }

    std::filesystem::path dir;
};

} // namespace

TEST_F(Replay, BadOptionsAndScriptsExitWith1AndSayWhy) {
    struct Case {
        const char* name;
        const char* script; // written to keys.txt when not null
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"unknown key", "0 W+JUMP\n", "--input keys.txt", "keys.txt:1: unknown key 'JUMP'"},
        {"range backwards", "# ok\n\n5-3 W\n", "--input keys.txt", "keys.txt:3: frame range"},
        {"range not a number", "x W\n", "--input keys.txt", "keys.txt:1: bad frame number 'x'"},
        {"negative frame", "-1 W\n", "--input keys.txt", "keys.txt:1: bad frame range"},
        {"keys missing", "0-4\n", "--input keys.txt", "keys.txt:1: expected 'RANGE KEY"},
        {"blank inside the keys", "0 W + A\n", "--input keys.txt", "keys.txt:1: expected"},
        {"empty key", "0 W+\n", "--input keys.txt", "keys.txt:1: empty key name"},
        {"script missing", nullptr, "--input none.txt", "'none.txt' cannot be opened"},
        {"script is a directory", nullptr, "--input .", "'.' is a directory, not a file"},
        {"frames zero", nullptr, "--frames 0", "--frames needs a whole number"},
        {"frames not a number", nullptr, "--frames 12x", "--frames needs a whole number"},
        {"frames missing value", nullptr, "--frames", "option --frames needs a value"},
        {"dump list", nullptr, "--dump 3,,5", "--dump: bad frame number ''"},
        {"dump range", nullptr, "--dump 9-2", "--dump: frame range '9-2' ends before"},
        {"two levels", nullptr, "a.dat b.dat", "more than one LEVEL"},
        {"timedemo of one frame", nullptr, "--timedemo", "--timedemo needs --frames 2"},
    };
    for (const Case& c : cases) {
        // A case without a script leaves the previous keys.txt in place, which does not matter
        // because its arguments never name that file.
        if (c.script != nullptr) Write("keys.txt", c.script);
        const Result r = Run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        // rfind with position 0 can match only at the very start, so this is a prefix test.
        EXPECT_EQ(r.err.rfind("taruk-replay: ", 0), 0u) << c.name << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.name;
    }
}

TEST_F(Replay, TraceHasOneLinePerFrameInTheDocumentedFormat) {
    // Besides the toggles, this script exercises what the parser accepts: a comment after the
    // keys, a key in lower case, a line of blanks, and frame 2 listed after frame 3.
    Write("keys.txt", "# comment line\n"
                      "0-1 M   # toggles once\n"
                      "3 m\n"
                      "  \n"
                      "2 UNFOCUS+M\n");
    const Result r = Run("--frames 64 --input keys.txt --trace -");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The program's own line about the missing default level, and nothing else.
    EXPECT_EQ(r.err, "taruk: cannot load level assets/map.dat: No such file or directory; "
                     "showing the built-in level\n");
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 64u);

    // The groups are used by number below: 5 transition, 7 scene, 10 caption, 12 minimap, 13 fps,
    // 15 sound. A field inserted in the middle shifts the later ones. regex_match has to cover the
    // whole line, so extra text at its end fails too.
    const std::regex format("frame=(\\d+) x=(-?\\d+) y=(-?\\d+) angle=(-?\\d+) transition=([0-3]) "
                            "tlevel=(-?\\d+) scene=(\\d+) tick=(\\d+) fade=(\\d+) caption=(-?\\d+) "
                            "loaderror=(-?\\d+) minimap=([01]) fps=(\\d+) ceiling=([0-9a-f]{6}) "
                            "sound=(\\S+)");
    // Frames 0..3: M pressed in 0 and held in 1, the window away in 2 (the setting is
    // kept, the latch cleared), M down again in 3 toggles back.
    const char* minimap = "0001";
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, format)) << lines[i];
        EXPECT_EQ(m[1].str(), std::to_string(i));
        EXPECT_EQ(m[5].str(), "0") << "no level change";
        EXPECT_EQ(m[7].str(), "0") << "no scene";
        EXPECT_EQ(m[10].str(), "-1") << "no caption";
        EXPECT_EQ(m[15].str(), "-") << "no sound";
        // The string covers four frames only, hence the guard. Its 0 in frame 0 shows that the
        // minimap starts switched on and that the first press turns it off.
        if (i < 4) {
            EXPECT_EQ(m[12].str(), std::string(1, minimap[i])) << lines[i];
        }
        // The line is written after the frame was counted: the frame at tick 1008
        // (frame 62) closes the first second with 63 frames.
        EXPECT_EQ(m[13].str(), i < 62 ? "60" : "63") << lines[i];
    }
}

// Esc is down from frame 2 and 50 frames were asked for. Three lines, frames 0 to 2, show that the
// frame which sees Esc is still finished and traced.
TEST_F(Replay, EscEndsTheRunAfterThatFrameAndTraceGoesToAFile) {
    Write("keys.txt", "2-9 ESC\n");
    const Result r = Run("--frames 50 --input keys.txt --trace trace.txt");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(ReadFile(dir / "trace.txt"));
    ASSERT_EQ(lines.size(), 3u);
    // The blank after the 2 keeps "frame=20" from matching.
    EXPECT_EQ(lines.back().rfind("frame=2 ", 0), 0u) << lines.back();
}

// With six frames the last is number 5, so the listed 9 is never reached; that is no error and
// leaves no file. The tool creates the pictures directory itself.
TEST_F(Replay, DumpWritesTheListedFramesAsScreenshotFiles) {
    const Result r = Run("--frames 6 --dump 1,3-4,9 --out pictures");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "pictures")) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000001.bmp", "frame-000003.bmp",
                                               "frame-000004.bmp"}));

    const std::string bmp = ReadFile(dir / "pictures" / "frame-000003.bmp");
    // 54 header bytes plus 320 * 240 pixels of 4 bytes: 54 + 307200 = 307254.
    ASSERT_EQ(bmp.size(), 307254u);
    auto u32 = [&](size_t at) {
        // The step through uint8_t matters where char is signed: a byte such as 0xF0 would
        // otherwise be sign-extended and set all the higher bits.
        return static_cast<uint32_t>(static_cast<uint8_t>(bmp[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bmp[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bmp[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bmp[at + 3])) << 24;
    };
    auto u16 = [&](size_t at) { return u32(at) & 0xFFFFu; };
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(u32(2), 307254u);
    EXPECT_EQ(u32(6), 0u);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 320u);
    // A negative height marks a bitmap whose rows run from top to bottom. It is stored as
    // 0xFFFFFF10 and becomes -240 only through the signed cast.
    EXPECT_EQ(static_cast<int32_t>(u32(22)), -240);
    EXPECT_EQ(u16(26), 1u);
    EXPECT_EQ(u16(28), 32u);
    EXPECT_EQ(u32(30), 0u);
    EXPECT_EQ(u32(34), 307200u);
    for (size_t at = 38; at < 54; at += 4) EXPECT_EQ(u32(at), 0u) << "header byte " << at;

    // Without --out the files land in the working directory, which is dir.
    const Result all = Run("--frames 2 --dump all");
    ASSERT_EQ(all.exitCode, 0) << all.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "frame-000000.bmp"));
    EXPECT_TRUE(std::filesystem::exists(dir / "frame-000001.bmp"));
}

TEST_F(Replay, DumpIntoAnUnwritablePlaceFails) {
    // A regular file as the parent blocks the directory for every user, root included, which
    // permission bits would not.
    Write("blocker", "a file, not a directory");
    const Result r = Run("--frames 2 --dump 0 --out blocker/sub");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot create the output directory"), std::string::npos) << r.err;
}

TEST_F(Replay, TimedemoReportsFramesAndTimePerFrame) {
    const Result r = Run("--frames 20 --timedemo");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Times differ from run to run, so only their shape is matched. The first frame is not timed,
    // 20 - 1 = 19, so a run needs at least two frames.
    const std::regex report("timedemo: 20 frames \\(19 timed after the first\\), [0-9.]+ ms, "
                            "[0-9.]+ frames/s, [0-9.]+ us/frame\n");
    EXPECT_TRUE(std::regex_match(r.out, report)) << r.out;
}
