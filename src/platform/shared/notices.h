// SPDX-License-Identifier: MIT
// Messages shown where a user without a terminal sees them: those reported before the
// window opens (the startup level, the texture pack, the key bindings) are gathered for
// one message box once it is open; a later one shows in the window's title for a few
// seconds. The window backends call these and show the result; the frames never change.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t kNoticeTitleMs = 5000;      // how long a message stays in the title
constexpr int32_t kMaxStartupNoticeLines = 20; // the box lists these, then how many more

struct Notices {
    bool windowOpen = false;
    std::string startup; // the lines for the box, one per line
    int32_t startupLines = 0;
    int32_t startupDropped = 0;
    std::string latest; // the message in the title; empty: none
    uint32_t latestSince = 0;
};

// Takes one reported line at `now` (milliseconds, wrapping). True when the title must
// change (the window is open).
bool AddNotice(Notices& n, const char* line, uint32_t now);
// The text of the message box due when the window has opened, and from now on messages
// go to the title. Empty: nothing was reported, no box.
std::string OpenNoticeWindow(Notices& n);
// True once, when the title's message has been shown for kNoticeTitleMs.
bool ExpireNotice(Notices& n, uint32_t now);
// The window's title: `base`, or the message then `base` while one is shown.
std::string NoticeTitle(const Notices& n, const char* base);
