// SPDX-License-Identifier: MIT
// The tools at the edges of their files: standard output that cannot be written (a full
// disk: /dev/full) is a failure with a message, never exit 0; outputs that are links or
// special files; inputs that are FIFOs or directories, refused at once instead of waited
// on; a trace that cannot be written ends the run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/printable.h"
#include "level_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ToolResult {
    int code = -1; // -1: killed, or still running at the deadline (then killed)
    std::string err;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs build/TOOL ARGS in the working directory with standard output to `out`; a tool
// still running after 10 s (blocked on a FIFO, say) is killed and fails the case.
ToolResult RunTool(const std::string& tool, std::vector<std::string> args,
                   const std::string& out = "/dev/null") {
    const std::string program = std::string(TARUK_BUILD_DIR) + "/" + tool;
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "tool.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ToolResult result;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.err = "(killed: still running after 10 s)";
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
    result.err = ReadAll("tool.err");
    return result;
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(ToolEdges, AFullStandardOutputIsAFailure) {
    ScopedTempDir dir;
    WriteFileBytes("level.dat", FullLevelFixture().Bytes());
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"taruk-level", {"dump", "level.dat"}, "taruk-level: cannot write the standard output"},
        {"taruk-level", {"check", "level.dat"}, "taruk-level: cannot write the standard output"},
        {"taruk-pack", {"help"}, "taruk-pack: cannot write the standard output"},
        {"taruk-pack", {"generated", "gen"}, "taruk-pack: cannot write the standard output"},
        {"taruk-preview", {"--help"}, "taruk-preview: cannot write the standard output"},
        {"taruk-replay", {"--help"}, "taruk-replay: cannot write the standard output"},
        {"taruk-replay", {"--frames", "3", "--timedemo"}, "cannot write the standard output"},
        {"taruk-replay",
         {"--frames", "300", "--trace", "-"},
         "taruk-replay: cannot write the trace '-': No space left on device; the run was "
         "stopped after frame"},
    };
    for (const Case& c : cases) {
        const ToolResult r = RunTool(c.tool, c.args, "/dev/full");
        EXPECT_NE(r.code, 0) << c.tool << " " << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos)
            << c.tool << " " << c.args[0] << ": " << r.err;
        // The same run to a working output succeeds.
        EXPECT_EQ(RunTool(c.tool, c.args).code, 0) << c.tool << " " << c.args[0];
    }
}

// A trace file on a full disk ends the run at once with the reason; frames still to be
// dumped are not.
TEST(ToolEdges, ATraceThatCannotBeWrittenEndsTheRun) {
    ScopedTempDir dir;
    const ToolResult r = RunTool(
        "taruk-replay", {"--frames", "400", "--trace", "/dev/full", "--dump", "all", "--out", "f"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot write the trace '/dev/full': No space left on device; the run "
                         "was stopped after frame"),
              std::string::npos)
        << r.err;
    size_t dumped = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("f")) ++dumped;
    EXPECT_GT(dumped, 0u);
    EXPECT_LT(dumped, 400u) << "the run went on after the trace failed";
}

// Outputs: a link at the output (or at a temporary name the tools once used) is replaced,
// never written through; a device node, FIFO or directory at the output is refused.
TEST(ToolEdges, OutputsNeverWriteThroughLinksOrReplaceSpecialFiles) {
    ScopedTempDir dir;
    WriteText("victim", "keep");
    WriteFileBytes("level.dat", FullLevelFixture().Bytes());
    ASSERT_EQ(RunTool("taruk-level", {"dump", "level.dat"}, "level.txt").code, 0);
    for (const char* link :
         {"out.dat", "out.dat.tmp", "font.bmp", "font.bmp.tmp", "frame-000000.bmp",
          "frame-000000.bmp.part", "view.bmp", "view.bmp.partial"}) {
        fs::create_symlink("victim", link);
    }
    EXPECT_EQ(RunTool("taruk-level", {"build", "level.txt", "-o", "out.dat"}).code, 0);
    EXPECT_EQ(RunTool("taruk-pack", {"font-sheet", "font.bmp", "--scale", "1"}).code, 0);
    EXPECT_EQ(RunTool("taruk-replay", {"--dump", "0"}).code, 0);
    EXPECT_EQ(RunTool("taruk-preview", {"--out", "view.bmp"}).code, 0);
    EXPECT_EQ(ReadAll("victim"), "keep");
    for (const char* output : {"out.dat", "font.bmp", "frame-000000.bmp", "view.bmp"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(output))) << output;
    }

    ASSERT_EQ(mkfifo("fifo.dat", 0600), 0);
    fs::create_directory("folder.dat");
    std::vector<std::string> refused = {"fifo.dat", "folder.dat"};
    if (mknod("node.dat", S_IFCHR | 0666, makedev(1, 3)) == 0) refused.push_back("node.dat");
    for (const std::string& output : refused) {
        struct stat before {};
        ASSERT_EQ(lstat(output.c_str(), &before), 0);
        const ToolResult r = RunTool("taruk-level", {"build", "level.txt", "-o", output});
        EXPECT_EQ(r.code, 1) << output;
        EXPECT_NE(r.err.find("cannot write " + output + ": is a"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("it is left as it is"), std::string::npos) << r.err;
        struct stat after {};
        ASSERT_EQ(lstat(output.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << output;
        EXPECT_EQ(after.st_ino, before.st_ino) << output;
    }
}

// Inputs that are not regular files are refused at once: a FIFO never blocks a tool. A
// file far larger than its format allows (2 GB, sparse) is refused by its size, unread.
TEST(ToolEdges, FifoDirectoryAndHugeInputsAreRefusedWithoutWaiting) {
    ScopedTempDir dir;
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    fs::create_directory("folder");
    const int fd = open("huge", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{2} << 30), 0);
    close(fd);
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"taruk-replay", {"--input", "fifo"}, "'fifo' is a FIFO, not a regular file"},
        {"taruk-replay", {"--input", "folder"}, "'folder' is a directory, not a file"},
        {"taruk-level", {"build", "fifo", "-o", "x.dat"}, "fifo: is a FIFO, not a regular file"},
        {"taruk-level", {"dump", "fifo"}, "fifo: is a FIFO, not a regular file"},
        {"taruk-pack", {"extract", "fifo", "out"}, "cannot read fifo: is a FIFO"},
        {"taruk-pack", {"build", "x.bin", "fifo"}, "fifo (slot 0): is a FIFO"},
        {"taruk-preview",
         {"--textures", "fifo"},
         "texture pack fifo is a FIFO, not a regular file"},
        {"taruk-preview",
         {"--textures", "folder"},
         "texture pack folder is a directory, not a file"},
    };
    for (const Case& c : cases) {
        const ToolResult r = RunTool(c.tool, c.args);
        EXPECT_EQ(r.code, 1) << c.tool << " " << c.args[1] << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos)
            << c.tool << " " << c.args[1] << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists("x.dat"));
}

TEST(ToolEdges, PrintableEscapesWhatATerminalWouldActOn) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain name.dat", "plain name.dat"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"two\nlines\r\tand\x7f", "two\\x0alines\\x0d\\x09and\\x7f"},
        {"\xd0\x96\xc3\xa9", "\xd0\x96\xc3\xa9"}, // UTF-8 stays
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},                                       // the C1 control CSI
        {"\xc4\xee\xe1", "\\xc4\\xee\\xe1"},                     // code page 1251, not UTF-8
        {"\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"}, // overlong, surrogate
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases) EXPECT_EQ(Printable(c.in), c.out) << c.out;
}

// Every tool's message that quotes input (a file name, a source line, a key script, a
// pack's magic, an option) shows control bytes escaped, never raw.
TEST(ToolEdges, MessagesQuoteInputWithControlBytesEscaped) {
    ScopedTempDir dir;
    WriteText("esc.txt", "version 4\n\x1b[31mred\n");
    WriteText("keys.txt", "0 W\x1b]0;x\x07\n");
    WriteText("pack.bin", std::string("\x1b[2J\x01\x00\x01\x00", 8));
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"taruk-level",
         {"build", "esc.txt", "-o", "x.dat"},
         "esc.txt:2: unknown line \"\\x1b[31mred\""},
        {"taruk-level", {"dump", "a\x1b[5mb.dat"}, "a\\x1b[5mb.dat: cannot be opened"},
        {"taruk-replay", {"--input", "keys.txt"}, "unknown key 'W\\x1b]0;x\\x07'"},
        {"taruk-replay", {"--input", "\x1b[H"}, "'\\x1b[H' cannot be opened"},
        {"taruk-pack", {"extract", "pack.bin", "out"}, "the magic is \"\\x1B[2J\""},
        {"taruk-pack", {"build", "x.bin", "\x1b.bmp"}, "\\x1b.bmp (slot 0): cannot be opened"},
        {"taruk-preview", {"--\x1b[1"}, "--\\x1b[1"},
        {"taruk-preview", {"\x9b.dat"}, "\\x9b.dat"},
    };
    for (const Case& c : cases) {
        const ToolResult r = RunTool(c.tool, c.args);
        EXPECT_NE(r.code, 0) << c.tool << " " << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.tool << ": " << r.err;
        for (char ch : r.err) {
            const auto byte = static_cast<unsigned char>(ch);
            EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7f))
                << c.tool << " " << c.message << ": raw byte " << static_cast<int>(byte);
        }
    }
}

// Several pictures from one taruk-preview run appear together or not at all: a directory
// standing where the second one goes leaves no first or third picture behind.
TEST(ToolEdges, PreviewPicturesAreWrittenAllOrNone) {
    ScopedTempDir dir;
    fs::create_directories("shot-001.bmp");
    const std::vector<std::string> args = {"--out",    "shot.bmp",  "--camera", "100,100,0",
                                           "--camera", "200,200,0", "--camera", "300,300,0"};
    const ToolResult r = RunTool("taruk-preview", args);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("cannot write shot-001.bmp: is a directory, not a file; it is left as it "
                         "is; no picture was written"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists("shot-000.bmp"));
    EXPECT_FALSE(fs::exists("shot-002.bmp"));
    fs::remove("shot-001.bmp");
    EXPECT_EQ(RunTool("taruk-preview", args).code, 0);
    for (const char* name : {"shot-000.bmp", "shot-001.bmp", "shot-002.bmp"}) {
        EXPECT_TRUE(fs::is_regular_file(name)) << name;
    }
}

// No tool writes an output over one of its inputs, under the same name or another one
// (a link, a path through another folder): each refuses before it writes anything, with
// exit code 1 and both names, and the input keeps its bytes.
TEST(ToolEdges, NoToolWritesAnOutputOverOneOfItsInputs) {
    ScopedTempDir dir;
    WriteLevelFixture(LevelFixture(), "map.dat");
    ASSERT_EQ(RunTool("taruk-level", {"dump", "assets/map.dat"}, "level.txt").code, 0);
    fs::create_symlink("level.txt", "level-link.txt");
    WriteText("keys.txt", "0-1 W\n");
    WriteText("frame-000001.bmp", "1 M\n"); // a key script where a dumped frame goes
    ASSERT_EQ(RunTool("taruk-pack", {"generated", "pictures"}).code, 0);
    fs::create_directories("out");
    ASSERT_EQ(RunTool("taruk-pack", {"build", "out/slot-00.bmp", "pictures/slot-00.bmp"}).code, 0);
    fs::create_directories("assets/textures");
    fs::copy_file("out/slot-00.bmp", "assets/textures/texturepack.bin");
    fs::copy_file("assets/map.dat", "level.bmp");
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        const char* input; // the file that must keep its bytes
        const char* message;
    } cases[] = {
        {"taruk-level",
         {"build", "level.txt", "-o", "level.txt"},
         "level.txt",
         "the output 'level.txt' is the input 'level.txt'"},
        {"taruk-level",
         {"build", "level.txt", "-o", "level-link.txt"},
         "level.txt",
         "the output 'level-link.txt' is the input 'level.txt'"},
        {"taruk-pack",
         {"build", "pictures/slot-01.bmp", "pictures/slot-00.bmp", "pictures/slot-01.bmp"},
         "pictures/slot-01.bmp",
         "the output 'pictures/slot-01.bmp' is the input 'pictures/slot-01.bmp'"},
        {"taruk-pack",
         {"build", "./pictures/slot-03.bmp", "--slot", "3=pictures/slot-03.bmp"},
         "pictures/slot-03.bmp",
         "the output './pictures/slot-03.bmp' is the input 'pictures/slot-03.bmp'"},
        {"taruk-pack",
         {"extract", "out/slot-00.bmp", "out"},
         "out/slot-00.bmp",
         "the output 'out/slot-00.bmp' is the input 'out/slot-00.bmp'"},
        {"taruk-replay",
         {"--frames", "3", "--input", "keys.txt", "--trace", "keys.txt"},
         "keys.txt",
         "the output 'keys.txt' is the input 'keys.txt'"},
        {"taruk-replay",
         {"--frames", "2", "--trace", "assets/map.dat", "map.dat"},
         "assets/map.dat",
         "the output 'assets/map.dat' is the input 'assets/map.dat'"},
        {"taruk-replay",
         {"--trace", "assets/textures/texturepack.bin"},
         "assets/textures/texturepack.bin",
         "the output 'assets/textures/texturepack.bin' is the input "
         "'assets/textures/texturepack.bin'"},
        {"taruk-replay",
         {"--frames", "3", "--dump", "0-2", "--input", "frame-000001.bmp"},
         "frame-000001.bmp",
         "the output './frame-000001.bmp' is the input 'frame-000001.bmp'"},
        {"taruk-preview",
         {"level.bmp", "--out", "level.bmp"},
         "level.bmp",
         "the output 'level.bmp' is the input 'level.bmp'"},
    };
    for (const Case& c : cases) {
        const std::string before = ReadAll(c.input);
        const ToolResult r = RunTool(c.tool, c.args);
        EXPECT_EQ(r.code, 1) << c.tool << " " << c.message << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.tool << ": " << r.err;
        EXPECT_EQ(ReadAll(c.input), before) << c.tool << " " << c.input;
    }
    EXPECT_FALSE(fs::exists("frame-000000.bmp")) << "nothing is dumped either";
}

// A path the file system refuses outright (far longer than a path may be) is an error
// the tool reports, never an exception that aborts it.
TEST(ToolEdges, APathTooLongIsAnErrorNotAnAbort) {
    ScopedTempDir dir;
    std::string deep;
    for (int i = 0; i < 2100; ++i) deep += "d/";
    const ToolResult r = RunTool("taruk-replay", {"--frames", "2", "--dump", "1", "--out", deep});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("taruk-replay: cannot create the output directory"), std::string::npos)
        << r.err.substr(0, 300);
}

namespace {

// Sets (or, with nullptr, removes) an environment variable for the programs a test
// starts, and puts it back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

// The program without a display, its key-binding file in ./config: it reads the file,
// then stops for want of a window.
ToolResult RunProgramWithKeys(const std::string& keys) {
    fs::create_directories("config/taruk");
    WriteText("config/taruk/keys.conf", keys);
    const ScopedEnv config("XDG_CONFIG_HOME", (fs::current_path() / "config").c_str());
    const ScopedEnv display("DISPLAY", nullptr);
    const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    return RunTool("taruk", {});
}

constexpr char kBom[] = "\xEF\xBB\xBF";

} // namespace

// Every text reader skips a leading UTF-8 byte-order mark, as editors on some systems
// write one: level sources, key scripts, the key-binding file, captions.
TEST(ToolEdges, EveryTextReaderSkipsAByteOrderMark) {
    ScopedTempDir dir;
    WriteLevelFixture(LevelFixture(), "map.dat");
    ASSERT_EQ(RunTool("taruk-level", {"dump", "assets/map.dat"}, "level.txt").code, 0);
    WriteText("bom-level.txt", kBom + ReadAll("level.txt"));
    WriteText("bom.keys", std::string(kBom) + "0 W\n");
    struct Case {
        const char* reader;
        std::function<ToolResult()> run;
    } cases[] = {
        {"level source",
         [] {
             return RunTool("taruk-level", {"build", "bom-level.txt", "-o", "x.dat"});
         }},
        {"key script",
         [] {
             return RunTool("taruk-replay", {"--input", "bom.keys"});
         }},
        {"caption",
         [] {
             return RunTool("taruk-preview", {"--caption", std::string(kBom) + "hello"});
         }},
#ifdef TARUK_HAVE_PROGRAM
        {"keys.conf", [] { return RunProgramWithKeys(std::string(kBom) + "forward = W\n"); }},
#endif
    };
    for (const Case& c : cases) {
        const ToolResult r = c.run();
        const bool program = std::string(c.reader) == "keys.conf";
        EXPECT_EQ(r.code, program ? 1 : 0) << c.reader << ": " << r.err; // 1: no display
        // Nothing the reader took for part of the text.
        EXPECT_EQ(r.err.find("\\xef"), std::string::npos) << c.reader << ": " << r.err;
        EXPECT_EQ(r.err.find("ignored"), std::string::npos) << c.reader << ": " << r.err;
        EXPECT_EQ(r.err.find("U+FEFF"), std::string::npos) << c.reader << ": " << r.err;
    }
}

// Messages that quote input stay short whatever the input: a file's first 20 problems
// and a count of the rest, a quoted word cut at 80 bytes with "...".
TEST(ToolEdges, MessagesThatQuoteInputAreCapped) {
    ScopedTempDir dir;
    const std::string huge(1 << 20, 'Q');
    const std::string big(100000, 'Q'); // an argument may not be longer than 128 KiB
    WriteText("huge.keys", "0 " + huge + "\n");
    WriteText("huge.txt", "version 4\n" + huge + "\n");
    std::string badLines;
    for (int i = 0; i < 1000; ++i) badLines += "x\n";
    struct Case {
        const char* what;
        std::function<ToolResult()> run;
        const char* message;
    } cases[] = {
        {"a key script's key",
         [] {
             return RunTool("taruk-replay", {"--input", "huge.keys"});
         },
         "unknown key 'QQQQ"},
        {"a replay option's value",
         [&] {
             return RunTool("taruk-replay", {"--frames", big});
         },
         "--frames needs a whole number of at least 1, got 'QQQQ"},
        {"a level source's line",
         [] {
             return RunTool("taruk-level", {"build", "huge.txt", "-o", "x.dat"});
         },
         "huge.txt:2: unknown line \"QQQ"},
        {"a level source checked", // check reports on standard output
         [] {
             ToolResult r = RunTool("taruk-level", {"check", "huge.txt"}, "check.out");
             r.err = ReadAll("check.out");
             return r;
         },
         "huge.txt:2: unknown line \"QQQ"},
        {"taruk-level's option",
         [&] {
             return RunTool("taruk-level", {"build", "--" + big});
         },
         "unknown option '--QQQ"},
        {"taruk-level's command", [&] { return RunTool("taruk-level", {big}); },
         "unknown command 'QQQ"},
        {"taruk-pack's verb", [&] { return RunTool("taruk-pack", {big}); }, "unknown verb 'QQQ"},
        {"taruk-preview's option", [&] { return RunTool("taruk-preview", {"--" + big}); },
         "unknown option '--QQQ"},
#ifdef TARUK_HAVE_PROGRAM
        {"a key name in keys.conf", [&] { return RunProgramWithKeys("forward = " + big + "\n"); },
         "unknown key 'QQQ"},
        {"bad lines of keys.conf", [&] { return RunProgramWithKeys(badLines); },
         "keys.conf: ... and 980 more bad lines, ignored as well"},
#endif
    };
    for (const Case& c : cases) {
        const ToolResult r = c.run();
        EXPECT_NE(r.code, 0) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos)
            << c.what << ": " << r.err.substr(0, 400);
        // A cut word ends in "...", and nothing is anywhere near the input's size.
        if (std::string(c.what) != "bad lines of keys.conf") {
            EXPECT_NE(r.err.find("QQQQQQQQQQ..."), std::string::npos) << c.what;
        }
        EXPECT_LT(r.err.size(), 4000u) << c.what;
        EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 45) << c.what; // usage included
    }
}

// taruk-preview warns of a caption the viewer cuts, in the words taruk-level uses.
TEST(ToolEdges, PreviewWarnsOfACaptionLineThatIsDropped) {
    ScopedTempDir dir;
    const ToolResult r = RunTool("taruk-preview", {"--caption", "one\\ntwo\\nthree\\nfour"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("taruk-preview: warning: the caption loses what follows its third line; "
                         "the viewer shows it as:\n    |one|\n    |two|\n    |three|\n  without "
                         "\"four\""),
              std::string::npos)
        << r.err;
}
