// SPDX-License-Identifier: MIT
// The Windows viewer's own pieces that run without its window: the key-tap latch, the
// UTF-8 text at the Windows seam, and the recording written through the Windows file
// layer in the Linux recorder's exact format. Built into the Windows tests only.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/headless/headless.h"
#include "platform/shared/key_recorder.h"
#include "platform/win32/win32_key_taps.h"
#include "platform/win32/win32_text.h"

namespace {

TEST(Win32KeyTaps, ATapBetweenTwoSamplesIsOnePressedFrame) {
    using win32_keys::KeyTaps;
    using win32_keys::NoteKeyDown;
    using win32_keys::SampleKey;
    constexpr uint32_t kM = 'M';
    KeyTaps taps;
    // Down and up between two samples: the next sample finds it pressed, the one after not.
    NoteKeyDown(taps, kM);
    EXPECT_TRUE(SampleKey(taps, kM, false));
    EXPECT_FALSE(SampleKey(taps, kM, false));
    // Held across samples (with the key's repeated key-down messages): down each time.
    for (int frame = 0; frame < 3; ++frame) {
        NoteKeyDown(taps, kM);
        EXPECT_TRUE(SampleKey(taps, kM, true)) << frame;
    }
    EXPECT_FALSE(SampleKey(taps, kM, false)) << "released";
    // Two taps within one frame are one press; another key's tap is its own.
    NoteKeyDown(taps, kM);
    NoteKeyDown(taps, kM);
    NoteKeyDown(taps, VK_F12);
    EXPECT_TRUE(SampleKey(taps, kM, false));
    EXPECT_FALSE(SampleKey(taps, kM, false));
    EXPECT_TRUE(SampleKey(taps, VK_F12, false));
    // A tap before the focus went elsewhere never counts afterwards.
    NoteKeyDown(taps, kM);
    win32_keys::ForgetKeyTaps(taps);
    EXPECT_FALSE(SampleKey(taps, kM, false));
    EXPECT_TRUE(SampleKey(taps, 300, true)) << "out of range: the state alone";
}

TEST(Win32Text, Utf8AndUtf16BothWaysWithIllFormedInputReplaced) {
    const struct {
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {L"", ""},
        {L"map.dat", "map.dat"},
        {L"\u0423\u0440\u043e\u0432\u043d\u0438 \u00fc \u0141\u00f3d\u017a \u95a2",
         "\xd0\xa3\xd1\x80\xd0\xbe\xd0\xb2\xd0\xbd\xd0\xb8 \xc3\xbc \xc5\x81\xc3\xb3\x64\xc5\xba "
         "\xe9\x96\xa2"},
        {L"\U0001F600", "\xf0\x9f\x98\x80"}, // a surrogate pair
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win32_text::Utf8FromWide(c.wide.c_str()), c.utf8);
        EXPECT_TRUE(win32_text::WideFromUtf8(c.utf8) == c.wide) << c.utf8;
    }
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    EXPECT_EQ(win32_text::Utf8FromWide(lone), "a\xef\xbf\xbd"
                                              "b")
        << "U+FFFD, not a cut";
    EXPECT_TRUE(win32_text::WideFromUtf8("a\xff"
                                         "b") == std::wstring(L"a\uFFFDb"));
    EXPECT_FALSE(win32_text::SystemErrorText(ERROR_FILE_NOT_FOUND).empty());
    EXPECT_NE(win32_text::SystemErrorText(ERROR_FILE_NOT_FOUND).back(), '\n');
}

TEST(Win32Recording, SameLinesAsOnLinuxAndAFolderIsRefused) {
    char dir[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof dir, dir), 0u);
    const std::string path =
        std::string(dir) + "taruk-rec-" + std::to_string(GetCurrentProcessId()) + "-\xd0\xb0.keys";
    const uint32_t w = headless::KeyBit(platform::Key::W);
    KeyRecorder r;
    std::string error;
    ASSERT_TRUE(RecorderOpen(r, path.c_str(), "map2.dat", error)) << error;
    for (uint32_t keys : {0u, w, w, 0u}) RecorderAddFrame(r, keys, false);
    ASSERT_TRUE(RecorderClose(r, "frame=3 x=1"));
    std::ifstream in(win32_text::WideFromUtf8(path).c_str(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    EXPECT_EQ(text.str(), "# keys of a taruk session on map2.dat, one line per run of frames "
                          "(taruk-replay --input)\n"
                          "1-2 W\n"
                          "3 ESC\n"
                          "# 4 frames; replay with --frames 4\n"
                          "# last frame: frame=3 x=1\n");
    DeleteFileW(win32_text::WideFromUtf8(path).c_str());

    KeyRecorder folder;
    EXPECT_FALSE(RecorderOpen(folder, dir, nullptr, error));
    EXPECT_NE(error.find("cannot write the recording"), std::string::npos) << error;
}

} // namespace

#endif
