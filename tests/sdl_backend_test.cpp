// SPDX-License-Identifier: MIT
// The program on its SDL backend, run as a separate process: a scene's sound reaching
// SDL's disk audio device (with the dummy video driver, asked for by name), and the real
// window on an Xvfb display driven by xdotool, whose F12 screenshot must equal the frame
// taruk-replay draws for the same pose and whose Esc ends the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "built_programs.h"
#include "level_fixture.h"
#include "render/frame.h"
#include "scene/scene_state.h"
#include "world/scene_script.h"
#include "world/world_state.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uintmax_t FileBytes(const fs::path& path) {
    std::error_code ec;
    const uintmax_t n = fs::file_size(path, ec);
    return ec ? 0 : n;
}

// Polls `done` every 10 ms until it holds or `limit` has passed.
template <typename Done> bool WaitFor(Done done, milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

// A child process with its own environment changes, its output in files, ended by the
// test (or killed when it outlives the test).
class Child {
public:
    // `unset` names variables removed from this process's environment, `set` holds
    // NAME=VALUE entries added to it.
    bool Start(const std::vector<std::string>& argv, const fs::path& dir,
               const std::vector<std::string>& set, const std::vector<std::string>& unset = {}) {
        std::vector<std::string> env;
        for (char** p = environ; *p != nullptr; ++p) {
            const std::string entry = *p;
            bool dropped = false;
            for (const std::string& name : unset) dropped |= entry.rfind(name + "=", 0) == 0;
            for (const std::string& s : set)
                dropped |= entry.rfind(s.substr(0, s.find('=') + 1), 0) == 0;
            if (!dropped) env.push_back(entry);
        }
        env.insert(env.end(), set.begin(), set.end());
        std::vector<char*> envp, args;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argCopy = argv;
        for (std::string& a : argCopy) args.push_back(a.data());
        args.push_back(nullptr);

        const std::string out = (dir / "child.out").string(), err = (dir / "child.err").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The program looks for assets/ in its working directory.
        const std::string command = "cd '" + dir.string() + "' && exec \"$@\"";
        std::vector<char*> shell = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                                    const_cast<char*>(command.c_str()), const_cast<char*>("sh")};
        shell.insert(shell.end(), args.begin(), args.end());
        const bool ok =
            posix_spawn(&pid_, "/bin/sh", &actions, nullptr, shell.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!ok) pid_ = -1;
        errPath_ = err;
        return ok;
    }

    ~Child() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid() const { return pid_; }
    bool Running() {
        if (ended_ || pid_ <= 0) return false;
        if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        return !ended_;
    }
    // Waits up to `limit` for the end; false (and the child killed) when it hangs.
    bool WaitExit(milliseconds limit) {
        if (WaitFor([this] { return !Running(); }, limit)) return true;
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        ended_ = true;
        return false;
    }
    void Signal(int sig) const {
        if (pid_ > 0 && !ended_) kill(pid_, sig);
    }
    int ExitCode() const { return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    std::string Errors() const {
        const std::vector<uint8_t> bytes = ReadBytes(errPath_);
        return {bytes.begin(), bytes.end()};
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
    fs::path errPath_;
};

// A 16-bit mono PCM WAV file of a square wave, loud enough to be unmistakable.
std::vector<uint8_t> SquareWaveWav(uint32_t rate, uint32_t samples) {
    std::vector<uint8_t> out;
    auto u16 = [&out](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&u16](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    const uint32_t dataBytes = samples * 2;
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i) u16((i / 50) % 2 != 0 ? 12000 : 0x10000 - 12000);
    return out;
}

// A level whose scene starts by itself and plays assets\sounds\<sound> at its first tick,
// then keeps running well past the end of the test.
LevelFixture SoundLevel(const char* sound) {
    LevelFixture level;
    level.sceneFlags = kSceneAutoplay;
    level.events = {FixtureEvent(0, OpSound, 0), FixtureEvent(3000, OpEnd)};
    level.messages = {FixtureMessage(sound)};
    return level;
}

struct DiskAudioRun {
    int exitCode = -1;
    bool ended = false;
    uintmax_t bytes = 0;
    bool audible = false; // some byte of the output is not silence
    std::string errors;
    uintmax_t peakKiB = 0; // the program's largest address space (VmPeak) while it ran
};

// VmPeak of a running process, in KiB; 0 when it cannot be read.
uintmax_t PeakVirtualKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmPeak:", 0) == 0) return std::stoull(line.substr(7));
    }
    return 0;
}

// Runs the program on the level in ./assets/map.dat with the dummy video driver and the
// disk audio driver until the device has written `bytes` bytes, then ends it as a user's
// session manager would (SIGTERM, which SDL turns into a quit request).
DiskAudioRun RunWithDiskAudio(const fs::path& dir, uintmax_t bytes) {
    DiskAudioRun run;
    const fs::path audio = dir / "audio.raw";
    Child taruk;
    if (!taruk.Start({BuiltProgram("taruk")}, dir,
                     {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk",
                      "SDL_DISKAUDIOFILE=" + audio.string()})) {
        return run;
    }
    WaitFor([&] { return FileBytes(audio) >= bytes || !taruk.Running(); }, milliseconds(20000));
    run.peakKiB = PeakVirtualKiB(taruk.pid());
    taruk.Signal(SIGTERM);
    run.ended = taruk.WaitExit(milliseconds(10000));
    run.exitCode = taruk.ExitCode();
    run.errors = taruk.Errors();
    const std::vector<uint8_t> samples = ReadBytes(audio);
    run.bytes = samples.size();
    for (uint8_t b : samples) run.audible |= b != 0;
    return run;
}

// About a second of the mixer's output: 44.1 kHz, 16-bit stereo.
constexpr uintmax_t kSecondOfAudio = 44100 * 2 * 2;

TEST(SdlBackend, SceneSoundReachesTheAudioDevice) {
    SKIP_UNLESS_BUILT(BuiltProgram("taruk"));
    ScopedTempDir dir;
    WriteLevelFixture(SoundLevel("beep.wav"), "map.dat");
    WriteFileBytes("assets/sounds/beep.wav", SquareWaveWav(22050, 11025));
    const DiskAudioRun run = RunWithDiskAudio(dir.path(), kSecondOfAudio);
    EXPECT_TRUE(run.ended) << "the program did not end on SIGTERM";
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_GE(run.bytes, kSecondOfAudio) << "the disk audio device wrote too little";
    EXPECT_TRUE(run.audible) << "the scene's sound never reached the device";
}

TEST(SdlBackend, MissingSoundFileIsSilenceAndTheProgramGoesOn) {
    SKIP_UNLESS_BUILT(BuiltProgram("taruk"));
    ScopedTempDir dir;
    WriteLevelFixture(SoundLevel("absent.wav"), "map.dat");
    const DiskAudioRun run = RunWithDiskAudio(dir.path(), kSecondOfAudio);
    EXPECT_TRUE(run.ended) << "the program did not end on SIGTERM";
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_GE(run.bytes, kSecondOfAudio) << "the disk audio device wrote too little";
    EXPECT_FALSE(run.audible) << "a missing sound file made a sound";
    // Said once, however often the scene asks for it.
    EXPECT_EQ(run.errors,
              "taruk: cannot play sound assets/sounds/absent.wav: No such file or directory\n");
}

// Sound files that must not hold up the program or cost it memory: a FIFO under the name
// (opening it for reading would wait for a writer) is silence; a WAV whose data chunk
// announces 2 GB plays the samples it has, without the decoder reserving the 2 GB.
TEST(SdlBackend, SoundsThatAreNoFilesOrLieAboutTheirSizeCostNothing) {
    SKIP_UNLESS_BUILT(BuiltProgram("taruk"));
    ScopedTempDir dir;
    WriteLevelFixture(SoundLevel("odd.wav"), "map.dat");
    std::vector<uint8_t> huge = SquareWaveWav(22050, 11025);
    const uint32_t announced = 0x7FFFFFF0u;
    for (int i = 0; i < 4; ++i) huge[40 + i] = static_cast<uint8_t>(announced >> (8 * i));
    constexpr uintmax_t kOneGiBInKiB = uintmax_t{1} << 20;
    struct Case {
        const char* name;
        bool fifo;
        bool audible;
    } cases[] = {{"a FIFO", true, false}, {"a data chunk of 2 GB", false, true}};
    std::vector<uintmax_t> peaks;
    for (const Case& c : cases) {
        fs::remove("assets/sounds/odd.wav");
        fs::remove("audio.raw"); // the device's output of the case before
        fs::create_directories("assets/sounds");
        if (c.fifo) {
            ASSERT_EQ(mkfifo("assets/sounds/odd.wav", 0600), 0);
        } else {
            WriteFileBytes("assets/sounds/odd.wav", huge);
        }
        const DiskAudioRun run = RunWithDiskAudio(dir.path(), kSecondOfAudio);
        EXPECT_TRUE(run.ended) << c.name << ": the program did not end on SIGTERM";
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.errors;
        EXPECT_GE(run.bytes, kSecondOfAudio) << c.name << ": the program stalled";
        EXPECT_EQ(run.audible, c.audible) << c.name;
        peaks.push_back(run.peakKiB);
    }
    // Measured against the run that loads no sound at all (sanitizer builds reserve
    // terabytes of shadow memory up front, so only the difference says anything).
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_LT(peaks[1], peaks[0] + kOneGiBInKiB)
        << "the 2 GB header made the program reserve " << peaks[1] - peaks[0] << " KiB more";
}

// True when `name` is an executable found on PATH.
bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    const std::string list = path;
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string dir = list.substr(start, end - start);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// An Xvfb server on a display number it chooses itself, so that several runs and a
// desktop can share the machine.
class VirtualDisplay {
public:
    bool Start(const fs::path& dir) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        // -displayfd writes the display number to the pipe once the server accepts clients.
        const std::string script = "exec Xvfb -displayfd " + std::to_string(fds[1]) +
                                   " -screen 0 1600x1200x24 -nolisten tcp";
        const bool started = server_.Start({"/bin/sh", "-c", script}, dir, {});
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const Clock::time_point deadline = Clock::now() + milliseconds(10000);
        while (started && Clock::now() < deadline && number.find('\n') == std::string::npos) {
            if (poll(&p, 1, 100) <= 0) continue;
            char c[16];
            const ssize_t n = read(fds[0], c, sizeof c);
            if (n <= 0) break;
            number.append(c, static_cast<size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) return false;
        name_.assign(":").append(number, 0, number.find('\n'));
        return true;
    }
    ~VirtualDisplay() {
        server_.Signal(SIGTERM);
        server_.WaitExit(milliseconds(5000));
    }
    const std::string& name() const { return name_; }

private:
    Child server_;
    std::string name_;
};

// Runs an xdotool command line on `display`, bounded in time.
bool XdoTool(const std::string& display, const std::string& args) {
    const std::string command =
        "DISPLAY=" + display + " timeout 10 xdotool " + args + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Holds a key long enough for the game's 16 ms keyboard sampling to see it down.
bool PressKey(const std::string& display, const char* key) {
    return XdoTool(display, std::string("keydown ") + key + " sleep 0.1 keyup " + key);
}

// The HUD's frames-per-second digits, which differ between a live run and a replay:
// from column 42 on row 24, up to ten 8x8 glyph cells.
bool InFpsDigits(int32_t x, int32_t y) {
    return y >= 24 && y < 24 + 8 && x >= 42 && x < 42 + 10 * 8;
}

TEST(SdlBackend, F12InTheWindowSavesTheReplayedFrameAndEscQuits) {
    SKIP_UNLESS_BUILT(BuiltProgram("taruk"));
    SKIP_UNLESS_BUILT(BuiltProgram("taruk-replay"));
    if (!OnPath("Xvfb") || !OnPath("xdotool")) {
        // CI installs both and sets TARUK_REQUIRE_X11, so the check cannot vanish there.
        if (std::getenv("TARUK_REQUIRE_X11") != nullptr) FAIL() << "Xvfb or xdotool is missing";
        GTEST_SKIP() << "needs Xvfb and xdotool on PATH (scripts/install-deps.sh installs them)";
    }
    ScopedTempDir dir;
    fs::create_directory("live");
    fs::create_directory("replay");
    VirtualDisplay display;
    ASSERT_TRUE(display.Start(dir.path())) << "Xvfb did not start";

    // No assets: both runs show the built-in level from its start pose, standing still.
    // Under AddressSanitizer the X11 libraries leave allocations behind (D-Bus, a GL driver
    // unloaded before the leak check); memory errors are still caught, leaks not.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0";
    Child taruk;
    ASSERT_TRUE(taruk.Start({BuiltProgram("taruk")}, dir.path() / "live",
                            {"DISPLAY=" + display.name(), "SDL_AUDIODRIVER=dummy", asanOptions},
                            {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}));
    ASSERT_TRUE(
        XdoTool(display.name(), "search --sync --name '^TARUK ENGINE 3D' windowfocus --sync"))
        << "the window never appeared: " << taruk.Errors();
    // Past the first second the counter shows the measured rate, not its first 60.
    std::this_thread::sleep_for(milliseconds(1200));
    ASSERT_TRUE(PressKey(display.name(), "F12"));
    const fs::path shot = dir.path() / "live" / "screenshot.bmp";
    EXPECT_TRUE(WaitFor([&] { return FileBytes(shot) == 307254; }, milliseconds(5000)))
        << "F12 wrote no screenshot.bmp";
    ASSERT_TRUE(PressKey(display.name(), "Escape"));
    EXPECT_TRUE(taruk.WaitExit(milliseconds(5000))) << "Esc did not end the program";
    EXPECT_EQ(taruk.ExitCode(), 0) << taruk.Errors();

    const std::string replay =
        "cd replay && '" + BuiltProgram("taruk-replay") + "' --frames 1 --dump 0 > replay.log 2>&1";
    ASSERT_EQ(std::system(replay.c_str()), 0);
    const std::vector<uint8_t> live = ReadBytes(shot);
    const std::vector<uint8_t> replayed = ReadBytes("replay/frame-000000.bmp");
    constexpr size_t kHeaderBytes = 54;
    ASSERT_EQ(live.size(), replayed.size());
    ASSERT_GE(live.size(), kHeaderBytes);
    EXPECT_TRUE(std::equal(live.begin(), live.begin() + kHeaderBytes, replayed.begin()));
    int32_t differing = 0, firstX = -1, firstY = -1;
    for (size_t i = kHeaderBytes; i + 4 <= live.size(); i += 4) {
        const auto pixel = static_cast<int32_t>((i - kHeaderBytes) / 4);
        const int32_t x = pixel % kScreenWidth, y = pixel / kScreenWidth;
        if (InFpsDigits(x, y) || std::memcmp(&live[i], &replayed[i], 4) == 0) continue;
        if (differing++ == 0) firstX = x, firstY = y;
    }
    EXPECT_EQ(differing, 0) << "pixels differ from the replayed frame, the first at (" << firstX
                            << ", " << firstY << ")";
}

} // namespace
