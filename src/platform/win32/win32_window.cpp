// SPDX-License-Identifier: MIT
// The program's window on user32 and gdi32: the window class, the message loop with its
// window procedure, and the presentation of the framebuffer with one StretchDIBits,
// exactly 4x nearest-neighbour at 1280x960. The window opens 1280x960 (or the scale
// asked for) when it fits the work area with its frame, else at the largest whole
// multiple that does, centred in the work area. A larger or smaller client area
// (resized, maximised, fullscreen) gets the picture scaled to fit with its 4:3 aspect
// kept and black bars outside (by whole multiples with --integer-scale), as the Linux
// build shows it. Alt+Enter and F11 switch to a borderless window over the monitor and
// back; with --mouse the cursor is hidden and kept in the window while it has the focus.
#include "platform/win32/win32_window.h"

#include <windows.h>

#include "platform/platform.h"
#include "platform/shared/key_recorder.h"
#include "platform/win32/win32_text.h"
#include "render/frame.h"

namespace {

constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kFullscreenStyle = WS_POPUP;
constexpr LPARAM kAltDownBit = LPARAM{1} << 29;
constexpr LPARAM kRepeatBit = LPARAM{1} << 30; // the key was down before this message
constexpr USHORT kUsagePageGeneric = 0x01;     // HID usage page and usage of a mouse
constexpr USHORT kUsageMouse = 0x02;

using DwmFlushFunction = HRESULT(WINAPI*)();

struct Window {
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    bool quitPosted = false; // WindowProc saw a quit key or the window's end
    int clientWidth = 0;
    int clientHeight = 0;
    BITMAPINFO header{};
    bool fullscreen = false;
    WINDOWPLACEMENT windowed{}; // where the window was before fullscreen
    bool mouseHeld = false;     // the cursor is hidden and clipped to the window
    DwmFlushFunction dwmFlush = nullptr;
};

Window g_window;
taruk_platform::WindowSettings g_settings;
KeyBindings g_bindings = DefaultKeyBindings();
KeyRecorder g_recorder;
win32_window::PresentObserver g_presentObserver = nullptr;
uint32_t g_framesPresented = 0;

// The constant header of the framebuffer: 320 wide, 240 high stored top row first
// (negative height), 32 bits per pixel, uncompressed.
BITMAPINFO PresentHeader() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kScreenWidth;
    info.bmiHeader.biHeight = -kScreenHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The client area on the screen, the cursor's cage while the window has the mouse.
void HoldMouse(bool hold) {
    if (!g_settings.mouse || g_window.window == nullptr) return;
    if (hold) {
        RECT r;
        GetClientRect(g_window.window, &r);
        MapWindowPoints(g_window.window, nullptr, reinterpret_cast<POINT*>(&r), 2);
        ClipCursor(&r);
    } else if (g_window.mouseHeld) {
        ClipCursor(nullptr);
    }
    g_window.mouseHeld = hold;
}

void SetFullscreen(bool on) {
    HWND w = g_window.window;
    if (on == g_window.fullscreen || w == nullptr) return;
    if (on) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        g_window.windowed.length = sizeof g_window.windowed;
        if (!GetWindowPlacement(w, &g_window.windowed) ||
            !GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &monitor)) {
            return;
        }
        // Back from fullscreen the window is shown, even when it went full before showing.
        if (g_window.windowed.showCmd != SW_SHOWMAXIMIZED)
            g_window.windowed.showCmd = SW_SHOWNORMAL;
        SetWindowLongPtrW(w, GWL_STYLE,
                          (GetWindowLongPtrW(w, GWL_STYLE) & ~LONG_PTR{kWindowedStyle}) |
                              LONG_PTR{kFullscreenStyle});
        const RECT& m = monitor.rcMonitor;
        SetWindowPos(w, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                     SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    } else {
        SetWindowLongPtrW(w, GWL_STYLE,
                          (GetWindowLongPtrW(w, GWL_STYLE) & ~LONG_PTR{kFullscreenStyle}) |
                              LONG_PTR{kWindowedStyle});
        SetWindowPlacement(w, &g_window.windowed);
        SetWindowPos(w, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    g_window.fullscreen = on;
    if (g_window.mouseHeld) HoldMouse(true);
}

void Quit() {
    PostQuitMessage(0);
    g_window.quitPosted = true;
}

void TakeRawMouse(LPARAM lParam) {
    RAWINPUT raw{};
    UINT size = sizeof raw;
    if (GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &raw, &size,
                        sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1)) {
        return;
    }
    if (raw.header.dwType == RIM_TYPEMOUSE && (raw.data.mouse.usFlags & MOUSE_MOVE_ABSOLUTE) == 0 &&
        g_window.mouseHeld) {
        win32_keys::AddMouseMotion(raw.data.mouse.lLastX);
    }
}

// Keys the window itself acts on: the quit keys, F11, and every key-down for the tap latch.
bool KeyDown(WPARAM wParam, LPARAM lParam) {
    win32_keys::NoteKeyMessage(wParam, lParam);
    if (win32_keys::IsQuitKey(wParam, lParam)) {
        Quit();
        return true;
    }
    if (wParam == VK_F11 && (lParam & kRepeatBit) == 0) {
        SetFullscreen(!g_window.fullscreen);
        return true;
    }
    return false;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY: Quit(); return 0;
    case WM_KEYDOWN:
        if (KeyDown(wParam, lParam)) return 0;
        break;
    case WM_SYSKEYDOWN:
        if (wParam == VK_RETURN && (lParam & kAltDownBit) != 0) {
            if ((lParam & kRepeatBit) == 0) SetFullscreen(!g_window.fullscreen);
            return 0;
        }
        if (KeyDown(wParam, lParam)) return 0;
        break; // Alt+F4 and the rest as Windows does them
    case WM_SYSCHAR:
        if (wParam == VK_RETURN) return 0; // Alt+Enter is ours: no menu, no beep
        break;
    case WM_SIZE:
        g_window.clientWidth = LOWORD(lParam);
        g_window.clientHeight = HIWORD(lParam);
        if (g_window.mouseHeld) HoldMouse(true);
        break;
    case WM_MOVE:
        if (g_window.mouseHeld) HoldMouse(true);
        break;
    case WM_SETFOCUS:
        win32_keys::FocusChanged(true);
        HoldMouse(true);
        break;
    case WM_KILLFOCUS:
        win32_keys::FocusChanged(false);
        HoldMouse(false);
        break;
    case WM_SETCURSOR:
        if (g_window.mouseHeld && LOWORD(lParam) == HTCLIENT) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_INPUT: TakeRawMouse(lParam); break;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The largest 4:3 rectangle centred in the client area; with --integer-scale the largest
// whole multiple of the framebuffer that fits (or the fitting one, below 320x240).
RECT PictureRect(int width, int height) {
    int w = width;
    int h = height;
    if (static_cast<int64_t>(w) * kScreenHeight > static_cast<int64_t>(h) * kScreenWidth) {
        w = static_cast<int>(static_cast<int64_t>(h) * kScreenWidth / kScreenHeight);
    } else {
        h = static_cast<int>(static_cast<int64_t>(w) * kScreenHeight / kScreenWidth);
    }
    const int whole = w / kScreenWidth;
    if (g_settings.integerScale && whole >= 1) {
        w = kScreenWidth * whole;
        h = kScreenHeight * whole;
    }
    const int x = (width - w) / 2;
    const int y = (height - h) / 2;
    return RECT{x, y, x + w, y + h};
}

// The usable desktop: the primary monitor without the taskbar.
RECT WorkArea() {
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) || work.right <= work.left) {
        work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return work;
}

// The outer rectangle of the window: the client area of the chosen scale with its frame,
// centred in the work area (its top left corner kept inside when it is larger).
RECT PlaceWindow(int32_t defaultScale) {
    const RECT work = WorkArea();
    RECT frame{0, 0, 0, 0};
    AdjustWindowRect(&frame, kWindowedStyle, FALSE);
    const int32_t workWidth = work.right - work.left;
    const int32_t workHeight = work.bottom - work.top;
    int32_t scale =
        taruk_platform::ChooseWindowScale(g_settings.scale, workWidth, workHeight,
                                          frame.right - frame.left, frame.bottom - frame.top);
    if (g_settings.scale == 0 && scale > defaultScale) scale = defaultScale;
    RECT outer{0, 0, kScreenWidth * scale, kScreenHeight * scale};
    AdjustWindowRect(&outer, kWindowedStyle, FALSE);
    const int32_t width = outer.right - outer.left;
    const int32_t height = outer.bottom - outer.top;
    int32_t x = work.left + (workWidth - width) / 2;
    int32_t y = work.top + (workHeight - height) / 2;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
    return RECT{x, y, x + width, y + height};
}

DwmFlushFunction FindDwmFlush() {
    // Loaded by name: the program then starts where the desktop window manager is absent.
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    if (dwm == nullptr) return nullptr;
    const FARPROC proc = GetProcAddress(dwm, "DwmFlush");
    return reinterpret_cast<DwmFlushFunction>(reinterpret_cast<void (*)()>(proc));
}

} // namespace

namespace win32_window {

void Configure(const taruk_platform::WindowSettings& settings) {
    g_settings = settings;
}

void SetKeyBindings(const KeyBindings& bindings) {
    g_bindings = bindings;
}

bool StartRecording(const char* path, const char* level, std::string& error) {
    return RecorderOpen(g_recorder, path, level, error);
}

bool StopRecording(const char* lastState) {
    return RecorderClose(g_recorder, lastState);
}

void SetPresentObserver(PresentObserver observer) {
    g_presentObserver = observer;
}

HWND Window() {
    return g_window.window;
}

const taruk_platform::WindowSettings& Settings() {
    return g_settings;
}

} // namespace win32_window

namespace platform {

bool OpenMainWindow(const char* className, const char* title, int32_t width, int32_t) {
    if (g_window.window != nullptr) return true;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring wideClass = win32_text::WideFromUtf8(className);
    const std::wstring wideTitle = win32_text::WideFromUtf8(title);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1)); // the program's icon
    windowClass.lpszClassName = wideClass.c_str();
    RegisterClassExW(&windowClass);

    win32_keys::ResolveKeys(g_bindings);
    const RECT outer = PlaceWindow(width / kScreenWidth > 0 ? width / kScreenWidth : 1);
    g_window.header = PresentHeader();
    g_window.window = CreateWindowExW(
        0, wideClass.c_str(), wideTitle.c_str(), kWindowedStyle, outer.left, outer.top,
        outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    if (g_window.window == nullptr) return false;
    RECT client{};
    GetClientRect(g_window.window, &client);
    g_window.clientWidth = client.right;
    g_window.clientHeight = client.bottom;
    if (g_settings.fullscreen) SetFullscreen(true);
    if (g_settings.mouse) {
        const RAWINPUTDEVICE mouse{kUsagePageGeneric, kUsageMouse, 0, g_window.window};
        RegisterRawInputDevices(&mouse, 1, sizeof mouse);
    }
    if (g_settings.vsync) g_window.dwmFlush = FindDwmFlush();
    ShowWindow(g_window.window, SW_SHOWNORMAL);
    UpdateWindow(g_window.window);
    g_window.deviceContext = GetDC(g_window.window);
    if (g_window.deviceContext == nullptr) return false;
    // Exact 4x is a replication of pixels; any other size must not blend them either.
    SetStretchBltMode(g_window.deviceContext, COLORONCOLOR);
    win32_report::WindowOpened(g_window.window, title);
    return true;
}

bool PumpMessages() {
    win32_report::Tick();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return true;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return g_window.quitPosted;
}

void Present(const Framebuffer& frame) {
    // The frame's keyboard sample is over: record it and start the next.
    uint32_t keys = 0;
    bool unfocused = false;
    win32_keys::EndFrameSample(keys, unfocused);
    RecorderAddFrame(g_recorder, keys, unfocused);
    if (g_presentObserver != nullptr) g_presentObserver(g_framesPresented);
    g_framesPresented += 1;

    if (g_window.deviceContext == nullptr) return;
    const int cw = g_window.clientWidth;
    const int ch = g_window.clientHeight;
    if (cw <= 0 || ch <= 0) return; // minimised
    const RECT r = PictureRect(cw, ch);
    HDC dc = g_window.deviceContext;
    // In step with the display: wait for the compositor's next frame first.
    if (g_window.dwmFlush != nullptr) g_window.dwmFlush();
    // The bars beside or above and below the picture, when the client area is not 4:3.
    if (r.left > 0) {
        PatBlt(dc, 0, 0, r.left, ch, BLACKNESS);
        PatBlt(dc, r.right, 0, cw - r.right, ch, BLACKNESS);
    }
    if (r.top > 0) {
        PatBlt(dc, 0, 0, cw, r.top, BLACKNESS);
        PatBlt(dc, 0, r.bottom, cw, ch - r.bottom, BLACKNESS);
    }
    StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, kScreenWidth,
                  kScreenHeight, frame.pixels, &g_window.header, DIB_RGB_COLORS, SRCCOPY);
}

// The window itself is left to the end of the process, which releases it.
void CloseMainWindow() {
    HoldMouse(false);
    if (g_window.deviceContext != nullptr) ReleaseDC(g_window.window, g_window.deviceContext);
    g_window.deviceContext = nullptr;
}

} // namespace platform
