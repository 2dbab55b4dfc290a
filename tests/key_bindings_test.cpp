// SPDX-License-Identifier: MIT
// The program's key-binding file and its session recorder, which need no window: what
// each line of a file binds or why it is refused, where the file is looked for, how
// mouse motion becomes turning, and how frames become key-script lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/shared/key_bindings.h"
#ifndef _WIN32
#include "platform/shared/key_recorder.h"
#endif
#include "platform/sdl/sdl_window.h"

namespace {

// The keys of an action as the file names them, "W Up" style.
std::string Keys(const KeyBindings& b, BindAction a) {
    // The enumerator's value is the index into the actions array, so the enum and that array must
    // keep the same order.
    const ActionKeys& k = b.actions[static_cast<int>(a)];
    std::string text;
    // Entries past count are not in use and are skipped. The names are joined in the order they
    // were bound, so a comparison against "W Up" also checks which key comes first.
    for (int i = 0; i < k.count; ++i) {
        if (!text.empty()) text += " ";
        const char* name = KeyName(k.keys[i].scancode);
        // A key without a name becomes "?", since appending a null pointer to a string is
        // undefined. The mark then shows up in the failed comparison.
        text += name != nullptr ? name : "?";
    }
    return text;
}

TEST(KeyBindings, DefaultsAreTheKeysTable) {
    const KeyBindings b = DefaultKeyBindings();
    const struct {
        BindAction action;
        const char* keys;
    } expected[] = {
        {BindAction::Forward, "W Up"},  {BindAction::Back, "S Down"},
        {BindAction::StrafeLeft, "A"},  {BindAction::StrafeRight, "D"},
        {BindAction::TurnLeft, "Left"}, {BindAction::TurnRight, "Right"},
        {BindAction::Use, "E Space"},   {BindAction::Run, "LShift RShift"},
        {BindAction::Minimap, "M"},     {BindAction::Screenshot, "F12"},
        {BindAction::Scene, "C"},       {BindAction::Skip, "Tab"},
        {BindAction::Quit, "Escape"},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(Keys(b, e.action), e.keys) << ActionName(e.action);
    }
}

// Each text is parsed over a fresh set of defaults, then the keys of one action and the list of
// errors are checked. A refused line must leave the action's earlier keys alone, which is why the
// error cases mostly expect the defaults back.
TEST(KeyBindings, EachLineBindsItsActionOrIsRefusedWithItsNumber) {
    struct Case {
        const char* text;
        BindAction action;
        const char* keys;  // the action's keys afterwards
        const char* error; // the one error expected, or nullptr
    };
    const Case cases[] = {
        {"forward = I\n", BindAction::Forward, "I", nullptr},
        {"  FORWARD=i,up  # comment\n", BindAction::Forward, "I Up", nullptr},
        {"use = e space return f\n", BindAction::Use, "E Space Return F", nullptr},
        {"run = lshift\r\n", BindAction::Run, "LShift", nullptr},
        {"strafe-left = KP4 Comma\n", BindAction::StrafeLeft, "KP4 Comma", nullptr},
        {"screenshot = F11 0\n", BindAction::Screenshot, "F11 0", nullptr},
        {"quit = Esc Q\n", BindAction::Quit, "Escape Q", nullptr},
        {"# only a comment\n\n   \n", BindAction::Forward, "W Up", nullptr},
        {"jump = J\n", BindAction::Forward, "W Up", "1: unknown action 'jump'"},
        {"forward = Hyper\n", BindAction::Forward, "W Up", "1: unknown key 'Hyper'"},
        {"forward W\n", BindAction::Forward, "W Up", "1: expected 'ACTION = KEY [KEY...]'"},
        {"\nforward =\n", BindAction::Forward, "W Up", "2: no key given for forward"},
        {"forward = A B C D E\n", BindAction::Forward, "W Up", "1: more than 4 keys"},
        {"forward = I\nforward = K\n", BindAction::Forward, "I",
         "2: forward is already bound on line 1"},
        // A bad key anywhere leaves the whole line out.
        {"back = K Nope\n", BindAction::Back, "S Down", "1: unknown key 'Nope'"},
    };
    for (const Case& c : cases) {
        // The parser edits the bindings in place. With one shared set, "forward = I" from the
        // first case would still be bound when the comment-only case expects "W Up".
        KeyBindings b = DefaultKeyBindings();
        std::vector<std::string> errors;
        ParseKeyBindings(c.text, b, errors);
        EXPECT_EQ(Keys(b, c.action), c.keys) << c.text;
        if (c.error == nullptr) {
            EXPECT_TRUE(errors.empty()) << c.text << errors.size();
        } else {
            // Stops the test here if the count is wrong, because the next line reads the first
            // error and an empty vector has none.
            ASSERT_EQ(errors.size(), 1u) << c.text;
            // Searching backwards from position 0 can match only at the very start, so this is a
            // starts-with test. The message may go on after the expected text.
            EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << c.text << errors[0];
        }
    }
}

TEST(KeyBindings, GoodLinesApplyAroundBadOnesAndLettersFollowTheLayout) {
    KeyBindings b = DefaultKeyBindings();
    std::vector<std::string> errors;
    // The bad second line sits between two good ones, so the test fails if parsing stops at the
    // first error or if one error discards the whole file.
    ParseKeyBindings("turn-left = J\nbogus\nturn-right = L\n", b, errors);
    EXPECT_EQ(Keys(b, BindAction::TurnLeft), "J");
    EXPECT_EQ(Keys(b, BindAction::TurnRight), "L");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("2: ", 0), 0u);
    const ActionKeys& left = b.actions[static_cast<int>(BindAction::TurnLeft)];
    // The letter is kept beside the scancode and in lower case, although the file wrote a capital
    // J.
    EXPECT_EQ(left.keys[0].letter, 'j');
    // The line that bound the action is remembered, counted from 1, the same numbering the error
    // messages use.
    EXPECT_EQ(left.line, 1);
}

TEST(KeyBindings, FileIsUnderTheXdgConfigDirectory) {
    EXPECT_EQ(KeyBindingsPath("/x/conf", "/home/u"), "/x/conf/taruk/keys.conf");
    // An empty configuration directory counts as unset, just like the null pointer below, and the
    // path falls back to .config in the home directory.
    EXPECT_EQ(KeyBindingsPath("", "/home/u"), "/home/u/.config/taruk/keys.conf");
    EXPECT_EQ(KeyBindingsPath(nullptr, "/home/u"), "/home/u/.config/taruk/keys.conf");
    // With neither directory known the result is an empty path, not a path relative to the working
    // directory.
    EXPECT_EQ(KeyBindingsPath(nullptr, nullptr), "");
}

TEST(WindowScale, DefaultWhenItFitsElseTheLargestWholeMultiple) {
    // A request of 0 means choose. The expected values fit a 320 by 240 picture: 1366x740 less a
    // frame height of 30 leaves 710 rows, and 710 / 240 gives 2, while 1280 columns less a frame
    // width of 2 give 3 instead of 4. The choice stays between 1 and 4 even on 300x200 or
    // 3840x2160. An explicit request is taken as it is, so 8 stands on a screen it does not fit.
    const struct {
        int32_t requested, width, height, frameWidth, frameHeight, expected;
    } cases[] = {
        {0, 1920, 1080, 0, 0, 4}, {0, 1366, 768, 0, 0, 3}, {0, 1366, 740, 0, 30, 2},
        {0, 1280, 960, 0, 0, 4},  {0, 1280, 960, 2, 0, 3}, {0, 300, 200, 0, 0, 1},
        {2, 1920, 1080, 0, 0, 2}, {8, 1366, 768, 0, 0, 8}, {0, 3840, 2160, 0, 0, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sdl_window::ChooseWindowScale(c.requested, c.width, c.height, c.frameWidth,
                                                c.frameHeight),
                  c.expected)
            << c.requested << " " << c.width << "x" << c.height;
    }
}

TEST(MouseTurning, MotionBecomesOneTurnStepPerFrameWithASmallBacklog) {
    sdl_window::MouseTurn m;
    // Sensitivity 4: 8 pixels a step.
    EXPECT_EQ(sdl_window::TakeMouseTurn(m, 7, 4), 0);
    // The 7 pixels of the call before were kept, so one more makes the 8 that a step costs.
    // Nothing is left over, and the 8 pixels back on the next call give exactly one step the other
    // way.
    EXPECT_EQ(sdl_window::TakeMouseTurn(m, 1, 4), 1);
    EXPECT_EQ(sdl_window::TakeMouseTurn(m, -8, 4), -1);
    // A large flick waits as at most four steps, one per frame, then stops.
    int turns = 0;
    // 1000 pixels would be 125 steps at this sensitivity. One step is returned now and at most
    // three stay behind.
    turns += sdl_window::TakeMouseTurn(m, 1000, 4);
    // Three of these ten motionless frames pay out the waiting steps and the other seven must
    // return 0, so the sum stays at four.
    for (int i = 0; i < 10; ++i) turns += sdl_window::TakeMouseTurn(m, 0, 4);
    EXPECT_EQ(turns, 4);
    // The product of these two arguments does not fit in 32 bits, so plain 32-bit arithmetic on
    // them would go wrong.
    EXPECT_EQ(sdl_window::TakeMouseTurn(m, -1000000000, 32), -1); // no overflow
}

#ifndef _WIN32 // the recorder belongs to the Linux program, and makes links and FIFOs
TEST(KeyRecorder, FramesBecomeRunsEndingWithEscInTheLastFrame) {
    // The process id in the name keeps test processes running at the same time from writing to one
    // another's files.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("taruk-rec-" + std::to_string(getpid())))
            .string();
    const uint32_t w = headless::KeyBit(platform::Key::W);
    const uint32_t shift = headless::KeyBit(platform::Key::Shift);
    KeyRecorder r;
    std::string error;
    ASSERT_TRUE(RecorderOpen(r, path.c_str(), "map2.dat", error)) << error;
    // Frames are numbered from 0 by their place here. Frames 0 and 6 hold nothing and get no line,
    // equal neighbours such as 1 and 2 merge into "1-2 W", and the W held in frames 4 and 5 is
    // dropped because the window is unfocused. Frames 7 and 8 hold the same key but are split,
    // since Esc is added to the last frame alone.
    const struct {
        uint32_t keys;
        bool unfocused;
    } frames[] = {{0, false}, {w, false}, {w, false}, {w | shift, false}, {w, true},
                  {w, true},  {0, false}, {w, false}, {w, false}};
    for (const auto& f : frames) RecorderAddFrame(r, f.keys, f.unfocused);
    // The recording must be closed before it is read back: the last run, the added Esc and the two
    // closing comment lines depend on knowing which frame was last.
    ASSERT_TRUE(RecorderClose(r, "frame=8 x=1"));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "# keys of a taruk session on map2.dat, one line per run of frames "
                          "(taruk-replay --input)\n"
                          "1-2 W\n"
                          "3 W+SHIFT\n"
                          "4-5 UNFOCUS\n"
                          "7 W\n"
                          "8 W+ESC\n"
                          "# 9 frames; replay with --frames 9\n"
                          "# last frame: frame=8 x=1\n");
    std::remove(path.c_str());

    KeyRecorder bad;
    EXPECT_FALSE(RecorderOpen(bad, "/nonexistent-dir/x.keys", nullptr, error));
    EXPECT_NE(error.find("cannot write the recording '/nonexistent-dir/x.keys'"),
              std::string::npos);
    // A link at the name is replaced, never written through; a FIFO or a directory there
    // is refused at once (opening a FIFO for writing would wait for a reader).
    const std::string victim = path + ".victim", link = path + ".link", fifo = path + ".fifo";
    // The temporary stream is destroyed at the end of this statement, which closes the file, so
    // "keep" is written before the link is made.
    std::ofstream(victim) << "keep";
    std::filesystem::create_symlink(victim, link);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    KeyRecorder linked;
    ASSERT_TRUE(RecorderOpen(linked, link.c_str(), nullptr, error)) << error;
    EXPECT_TRUE(RecorderClose(linked, nullptr));
    // The link's own status is needed here. A check that follows links would see the regular file
    // behind it and pass even if the link were still in place.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(link)));
    std::ifstream kept(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
    for (const std::string& refused : {fifo, std::filesystem::temp_directory_path().string()}) {
        KeyRecorder r2;
        EXPECT_FALSE(RecorderOpen(r2, refused.c_str(), nullptr, error)) << refused;
        EXPECT_NE(error.find("cannot write the recording"), std::string::npos) << error;
    }
    std::remove(victim.c_str());
    std::remove(link.c_str());
    std::remove(fifo.c_str());
}

// A recording that cannot start (no byte may be written: a file-size limit of 0, as on
// a full disk) leaves the file that was there as it was, and no temporary file beside it.
TEST(KeyRecorder, ARecordingThatCannotStartKeepsTheOldFile) {
    namespace fs = std::filesystem;
    // The test has a directory to itself so that it can count the entries at the end.
    const fs::path dir = fs::temp_directory_path() / ("taruk-rec-dir-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "session.keys").string();
    std::ofstream(path) << "0-9 W\n";
    // fork copies buffered output into the child, so the buffers are emptied first.
    std::fflush(nullptr);
    // The limit is set in a child process because it would otherwise stay on the test program, and
    // an ordinary process cannot raise a hard limit again.
    const pid_t child = fork();
    if (child == 0) {
        // Writing past the limit raises this signal, which kills the process by default. Ignored,
        // it lets the write fail with an error that the recorder can report.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
        KeyRecorder r;
        std::string error;
        const bool opened = RecorderOpen(r, path.c_str(), nullptr, error);
        // The child reports through its exit status, as a failed expectation there would not reach
        // the parent. _exit also skips the exit handlers and buffered output inherited from the
        // test program.
        _exit(!opened && error.find("cannot write the recording") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended normally, so that is tested first. A
    // child killed by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the start was not refused";
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "0-9 W\n");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++entries;
    // The iterator leaves out the dot entries, so the one entry is the old recording itself.
    EXPECT_EQ(entries, 1u) << "a temporary file was left";
    fs::remove_all(dir);
}
#endif

} // namespace
