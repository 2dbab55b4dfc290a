// The program's window on user32 and gdi32: the window class, the message loop with
// its window procedure, and the presentation of the framebuffer with one
// StretchDIBits, exactly 4x nearest-neighbour at 1280x960. A larger or smaller client
// area (resized, maximised) gets the picture scaled to fit with its 4:3 aspect kept
// and black bars outside, as the Linux build shows it.
#include <windows.h>

#include "platform/platform.h"
#include "render/frame.h"

namespace {

constexpr int kWindowX = 100; // screen position of the window, as the program has always opened
constexpr int kWindowY = 50;

struct Window {
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    bool quitPosted = false; // WindowProc saw Esc or the window's end
    int clientWidth = 0;
    int clientHeight = 0;
    BITMAPINFO header{};
};

Window g_window;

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

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        g_window.quitPosted = true;
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            PostQuitMessage(0);
            g_window.quitPosted = true;
            return 0;
        }
        break;
    case WM_SIZE:
        g_window.clientWidth = LOWORD(lParam);
        g_window.clientHeight = HIWORD(lParam);
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The largest 4:3 rectangle centred in the client area.
RECT PictureRect(int width, int height) {
    int w = width;
    int h = height;
    if (static_cast<int64_t>(w) * kScreenHeight > static_cast<int64_t>(h) * kScreenWidth) {
        w = static_cast<int>(static_cast<int64_t>(h) * kScreenWidth / kScreenHeight);
    } else {
        h = static_cast<int>(static_cast<int64_t>(w) * kScreenHeight / kScreenWidth);
    }
    const int x = (width - w) / 2;
    const int y = (height - h) / 2;
    return RECT{x, y, x + w, y + h};
}

} // namespace

namespace platform {

bool OpenMainWindow(const char* className, const char* title, int32_t width, int32_t height) {
    if (g_window.window != nullptr) return true;
    HINSTANCE instance = GetModuleHandleA(nullptr);

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hIcon = LoadIconA(instance, reinterpret_cast<LPCSTR>(ULONG_PTR{1})); // icon 1
    windowClass.lpszClassName = className;
    RegisterClassExA(&windowClass);

    // The outer size that gives a client area of exactly width x height.
    RECT outer{0, 0, width, height};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    g_window.clientWidth = width;
    g_window.clientHeight = height;
    g_window.header = PresentHeader();
    g_window.window = CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW, kWindowX, kWindowY,
                                      outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                      nullptr, instance, nullptr);
    if (g_window.window == nullptr) return false;
    ShowWindow(g_window.window, SW_SHOWNORMAL);
    UpdateWindow(g_window.window);
    g_window.deviceContext = GetDC(g_window.window);
    if (g_window.deviceContext == nullptr) return false;
    // Exact 4x is a replication of pixels; any other size must not blend them either.
    SetStretchBltMode(g_window.deviceContext, COLORONCOLOR);
    return true;
}

bool PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return true;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return g_window.quitPosted;
}

bool IsWindowInFront() {
    return g_window.window != nullptr && GetForegroundWindow() == g_window.window;
}

void Present(const Framebuffer& frame) {
    if (g_window.deviceContext == nullptr) return;
    const int cw = g_window.clientWidth;
    const int ch = g_window.clientHeight;
    if (cw <= 0 || ch <= 0) return; // minimised
    const RECT r = PictureRect(cw, ch);
    HDC dc = g_window.deviceContext;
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
    if (g_window.deviceContext != nullptr) ReleaseDC(g_window.window, g_window.deviceContext);
    g_window.deviceContext = nullptr;
}

} // namespace platform
