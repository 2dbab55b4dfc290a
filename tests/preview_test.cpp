// SPDX-License-Identifier: MIT
// The preview link: attaching, the serve loop and its exit codes through a real
// shared block and a forked child running RunPreview, the built program on a block,
// and the request handler's copies and rules in process.
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>

#include <cstddef>
#include <functional>

#include "built_programs.h"
#include "preview_support.h"
#include "reference/reference_renderer.h"
#include "render/derived_textures.h"

using namespace preview_test;

// posix_spawn takes the environment as an argument; passing this one lets the built program run
// with the test's own.
extern char** environ;

namespace {

// Keeps the textures only as long as no other revision has been taken. The handler looks for a
// change of the number, so after revision 8 this value makes it copy the block's texels like any
// other.
constexpr uint32_t kKeepTextures = 0xFFFFFFFFu;

// A block with the header and a pending valid request, its frame marked.
void PrepareBlock(EditorBlock& block, uint32_t state = kPreviewRequest) {
    ASSERT_TRUE(block.created());
    block.WriteHeader();
    WriteValidRequest(block.data());
    block.MarkFrame();
    // The state goes in last. A program that reads a request in it may use the rest of the block
    // at once, so the header, the scene and the marked frame have to be there before.
    block.SetState(state);
}

// WaitExit also collects the child, so the pid returned names no process at all, not even a
// zombie.
int32_t PidOfEndedProcess() {
    Child ended;
    ended.Fork([] { return 0; });
    ended.WaitExit();
    return ended.pid();
}

// The prefix has to match exactly: lower case, two dashes, the colon, nothing before it.
// RunPreview then returns -1, which tells "no preview asked for" from the exit codes 0 and 2 of a
// preview run. No child is needed since the call comes back without serving anything; the null
// mapping shows that no block was attached.
TEST(PreviewLink, OtherArgumentsLeavePreviewModeOff) {
    const char* arguments[] = {
        "",           "map.dat",      "--preview", "--Preview:b", "--PREVIEW:b",
        "-preview:b", " --preview:b", "preview:b", "--preview;b", "assets\\map.dat"};
    for (const char* argument : arguments) {
        auto e = std::make_unique<Engine>();
        std::snprintf(e->commandArgument, sizeof e->commandArgument, "%s", argument);
        EXPECT_EQ(RunPreview(*e), -1) << "argument \"" << argument << "\"";
        EXPECT_EQ(e->preview.mapping.base, nullptr) << "argument \"" << argument << "\"";
    }
}

TEST(PreviewLink, BadBlocksEndWithTwoBeforeAnyRequest) {
    struct Case {
        const char* name;
        size_t bytes;
        std::function<void(EditorBlock&)> spoil;
        std::string argument; // empty: the block's own name
    };
    // Each row differs from a good block in one point, so exit code 2 can be put down to that
    // point. A null spoil means that the size or the argument is already the fault. Pid 0x80000001
    // would turn negative as a pid_t, and kill() takes negative numbers for process groups.
    const Case cases[] = {
        {"wrong magic", kPreviewBlockBytes, [](EditorBlock& b) { b.data()[3] = 'W'; }, ""},
        {"version 2", kPreviewBlockBytes, [](EditorBlock& b) { b.Put(kPreviewVersionOffset, 2); },
         ""},
        {"version 0", kPreviewBlockBytes, [](EditorBlock& b) { b.Put(kPreviewVersionOffset, 0); },
         ""},
        {"one byte short", kPreviewBlockBytes - 1, nullptr, ""},
        {"one page", 4096, nullptr, ""},
        {"editor pid 0", kPreviewBlockBytes,
         [](EditorBlock& b) { b.Put(kPreviewEditorPidOffset, 0); }, ""},
        {"editor pid of an ended process", kPreviewBlockBytes,
         [](EditorBlock& b) { b.Put(kPreviewEditorPidOffset, PidOfEndedProcess()); }, ""},
        {"editor pid above INT32_MAX", kPreviewBlockBytes,
         [](EditorBlock& b) { b.Put(kPreviewEditorPidOffset, 0x80000001u); }, ""},
        {"no such block", kPreviewBlockBytes, nullptr, "--preview:/taruk-test-no-such-block"},
        {"empty name", kPreviewBlockBytes, nullptr, "--preview:"},
    };
    for (const Case& c : cases) {
        EditorBlock block(c.bytes);
        ASSERT_TRUE(block.created()) << c.name;
        // In a block that is too small the scene and the frame may lie past the end of the
        // mapping, so only the header and the state are written. Both fit in the first page, which
        // the 4096-byte row relies on.
        bool whole = c.bytes >= kPreviewBlockBytes;
        block.WriteHeader();
        if (whole) {
            WriteValidRequest(block.data());
            block.MarkFrame();
        }
        block.SetState(kPreviewRequest);
        // Spoiling comes after the valid contents, which would otherwise overwrite it, and before
        // the program starts, so the program can't see the block while it is still good.
        if (c.spoil) c.spoil(block);

        Child program;
        program.StartPreview(c.argument.empty() ? "--preview:" + block.name() : c.argument);
        ASSERT_TRUE(program.WaitExit()) << c.name << ": " << program.Description();
        EXPECT_EQ(program.exitCode(), 2) << c.name;
        // The request still pending and the marks still in place show that the program gave up
        // before it answered or drew anything; the exit code alone would not tell.
        EXPECT_EQ(block.State(), kPreviewRequest) << c.name;
        if (whole) {
            EXPECT_TRUE(block.FrameMarked()) << c.name;
        }
    }
}

// One program goes through the whole life of a link: a first answer, states that mean nothing to
// it, a further answer, and the end. Each later step relies on the program having survived the
// ones before.
TEST(PreviewLink, AnswersOnlyRequestsAndEndsOnQuit) {
    EditorBlock block;
    PrepareBlock(block);
    Child program;
    program.StartPreview("--preview:" + block.name().substr(1)); // the '/' is optional
    ASSERT_TRUE(WaitForState(block, kPreviewFrameReady)) << program.Description();
    EXPECT_FALSE(block.FrameMarked());

    // For a state that is neither a request nor a quit the program has to go on waiting, without
    // drawing and without writing the state. SetState wakes it each time, so it does look at the
    // value; the 30 ms give a wrong reaction time to show.
    for (uint32_t state : {0u, 2u, 7u, 0xFFFFFFFFu}) {
        block.MarkFrame();
        block.SetState(state);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_TRUE(program.Running()) << "state " << state << ": " << program.Description();
        EXPECT_EQ(block.State(), state) << "state " << state;
        EXPECT_TRUE(block.FrameMarked()) << "state " << state;
    }

    // A normal request after the odd states shows that the program was still waiting on the state
    // word and not merely alive.
    block.SetState(kPreviewRequest);
    ASSERT_TRUE(WaitForState(block, kPreviewFrameReady));
    EXPECT_FALSE(block.FrameMarked());
    block.SetState(kPreviewQuit);
    ASSERT_TRUE(program.WaitExit()) << program.Description();
    EXPECT_EQ(program.exitCode(), 0);
}

// The block holds a complete valid scene, but its state reads Quit when the program attaches. The
// program must look at the state before it draws: it ends with 0, leaves the marks alone and does
// not replace the Quit.
TEST(PreviewLink, QuitBeforeTheFirstRequest) {
    EditorBlock block;
    PrepareBlock(block, kPreviewQuit);
    Child program;
    program.StartPreviewOn(block);
    ASSERT_TRUE(program.WaitExit()) << program.Description();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(block.FrameMarked());
    EXPECT_EQ(block.State(), kPreviewQuit);
}

// The longest a program may take to end after a Quit; an instrumented build draws
// many times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kQuitBoundMs = 1000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC announces the sanitizer with the macro tested first, Clang through __has_feature. The inner
// #if stands on its own line because a compiler without __has_feature could not parse the call,
// even behind a defined() in the same condition.
constexpr uint32_t kQuitBoundMs = 1000;
#else
constexpr uint32_t kQuitBoundMs = 100;
#endif
#else
// Reached by compilers without __has_feature; keep it equal to the other bound for plain builds.
constexpr uint32_t kQuitBoundMs = 100;
#endif

// A Quit the editor posts while a frame is drawn is never answered over: the program
// finds it when it changes the request into an answer and ends with 0. The render is
// made long by new texels in every slot (each copied and prepared for the renderer).
// A correctness check, run many times because the window it aims at is narrow; the
// bound only tells a program that ends from one left waiting.
TEST(PreviewLink, AQuitPostedDuringARenderEndsTheRunWithZero) {
    constexpr int kRuns = 100;
    int waiting = 0;
    for (int run = 0; run < kRuns; ++run) {
        EditorBlock block;
        PrepareBlock(block);
        Child program;
        program.StartPreviewOn(block);
        // Waiting for the first answer keeps start-up and attaching out of the measured time, so
        // the bound covers the second request alone.
        ASSERT_TRUE(WaitForState(block, kPreviewFrameReady)) << program.Description();

        // The base runs from 0x01000000 to 0x64000000 over the 100 runs and fits 32 bits. Every
        // run starts a fresh program with its generated textures, so these texels are new to it.
        const uint32_t base = 0x01000000u * static_cast<uint32_t>(run + 1);
        for (size_t i = 0; i < kPreviewTexturesBytes / 4; ++i) {
            block.Put(kPreviewTexturesOffset + 4 * i, base + static_cast<uint32_t>(i));
        }
        // Run 0 sends revision 0, which already differs from the 0xFFFFFFFF of the first request.
        // Without a changed revision the texels would not be read, and the drawing would be too
        // short to hit.
        block.Put(kPreviewTextureRevisionOffset, static_cast<uint32_t>(run));
        block.SetState(kPreviewRequest);
        // Long enough for the program to have taken the request, far less than drawing it.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        // The Quit may land before the request is taken, during the drawing or after the answer.
        // The outcome must be the same in each case, so the test need not know which one it got.
        block.SetState(kPreviewQuit);
        const Clock::time_point posted = Clock::now();
        // A lost Quit shows as a timeout, since the program then waits for a state change that
        // nobody makes. Child's destructor kills such a program before the next run.
        if (!program.WaitExit(kQuitBoundMs) || program.exitCode() != 0) {
            ++waiting;
            ADD_FAILURE() << "run " << run << ": " << program.Description() << " "
                          << Ms(Clock::now() - posted) << " ms after the Quit, state "
                          << block.State();
            // Every program left waiting costs the full bound, so the loop stops at the fourth
            // failure instead of going through all 100 runs.
            if (waiting > 3) break;
        }
    }
    EXPECT_EQ(waiting, 0);
}

// The same race in process, step by step: the request taken, a Quit written while it is
// drawn, and the answer that leaves the Quit in place.
TEST(kPreviewRequest, AnAnswerNeverTakesThePlaceOfAQuit) {
    auto e = MakePreviewEngine();
    auto block = MakeBlock();
    uint8_t* b = block.get();
    WriteValidRequest(b);
    PreviewExchangeState(b, kPreviewRequest);
    // Taking and answering are separate calls, which lets the test put the Quit exactly between
    // them; the forked test above can only hope to hit that moment.
    ASSERT_TRUE(TakePreviewRequest(*e, b));
    PreviewExchangeState(b, kPreviewQuit);
    // The false result tells the serve loop that its request is no longer the current state. Had
    // the answer simply been stored, the Quit would be gone and the program would wait for another
    // request.
    EXPECT_FALSE(AnswerPreviewRequest(*e, b));
    EXPECT_EQ(PreviewLoadState(b), kPreviewQuit);

    // A refused answer leaves nothing behind: the same engine and block take the next request and
    // answer it normally.
    PreviewExchangeState(b, kPreviewRequest);
    ASSERT_TRUE(TakePreviewRequest(*e, b));
    EXPECT_TRUE(AnswerPreviewRequest(*e, b));
    EXPECT_EQ(PreviewLoadState(b), kPreviewFrameReady);
}

TEST(PreviewLink, EndsWithZeroSoonAfterTheEditorEnds) {
    Child editor;
    // A process that only waits stands in for the editor. The return is not reached, but it gives
    // the lambda the int result that Child::Fork hands to _exit.
    editor.Fork([] {
        for (;;) pause();
        return 0;
    });
    EditorBlock block;
    PrepareBlock(block);
    // PrepareBlock has entered this test process as the editor, so the pid is replaced afterwards,
    // and before the program starts and reads it.
    block.Put(kPreviewEditorPidOffset, static_cast<uint32_t>(editor.pid()));
    Child program;
    program.StartPreviewOn(block);
    ASSERT_TRUE(WaitForState(block, kPreviewFrameReady)) << program.Description();
    // With an idle state the program sits waiting and nothing will wake it through the block. It
    // has to notice the editor's end by watching the process.
    block.SetState(0); // idle, no quit

    kill(editor.pid(), SIGKILL);
    // Collects the killed editor. The result is false, because it ended by a signal and not by an
    // exit, and is not needed; the clock starts once the process is really gone.
    editor.WaitExit();
    Clock::time_point ended = Clock::now();
    ASSERT_TRUE(program.WaitExit(100)) << program.Description();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_LE(Ms(Clock::now() - ended), 100u);
}

// An editor that has exited but not yet been collected by its parent has ended, with a
// pidfd and with the kill(pid, 0) probes alike (a signal still reaches a zombie).
TEST(PreviewLink, AnEditorThatExitedCountsAsEndedBeforeItIsCollected) {
    Child editor;
    editor.Fork([] {
        for (;;) pause();
        return 0;
    });
    platform::ProcessWatch pidfdWatch;
    ASSERT_TRUE(platform::ProcessWatchOpen(static_cast<uint32_t>(editor.pid()), pidfdWatch));
    // A descriptor of -1 selects the probes, so both ways of watching are tested on one process
    // whatever ProcessWatchOpen chose.
    const platform::ProcessWatch probeWatch{-1, editor.pid()};
    // Both watches are first shown to report a running process; without this a watch that answers
    // "ended" for everything would pass.
    EXPECT_FALSE(platform::ProcessHasEnded(pidfdWatch)) << "running, pidfd";
    EXPECT_FALSE(platform::ProcessHasEnded(probeWatch)) << "running, probes";

    // kill() returns before the process is gone. The waitid below blocks until it has exited, so
    // the checks after it do not race with the signal.
    kill(editor.pid(), SIGKILL);
    siginfo_t info{};
    // WNOWAIT leaves the process a zombie.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(editor.pid()), &info, WEXITED | WNOWAIT), 0);
    EXPECT_TRUE(platform::ProcessHasEnded(pidfdWatch)) << "zombie, pidfd";
    EXPECT_TRUE(platform::ProcessHasEnded(probeWatch)) << "zombie, probes";
    // A watch opened in time goes on to report the end, but a new one on a process that has
    // already exited is refused, so a program can't attach to a dead editor's block.
    platform::ProcessWatch late;
    EXPECT_FALSE(platform::ProcessWatchOpen(static_cast<uint32_t>(editor.pid()), late))
        << "a zombie is no editor to serve";
    platform::ProcessWatchClose(pidfdWatch);
}

// An editor (or anyone with the name) that shrinks the block while the program serves
// requests: the pages past the new end vanish under the program's mapping. Touching them
// must end the run with 2, never with SIGBUS, at whatever point the program is.
TEST(PreviewLink, ABlockShrunkMidRunEndsWithTwoNotABusError) {
    // The sizes cut the block at different places: nothing left, only the first page with header
    // and state, an end inside the texels, and an end inside the frame. Between them they make the
    // loss show while the program waits, copies the request or writes the picture.
    const size_t sizes[] = {0, 4096, kPreviewTexturesOffset + 100, kPreviewFrameOffset + 4096};
    for (size_t size : sizes) {
        EditorBlock block;
        PrepareBlock(block);
        Child program;
        program.StartPreviewOn(block);
        // The request from PrepareBlock is answered in the first pass, and each pass then posts
        // the next with revision 0, 1 or 2. The changing number makes the program read the texels
        // too, so it touches the whole block.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(WaitForState(block, kPreviewFrameReady))
                << size << ": " << program.Description();
            block.Put(kPreviewTextureRevisionOffset, static_cast<uint32_t>(i)); // texels too
            block.SetState(kPreviewRequest);
        }
        // The third request is on its way: shrink now, wherever the program is.
        const int fd = shm_open(block.name().c_str(), O_RDWR, 0);
        ASSERT_GE(fd, 0);
        // The test's own mapping loses the same pages, so from here on it may touch only what lies
        // below the new size. That is why the further request depends on the size, and why neither
        // state nor frame is checked at the end.
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
        close(fd);
        // One more request where the state word is still there, in case the program had
        // already answered and sat waiting on page 0.
        if (size > kPreviewStateOffset + 4) block.SetState(kPreviewRequest);
        ASSERT_TRUE(program.WaitExit()) << size << ": " << program.Description();
        EXPECT_EQ(program.exitCode(), 2) << size;
    }
}

TEST(PreviewLink, OutOfRangeRequestsEndWithTwoAndKeepThePreviousFrame) {
    struct Case {
        const char* name;
        std::function<void(uint8_t*)> spoil;
    };
    auto put = [](uint8_t* b, size_t offset, uint32_t v) { fx::StoreU32(b + offset, v); };
    // Both sprites are valid here and differ from each other. The rows below then spoil a field of
    // the second one, which catches a check that looks at the first entry only.
    auto twoSprites = [](uint8_t* b) {
        fx::StoreU32(b + kPreviewSpriteCountOffset, 2);
        PutSprite(b, 0, 500, 500, 10, 0x10000);
        PutSprite(b, 1, 600, 600, 11, 0x10000);
    };
    // Entry 1 begins one sprite size after the start of the table, and field is the offset inside
    // that entry.
    auto spriteField = [](uint8_t* b, size_t field, uint32_t v) {
        fx::StoreU32(b + kPreviewSpritesOffset + kPreviewSpriteBytes + field, v);
    };
    // Each row oversteps one limit by the smallest amount or with a value that is negative when
    // read as signed: 2048 for a position, 33 sprites, code 16 for a tile or a texture, 1048577
    // for a scale, 17 for a fade. The last valid values are in the next test, so the two together
    // pin the limits from both sides.
    const Case cases[] = {
        {"cameraX 2048", [&](uint8_t* b) { put(b, kPreviewCameraXOffset, 2048); }},
        {"cameraX -1", [&](uint8_t* b) { put(b, kPreviewCameraXOffset, 0xFFFFFFFFu); }},
        {"cameraY 2048", [&](uint8_t* b) { put(b, kPreviewCameraYOffset, 2048); }},
        {"cameraY -1", [&](uint8_t* b) { put(b, kPreviewCameraYOffset, 0xFFFFFFFFu); }},
        {"spriteCount 33", [&](uint8_t* b) { put(b, kPreviewSpriteCountOffset, 33); }},
        {"tile 16 in the last cell",
         [](uint8_t* b) { b[kPreviewTilesOffset + kTileCount - 1] = 16; }},
        {"tile 255 in the first cell", [](uint8_t* b) { b[kPreviewTilesOffset] = 255; }},
        {"second sprite texture 16",
         [&](uint8_t* b) { twoSprites(b), spriteField(b, kPreviewSpriteTextureOffset, 16); }},
        {"second sprite x 2048",
         [&](uint8_t* b) { twoSprites(b), spriteField(b, kPreviewSpriteXOffset, 2048); }},
        {"second sprite y -1",
         [&](uint8_t* b) { twoSprites(b), spriteField(b, kPreviewSpriteYOffset, 0xFFFFFFFFu); }},
        {"second sprite scale 1048577",
         [&](uint8_t* b) { twoSprites(b), spriteField(b, kPreviewSpriteScaleOffset, 1048577); }},
        {"second sprite scale -1",
         [&](uint8_t* b) {
             twoSprites(b), spriteField(b, kPreviewSpriteScaleOffset, 0xFFFFFFFFu);
         }},
        {"fade 17 with the overlay",
         [&](uint8_t* b) { put(b, kPreviewOverlayOffset, 1), put(b, kPreviewFadeOffset, 17); }},
        {"fade -1 with the overlay",
         [&](uint8_t* b) {
             // The overlay word here is 0x80000000, not 1. The fade is checked only with the
             // overlay on, so the refusal also shows that any non-zero word, even a negative one,
             // turns it on.
             put(b, kPreviewOverlayOffset, 0x80000000u), put(b, kPreviewFadeOffset, 0xFFFFFFFFu);
         }},
    };
    for (const Case& c : cases) {
        EditorBlock block;
        PrepareBlock(block);
        Child program;
        program.StartPreviewOn(block);
        // A good request is answered first, so the program is known to be attached and serving;
        // the exit code 2 then belongs to the spoiled request and not to the start.
        ASSERT_TRUE(WaitForState(block, kPreviewFrameReady))
            << c.name << ": " << program.Description();

        // The marks stand for the previous frame. They are written after the first answer, which
        // would have drawn over them, and before the spoiled request is posted.
        block.MarkFrame();
        c.spoil(block.data());
        block.SetState(kPreviewRequest);
        ASSERT_TRUE(program.WaitExit()) << c.name << ": " << program.Description();
        EXPECT_EQ(program.exitCode(), 2) << c.name;
        EXPECT_EQ(block.State(), kPreviewRequest) << c.name;
        // All the checks must come before the first pixel is written to the block: a row that is
        // refused halfway through a copy would leave some marks overwritten.
        EXPECT_TRUE(block.FrameMarked()) << c.name;
    }
}

TEST(PreviewLink, ValuesAtTheEdgeOfTheirRangesAreAnswered) {
    struct Case {
        const char* name;
        std::function<void(uint8_t*)> set;
    };
    auto put = [](uint8_t* b, size_t offset, uint32_t v) { fx::StoreU32(b + offset, v); };
    const Case cases[] = {
        {"cameraX 2047", [&](uint8_t* b) { put(b, kPreviewCameraXOffset, 2047); }},
        {"camera at 0,0",
         [&](uint8_t* b) { put(b, kPreviewCameraXOffset, 0), put(b, kPreviewCameraYOffset, 0); }},
        {"cameraY 2047", [&](uint8_t* b) { put(b, kPreviewCameraYOffset, 2047); }},
        {"angle -1", [&](uint8_t* b) { put(b, kPreviewCameraAngleOffset, 0xFFFFFFFFu); }},
        {"32 sprites",
         [&](uint8_t* b) {
             put(b, kPreviewSpriteCountOffset, 32);
             // All fields sit at their upper limit at once: x 2047, texture 15, scale 1048576, and
             // 32 entries, the largest count taken. The y values run from 0 to 64 * 31 = 1984.
             for (int i = 0; i < 32; ++i) PutSprite(b, i, 2047, 64 * i, 15, 1048576);
         }},
        {"sprite scale 0",
         [&](uint8_t* b) {
             put(b, kPreviewSpriteCountOffset, 1), PutSprite(b, 0, 900, 1024, 10, 0);
         }},
        {"garbage past spriteCount",
         [&](uint8_t* b) {
             // The fill comes first, then the one valid entry over it. Every other entry now holds
             // 0xEEEEEEEE in its fields, far out of range, so the request passes only if the
             // checks stop at spriteCount.
             std::memset(b + kPreviewSpritesOffset, 0xEE, kPreviewSpritesBytes);
             put(b, kPreviewSpriteCountOffset, 1);
             PutSprite(b, 0, 900, 1024, 12, 0x8000);
         }},
        {"tile 15", [](uint8_t* b) { b[kPreviewTilesOffset + 17 * kMapSize + 16] = 15; }},
        {"fade 16 with the overlay",
         [&](uint8_t* b) { put(b, kPreviewOverlayOffset, 1), put(b, kPreviewFadeOffset, 16); }},
        {"fade 17 without the overlay", [&](uint8_t* b) { put(b, kPreviewFadeOffset, 17); }},
        {"96-byte caption",
         [&](uint8_t* b) {
             // No byte of the caption is zero, so a reader that looks for a terminator in the
             // block would run past the field.
             put(b, kPreviewOverlayOffset, 1);
             std::memset(b + kPreviewCaptionOffset, 'W', kPreviewCaptionBytes);
         }},
        {"colours with top bytes",
         [&](uint8_t* b) {
             put(b, kPreviewCeilingOffset, 0xFF102030u), put(b, kPreviewFloorOffset, 0x80FFFFFFu);
         }},
    };
    // One block and one program serve all the rows, unlike in the test before, because none of
    // these requests may end the run.
    EditorBlock block;
    PrepareBlock(block);
    Child program;
    program.StartPreviewOn(block);
    ASSERT_TRUE(WaitForState(block, kPreviewFrameReady)) << program.Description();
    for (const Case& c : cases) {
        // Every row starts again from the valid request. That helper resets the sprite count but
        // not the entries, so the sprite table is cleared separately, or the garbage of one row
        // would reach the next.
        WriteValidRequest(block.data());
        std::memset(block.data() + kPreviewSpritesOffset, 0, kPreviewSpritesBytes);
        c.set(block.data());
        block.MarkFrame();
        block.SetState(kPreviewRequest);
        ASSERT_TRUE(WaitForState(block, kPreviewFrameReady))
            << c.name << ": " << program.Description();
        // Marks are set after the row's change and before the request, so a missing mark means a
        // frame drawn for this very row and not one left from the last.
        EXPECT_FALSE(block.FrameMarked()) << c.name;
    }
    block.SetState(kPreviewQuit);
    ASSERT_TRUE(program.WaitExit()) << program.Description();
    EXPECT_EQ(program.exitCode(), 0);
}

// Frames through the link show the game's own drawing: the portal texture on portal
// tiles whatever the block's slots hold, colours with their top byte, the overlay and
// the fade.
TEST(PreviewLink, FramesShowTheGamesRendering) {
    EditorBlock block;
    // State 0 keeps the program idle while the scene is built below; the first request is posted
    // by the first call of answer.
    PrepareBlock(block, 0);
    Child program;
    program.StartPreviewOn(block);
    // Returns a copy, because the next answer overwrites the frame in the block. A failed wait is
    // recorded with EXPECT_TRUE, as ASSERT_TRUE can't be used in a function that returns a value.
    auto answer = [&](const char* what) {
        block.SetState(kPreviewRequest);
        EXPECT_TRUE(WaitForState(block, kPreviewFrameReady))
            << what << ": " << program.Description();
        std::vector<uint32_t> frame(kScreenPixels);
        std::memcpy(frame.data(), block.data() + kPreviewFrameOffset, kPreviewFrameBytes);
        return frame;
    };
    auto pixel = [](const std::vector<uint32_t>& f, int x, int y) {
        return f[y * kScreenWidth + x];
    };

    // Portal tiles all round the camera's cell.
    uint8_t* tiles = block.data() + kPreviewTilesOffset;
    // With only the camera's own cell open, walls fill the whole picture and neither ceiling nor
    // floor shows. Comparing complete frames then compares wall textures alone.
    std::memset(tiles, TilePortal, kTileCount);
    tiles[16 * kMapSize + 16] = TileEmpty;
    block.Put(kPreviewCameraXOffset, 16 * kTileUnits + 32);
    block.Put(kPreviewCameraYOffset, 16 * kTileUnits + 32);
    std::vector<uint32_t> generated = answer("portal tiles, generated textures");
    for (size_t i = 0; i < kPreviewTexturesBytes; i += 4)
        block.Put(kPreviewTexturesOffset + i, 0x123456);
    // The first request carried 0xFFFFFFFF and left the generated textures in place; the change to
    // 1 makes the program take the single-colour texels.
    block.Put(kPreviewTextureRevisionOffset, 1);
    std::vector<uint32_t> replaced = answer("portal tiles, replaced slots");
    EXPECT_TRUE(generated == replaced) << "portal tiles took a texture from the block";

    // The same room with plain walls shows nothing but the block's texel, shaded by side.
    std::memset(tiles, 9, kTileCount);
    tiles[16 * kMapSize + 16] = TileEmpty;
    std::vector<uint32_t> plain = answer("plain walls, replaced slots");
    // 0x123456 has its two shades here: itself, and half of it, 0x091A2B, for walls of the other
    // side. The mask clears the lowest bit of each colour byte, so the shift moves nothing from
    // one channel into the next.
    EXPECT_TRUE(std::all_of(plain.begin(), plain.end(), [](uint32_t p) {
        return p == 0x123456u || p == (0x123456u & 0xFEFEFEu) >> 1;
    })) << "walls of code 9 do not show the block's slot 9";
    // Guards the comparison of the two portal frames: they would also be equal if the new texels
    // had never reached the renderer.
    EXPECT_TRUE(plain != replaced) << "portal tiles look like plain walls";

    // This also puts the revision back to 0xFFFFFFFF, which after 1 counts as a change, so the
    // same texels are taken again. The pixels checked from here on are ceiling, floor and bars,
    // which do not depend on them.
    WriteValidRequest(block.data());
    block.Put(kPreviewCeilingOffset, 0xFF102030u);
    std::vector<uint32_t> room = answer("ceiling with a top byte");
    EXPECT_EQ(pixel(room, 0, 0), 0xFF102030u);
    // The bottom right corner, row 239, shows the floor just as the top left one shows the
    // ceiling. Both colours come through as whole 32-bit words, the top byte included.
    EXPECT_EQ(pixel(room, 319, 239), 0x222222u);

    // The caption is all zero from WriteValidRequest, so the overlay adds only its two bars. Row
    // 60 is still ceiling and row 170 still floor, which fixes that the bars end before them.
    block.Put(kPreviewOverlayOffset, 1);
    std::vector<uint32_t> bars = answer("overlay without caption");
    for (int x = 0; x < kScreenWidth; ++x) {
        ASSERT_EQ(pixel(bars, x, 0), 0u) << "top bar, column " << x;
        ASSERT_EQ(pixel(bars, x, 239), 0u) << "bottom bar, column " << x;
    }
    EXPECT_EQ(pixel(bars, 0, 60), 0xFF102030u) << "the view between the bars";
    EXPECT_EQ(pixel(bars, 0, 170), 0x222222u) << "no caption band without a caption";

    // The overlay is still on, without which the fade would not be read. 16 is the full fade:
    // every word becomes 0, even where the ceiling colour had 0xFF in its top byte.
    block.Put(kPreviewFadeOffset, 16);
    std::vector<uint32_t> black = answer("fade 16");
    EXPECT_TRUE(std::all_of(black.begin(), black.end(), [](uint32_t p) { return p == 0; }));

    block.SetState(kPreviewQuit);
    ASSERT_TRUE(program.WaitExit()) << program.Description();
    EXPECT_EQ(program.exitCode(), 0);
}

// The program itself, started the way an editor starts it.
TEST(PreviewProgram, TarukAnswersLikeTheHandler) {
    const std::string program = BuiltProgram("taruk");
    SKIP_UNLESS_BUILT(program);
    EditorBlock block;
    PrepareBlock(block);
    block.Put(kPreviewCameraAngleOffset, 77);
    block.Put(kPreviewSpriteCountOffset, 1);
    // The angle and this sprite make the scene differ from the plain valid request, so a program
    // that ignored those fields would not match the reference frame.
    PutSprite(block.data(), 0, 1200, 1000, 10, 0);

    // What an in-process handler makes of the same request.
    auto reference = MakeBlock();
    // Everything in front of the frame is copied, header and state included, and before the
    // program starts, since its answer changes the state. The reference frame itself stays zero
    // until the handler draws it.
    std::memcpy(reference.get(), block.data(), kPreviewFrameOffset);
    auto e = MakePreviewEngine();
    ASSERT_EQ(HandlePreviewRequest(*e, reference.get()), 1u);

    std::string argument = "--preview:" + block.name();
    char* argv[] = {const_cast<char*>(program.c_str()), argument.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0) << program;
    // Waits for the answer and then the end, noticing a program that ends early.
    int status = 0;
    bool ended = false, answered = false;
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    // Polls both the block and the process. Waiting for the state alone would sit out its whole
    // time when the program ends without an answer, for example because it could not attach.
    while (!ended && Clock::now() < deadline) {
        // The flag makes the comparison and the Quit happen once. The frame is compared before the
        // Quit is posted, while the program has no request to draw.
        if (!answered && block.State() == kPreviewFrameReady) {
            answered = true;
            EXPECT_EQ(std::memcmp(block.data() + kPreviewFrameOffset,
                                  reference.get() + kPreviewFrameOffset, kPreviewFrameBytes),
                      0)
                << "the frame differs from the handler's";
            block.SetState(kPreviewQuit);
        }
        ended = waitpid(pid, &status, WNOHANG) == pid;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // On a timeout the program is killed and collected so that it does not outlive the test. The
    // flag stays false, so the assertion below still fails.
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(answered) << program << " did not answer the request";
    ASSERT_TRUE(ended && WIFEXITED(status)) << program << " did not end after the quit";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---- the request handler in process ------------------------------------------

TEST(kPreviewRequest, TakesTheSceneAndWritesOnlyStateAndFrame) {
    auto e = MakePreviewEngine();
    auto block = MakeBlock();
    uint8_t* b = block.get();
    WriteValidRequest(b);
    fx::StoreU32(b + kPreviewCameraXOffset, 300);
    fx::StoreU32(b + kPreviewCameraYOffset, 400);
    fx::StoreU32(b + kPreviewCameraAngleOffset, 1000);
    fx::StoreU32(b + kPreviewCeilingOffset, 0xAB123456u);
    fx::StoreU32(b + kPreviewFloorOffset, 0xFF000001u);
    const uint8_t codes[] = {1, 5, 6, 8, 10, 15};
    for (int i = 0; i < 6; ++i) b[kPreviewTilesOffset + 8 * kMapSize + 3 + i] = codes[i];
    // The fill shows up in whatever PutSprite does not write: the remaining bytes of the first
    // three entries and all the later entries. It lets the loop below check that the whole table
    // was copied and not just the sprites in use.
    std::memset(b + kPreviewSpritesOffset, 0xEE, kPreviewSpritesBytes);
    fx::StoreU32(b + kPreviewSpriteCountOffset, 3);
    for (int i = 0; i < 3; ++i) PutSprite(b, i, 500 + 100 * i, 300, 10 + i, 0x8000 * i);
    std::memset(b + kPreviewCaptionOffset, 'c', kPreviewCaptionBytes); // not read: no overlay
    fx::StoreU32(b + kPreviewStateOffset, kPreviewRequest);
    // Taken when the request is complete, right before the handler runs; any write to the block
    // between the two would look like one by the handler.
    std::vector<uint8_t> before(b, b + kPreviewFrameOffset);

    ASSERT_EQ(HandlePreviewRequest(*e, b), 1u);

    EXPECT_EQ(e->world.camera.x, 300);
    EXPECT_EQ(e->world.camera.y, 400);
    // The angle wraps to 1000 - 512 = 488.
    EXPECT_EQ(e->world.camera.angle, 1000 & 511);
    EXPECT_EQ(e->world.level.ceilingColour, 0xAB123456u);
    EXPECT_EQ(e->world.level.floorColour, 0xFF000001u);
    EXPECT_EQ(std::memcmp(e->world.level.tiles, b + kPreviewTilesOffset, kTileCount), 0);
    EXPECT_EQ(e->world.level.spriteCount, 3u);
    for (int i = 0; i < kMaxSprites; ++i) {
        // The sprite pass may rewrite distanceSq of the sprites in use.
        SpriteRecord expected;
        std::memcpy(&expected, b + kPreviewSpritesOffset + i * kPreviewSpriteBytes,
                    sizeof expected);
        const SpriteRecord& got = e->world.level.sprites[i];
        EXPECT_TRUE(got.x == expected.x && got.y == expected.y && got.texture == expected.texture &&
                    got.scale == expected.scale && got.reserved == expected.reserved &&
                    (i < 3 || got.distanceSq == expected.distanceSq))
            << "sprite " << i;
    }
    // The caption bytes in the block are not zero, but with the overlay word 0 no message is made
    // of them.
    EXPECT_EQ(e->world.level.messageCount, 0u);
    EXPECT_EQ(e->scene.captionIndex, -1);

    EXPECT_EQ(PreviewLoadState(b), kPreviewFrameReady);
    EXPECT_EQ(std::memcmp(b + kPreviewFrameOffset, e->frame.pixels, kPreviewFrameBytes), 0);
    // One byte is patched, which is enough only while the two state values differ in no other byte
    // of the word. After that the comparison covers everything in front of the frame.
    before[kPreviewStateOffset] = kPreviewFrameReady;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), b))
        << "a byte outside state and frame changed";
}

TEST(kPreviewRequest, AngleKeepsItsLowNineBits) {
    // Nine bits give 512 steps for a full turn: 512 comes back to 0, 0xFFFFFFFF keeps 511, and
    // 0x80000081 keeps 0x81 = 129, so the top bit has no influence.
    const struct {
        uint32_t sent;
        int32_t used;
    } cases[] = {{0, 0}, {511, 511}, {512, 0}, {0xFFFFFFFFu, 511}, {0x80000081u, 129}};
    auto e = MakePreviewEngine();
    auto block = MakeBlock();
    for (const auto& c : cases) {
        WriteValidRequest(block.get());
        fx::StoreU32(block.get() + kPreviewCameraAngleOffset, static_cast<uint32_t>(c.used));
        ASSERT_EQ(HandlePreviewRequest(*e, block.get()), 1u);
        // The frame for the reduced angle is saved first, as the second request draws over the
        // engine's pixels. Equal pictures show that the drawing, and not just the stored camera,
        // uses the reduced value.
        std::vector<uint32_t> direct(e->frame.pixels, e->frame.pixels + kScreenPixels);

        fx::StoreU32(block.get() + kPreviewCameraAngleOffset, c.sent);
        ASSERT_EQ(HandlePreviewRequest(*e, block.get()), 1u);
        EXPECT_EQ(e->world.camera.angle, c.used) << "angle " << c.sent;
        EXPECT_TRUE(std::equal(direct.begin(), direct.end(), e->frame.pixels))
            << "angle " << c.sent;
    }
}

TEST(kPreviewRequest, TexturesAreTakenOnlyWhenTheRevisionChanges) {
    auto e = MakePreviewEngine();
    // Has to be copied before the first request, because the engine's own slots are replaced later
    // and could no longer serve for comparison.
    auto generated = std::make_unique<TextureBank>(e->textures);
    auto block = MakeBlock();
    uint8_t* b = block.get();
    WriteValidRequest(b);
    auto fillTexels = [&](uint32_t base) {
        for (size_t i = 0; i < kPreviewTexturesBytes / 4; ++i) {
            fx::StoreU32(b + kPreviewTexturesOffset + 4 * i, base + static_cast<uint32_t>(i));
        }
    };
    auto slotsHold = [&](uint32_t base) {
        // Treats all the slots as one run of texels, in the order in which they lie in the block.
        const uint32_t* texels = &e->textures.slots[0][0];
        for (size_t i = 0; i < kPreviewTexturesBytes / 4; ++i) {
            if (texels[i] != base + static_cast<uint32_t>(i)) return false;
        }
        return true;
    };
    auto slotsGenerated = [&] {
        return std::memcmp(e->textures.slots, generated->slots, sizeof generated->slots) == 0;
    };
    auto request = [&](uint32_t revision) {
        fx::StoreU32(b + kPreviewTextureRevisionOffset, revision);
        ASSERT_EQ(HandlePreviewRequest(*e, b), 1u);
    };

    fillTexels(0x10000000u);
    request(kKeepTextures);
    EXPECT_TRUE(slotsGenerated()) << "-1 on the first request keeps the generated textures";

    request(7);
    EXPECT_TRUE(slotsHold(0x10000000u)) << "a new revision takes the block's texels";
    EXPECT_EQ(e->preview.lastTextureRevision, 7u);

    fillTexels(0x20000000u);
    // Revision 7 again with other texels: the handler compares numbers, not contents, so an editor
    // has to raise the number for each change it wants shown.
    request(7);
    EXPECT_TRUE(slotsHold(0x10000000u)) << "changed texels without a new revision are not taken";

    request(8);
    EXPECT_TRUE(slotsHold(0x20000000u)) << "revision 8";

    fillTexels(0x30000000u);
    // There is no special case for this value. The last revision was 8, so the number has changed
    // and the third set of texels is taken.
    request(kKeepTextures);
    EXPECT_TRUE(slotsHold(0x30000000u)) << "-1 after 8 is a change like any other";

    EXPECT_EQ(std::memcmp(e->textures.portalTexture, generated->portalTexture,
                          sizeof generated->portalTexture),
              0)
        << "the portal texture is never taken from the block";
}

// Only the slots whose texels differ are copied and prepared for the renderer: after
// any series of changes the renderer's copies are those of the whole bank prepared at
// once, and the frame is the reference renderer's.
TEST(kPreviewRequest, ChangedSlotsAloneArePreparedAndShow) {
    auto e = MakePreviewEngine();
    auto block = MakeBlock();
    uint8_t* b = block.get();
    WriteValidRequest(b);
    // The block starts with the engine's own texels. The first row then sends a new revision
    // without a real change, and no slot has anything to prepare.
    std::memcpy(b + kPreviewTexturesOffset, e->textures.slots, kPreviewTexturesBytes);
    auto reference = std::make_unique<Engine>();
    auto prepared = std::make_unique<DerivedTextures>();
    const struct {
        const char* name;
        std::vector<int32_t> slots; // the slots whose texels this request changes
    } cases[] = {
        {"nothing changes", {}},
        {"one wall slot", {1}},
        {"the glass and a sprite slot", {8, 11}},
        {"every slot", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    uint32_t revision = 1;
    for (const auto& c : cases) {
        for (int32_t s : c.slots) {
            for (int32_t i = 0; i < kTexelsPerTexture; ++i) {
                // Every fifth texel is the transparent key, so the prepared data has to deal with
                // holes as well as colours. The others depend on the revision, which makes a slot
                // changed again in a later row really differ.
                const uint32_t texel = i % 5 == 0 ? kTransparentKey : revision * 0x10203u + i;
                fx::StoreU32(b + kPreviewTexturesOffset + (s * kTexelsPerTexture + i) * 4, texel);
            }
        }
        // The number goes up for every row, even the one that changes nothing; otherwise the
        // handler would not compare the slots at all.
        fx::StoreU32(b + kPreviewTextureRevisionOffset, revision++);
        ASSERT_EQ(HandlePreviewRequest(*e, b), 1u) << c.name;
        EXPECT_EQ(std::memcmp(e->textures.slots, b + kPreviewTexturesOffset, kPreviewTexturesBytes),
                  0)
            << c.name;
        // Clearing the flag has the whole bank prepared afresh. The handler's copies were updated
        // slot by slot over several rows, so a slot it forgot differs here.
        prepared->built = false;
        RefreshDerivedTextures(e->textures, *prepared);
        // Compares only what lies in front of the revision field, the prepared data itself.
        EXPECT_EQ(
            std::memcmp(prepared.get(), &e->render.textures, offsetof(DerivedTextures, revision)),
            0)
            << c.name;
        *reference = *e;
        // Draws from a copy of the engine, so the reference picture does not overwrite the state
        // that the next row continues from.
        reference::RenderView(*reference);
        EXPECT_EQ(std::memcmp(reference->frame.pixels, b + kPreviewFrameOffset, kPreviewFrameBytes),
                  0)
            << c.name;
    }
}

// One engine goes through three requests, and the later checks depend on what the earlier ones
// left in it; their order matters.
TEST(kPreviewRequest, CaptionAndFadeComeWithTheOverlayOnly) {
    auto e = MakePreviewEngine();
    auto block = MakeBlock();
    uint8_t* b = block.get();
    WriteValidRequest(b);

    // 96 non-zero bytes: the 96th becomes the terminator, in the program's copy only.
    fx::StoreU32(b + kPreviewOverlayOffset, 1);
    fx::StoreU32(b + kPreviewFadeOffset, 5);
    std::memset(b + kPreviewCaptionOffset, 'x', kPreviewCaptionBytes);
    ASSERT_EQ(HandlePreviewRequest(*e, b), 1u);
    // The field has 96 bytes and the last one gives way to the terminator, so 95 characters
    // remain. The block keeps its own 96th byte, as the program writes nothing but state and frame
    // there.
    EXPECT_EQ(std::string(e->world.level.messages[0].text), std::string(95, 'x'));
    EXPECT_EQ(e->world.level.messageCount, 1u);
    EXPECT_EQ(e->scene.captionIndex, 0);
    EXPECT_EQ(e->scene.sceneFade, 5u);
    EXPECT_EQ(b[kPreviewCaptionOffset + 95], 'x');

    // An empty caption shows none, not even the last one.
    b[kPreviewCaptionOffset] = 0;
    fx::StoreU32(b + kPreviewFadeOffset, 16);
    ASSERT_EQ(HandlePreviewRequest(*e, b), 1u);
    // The caption of the request before is still in the engine's message; the index of -1 is what
    // keeps it from being drawn.
    EXPECT_EQ(e->scene.captionIndex, -1);
    EXPECT_EQ(e->scene.sceneFade, 16u);

    // Without the overlay neither the caption nor the fade is read.
    fx::StoreU32(b + kPreviewOverlayOffset, 0);
    // With the overlay on, a fade of 17 would be refused. Here the request is answered and
    // sceneFade keeps the 16 from the step before, so the field was neither checked nor copied.
    fx::StoreU32(b + kPreviewFadeOffset, 17);
    std::memset(b + kPreviewCaptionOffset, 'y', kPreviewCaptionBytes);
    ASSERT_EQ(HandlePreviewRequest(*e, b), 1u);
    EXPECT_EQ(e->scene.captionIndex, -1);
    EXPECT_EQ(e->scene.sceneFade, 16u);
    // The block is full of 'y' by now; the 'x' still in the message shows that the caption was not
    // copied.
    EXPECT_EQ(e->world.level.messages[0].text[0], 'x');
}

} // namespace
