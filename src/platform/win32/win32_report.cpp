// SPDX-License-Identifier: MIT
// Messages for the user on Windows: a line on standard error after "taruk: " when it goes
// somewhere (redirected, a pipe, a console). A program started from Explorer or a shortcut
// has none, and there (or with --notify) the messages are shown in the window: those
// reported before it opened (the startup level, the texture pack, the key bindings) in
// one message box once it is open, later ones in its title for 5 seconds.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/shared/notices.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window.h"

namespace {

constexpr wchar_t kBoxCaption[] = L"TARUK";

struct Shown {
    bool notify = false;
    Notices notices;
    HWND window = nullptr;
    std::string title; // the window's own title
};

Shown g_shown;

void ShowTitle() {
    if (g_shown.window == nullptr) return;
    const std::string title = NoticeTitle(g_shown.notices, g_shown.title.c_str());
    SetWindowTextW(g_shown.window, win32_text::WideFromUtf8(title).c_str());
}

} // namespace

namespace win32_report {

void Configure(bool notify) {
    g_shown.notify = notify;
}

bool StandardErrorIsValid() {
    const HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

void WindowOpened(HWND window, const char* title) {
    g_shown.window = window;
    g_shown.title = title;
    if (!g_shown.notify) return;
    const std::string text = OpenNoticeWindow(g_shown.notices);
    if (text.empty()) return;
    MessageBoxW(window, win32_text::WideFromUtf8(text).c_str(), kBoxCaption,
                MB_OK | MB_ICONWARNING);
}

void Tick() {
    if (g_shown.notify && ExpireNotice(g_shown.notices, GetTickCount())) ShowTitle();
}

} // namespace win32_report

namespace platform {

void Report(const char* line) {
    std::fprintf(stderr, "taruk: %s\n", line);
    if (g_shown.notify && AddNotice(g_shown.notices, line, GetTickCount())) ShowTitle();
}

} // namespace platform
