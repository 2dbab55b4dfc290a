// The program's window, keyboard, presentation and clock on SDL2. The 320x240
// framebuffer is streamed into a texture and drawn with nearest-neighbour scaling
// into a 1280x960 logical area, so a larger window keeps the 4:3 picture with black
// bars. A frame equal to the last one shown is not sent again unless the window
// needs repainting; an idle viewer then costs almost nothing.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/platform.h"
#include "platform/posix/posix_clock.h"
#include "platform/sdl/sdl_quiet.h"
#include "platform/sdl/sdl_sound.h"
#include "render/frame.h"

namespace {

constexpr int kWindowX = 100; // screen position of the window, as the program has always opened
constexpr int kWindowY = 50;
constexpr int kFramePitch = kScreenWidth * static_cast<int>(sizeof(uint32_t));
constexpr size_t kKeyCount = static_cast<size_t>(platform::Key::Count);

// Drivers SDL falls back to when it finds no display; they show nothing.
constexpr const char* kInvisibleDrivers[] = {"offscreen", "dummy", "evdev"};

struct Video {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool shown = false;   // something has been presented since the window opened
    bool repaint = false; // the window lost its picture (exposed, resized, restored)
    SDL_Scancode scancodes[kKeyCount] = {};
    Framebuffer last; // the picture on screen, to skip sending an unchanged frame
};

Video g_video;

// True when `name` is one of the comma-separated names in `list` (any case).
bool ListNames(const char* list, const char* name) {
    const size_t n = std::strlen(name);
    const char* p = list;
    while (*p != 0) {
        const char* end = std::strchr(p, ',');
        const size_t len = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        if (len == n && SDL_strncasecmp(p, name, n) == 0) return true;
        if (end == nullptr) break;
        p = end + 1;
    }
    return false;
}

// A driver that shows nothing is acceptable only when the user asked for it.
bool IsVisibleDriver(const char* driver) {
    if (driver == nullptr) return false;
    bool invisible = false;
    for (const char* name : kInvisibleDrivers) {
        if (SDL_strcasecmp(driver, name) == 0) invisible = true;
    }
    if (!invisible) return true;
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return wanted != nullptr && ListNames(wanted, driver);
}

// Letter keys follow the keyboard layout, as the key codes of the game mean the key
// that types the letter; the others are fixed positions.
SDL_Scancode LayoutScancode(SDL_Keycode key, SDL_Scancode fallback) {
    const SDL_Scancode sc = SDL_GetScancodeFromKey(key);
    return sc != SDL_SCANCODE_UNKNOWN ? sc : fallback;
}

void ResolveScancodes() {
    using platform::Key;
    SDL_Scancode* sc = g_video.scancodes;
    sc[static_cast<size_t>(Key::W)] = LayoutScancode(SDLK_w, SDL_SCANCODE_W);
    sc[static_cast<size_t>(Key::Up)] = SDL_SCANCODE_UP;
    sc[static_cast<size_t>(Key::S)] = LayoutScancode(SDLK_s, SDL_SCANCODE_S);
    sc[static_cast<size_t>(Key::Down)] = SDL_SCANCODE_DOWN;
    sc[static_cast<size_t>(Key::A)] = LayoutScancode(SDLK_a, SDL_SCANCODE_A);
    sc[static_cast<size_t>(Key::D)] = LayoutScancode(SDLK_d, SDL_SCANCODE_D);
    sc[static_cast<size_t>(Key::Left)] = SDL_SCANCODE_LEFT;
    sc[static_cast<size_t>(Key::Right)] = SDL_SCANCODE_RIGHT;
    sc[static_cast<size_t>(Key::E)] = LayoutScancode(SDLK_e, SDL_SCANCODE_E);
    sc[static_cast<size_t>(Key::Space)] = SDL_SCANCODE_SPACE;
    sc[static_cast<size_t>(Key::Shift)] = SDL_SCANCODE_LSHIFT; // the right one is read too
    sc[static_cast<size_t>(Key::M)] = LayoutScancode(SDLK_m, SDL_SCANCODE_M);
    sc[static_cast<size_t>(Key::F12)] = SDL_SCANCODE_F12;
    sc[static_cast<size_t>(Key::C)] = LayoutScancode(SDLK_c, SDL_SCANCODE_C);
    sc[static_cast<size_t>(Key::Tab)] = SDL_SCANCODE_TAB;
    sc[static_cast<size_t>(Key::Esc)] = SDL_SCANCODE_ESCAPE;
}

// True when the renderer is OpenGL rasterised in software (Mesa's llvmpipe and
// friends), which a machine without a graphics processor gets.
bool IsSoftwareOpenGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01; // GL_RENDERER
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return false;
    const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
    if (name == nullptr) return false;
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
        if (SDL_strstr(name, software) != nullptr) return true;
    }
    return false;
}

void DestroyVideo() {
    if (g_video.texture != nullptr) SDL_DestroyTexture(g_video.texture);
    if (g_video.renderer != nullptr) SDL_DestroyRenderer(g_video.renderer);
    if (g_video.window != nullptr) SDL_DestroyWindow(g_video.window);
    g_video.texture = nullptr;
    g_video.renderer = nullptr;
    g_video.window = nullptr;
    g_video.shown = false;
    g_video.repaint = false;
}

} // namespace

namespace platform {

uint32_t TickCount() {
    return taruk_posix::MonotonicMs();
}
void SleepMs(uint32_t ms) {
    taruk_posix::SleepMs(ms);
}
// The Linux scheduler already sleeps with about a millisecond of slack.
void TimerPeriodBegin() {}
void TimerPeriodEnd() {}

bool OpenMainWindow(const char* className, const char* title, int32_t width, int32_t height) {
    if (g_video.window != nullptr) return true;
    // On X11 the class name becomes the window's WM_CLASS, unless the user set one.
    setenv("SDL_VIDEO_X11_WMCLASS", className, 0);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    {
        QuietStderr quiet;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    }
    if (!IsVisibleDriver(SDL_GetCurrentVideoDriver())) {
        SDL_Quit();
        return false;
    }
    g_video.window = SDL_CreateWindow(title, kWindowX, kWindowY, width, height,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    // No vsync: the frame loop paces itself and must not block in the present.
    if (g_video.window != nullptr) g_video.renderer = SDL_CreateRenderer(g_video.window, -1, 0);
    if (g_video.renderer != nullptr && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr &&
        IsSoftwareOpenGl(g_video.renderer)) {
        // OpenGL drawn by the CPU (a virtual or remote display) costs several times what
        // SDL's own software renderer does writing straight into the window.
        SDL_DestroyRenderer(g_video.renderer);
        g_video.renderer = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (g_video.window != nullptr && g_video.renderer == nullptr) {
        g_video.renderer = SDL_CreateRenderer(g_video.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (g_video.renderer != nullptr) {
        g_video.texture =
            SDL_CreateTexture(g_video.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              kScreenWidth, kScreenHeight);
    }
    if (g_video.texture == nullptr ||
        SDL_RenderSetLogicalSize(g_video.renderer, width, height) != 0) {
        DestroyVideo();
        SDL_Quit();
        return false;
    }
    SDL_SetTextureScaleMode(g_video.texture, SDL_ScaleModeNearest);
    SDL_SetRenderDrawColor(g_video.renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    // The game reads keys, not text: no input-method window for the letter keys.
    SDL_StopTextInput();
    ResolveScancodes();
    sdl_sound::Open();
    return true;
}

bool PumpMessages() {
    bool quit = false;
    SDL_Event ev;
    while (SDL_PollEvent(&ev) != 0) {
        switch (ev.type) {
        case SDL_QUIT: quit = true; break;
        case SDL_KEYDOWN:
            if (ev.key.keysym.sym == SDLK_ESCAPE) quit = true;
            break;
        case SDL_KEYMAPCHANGED: ResolveScancodes(); break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: g_video.repaint = true; break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_CLOSE: quit = true; break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED: g_video.repaint = true; break;
            default: break;
            }
            break;
        default: break;
        }
    }
    return quit;
}

bool IsWindowInFront() {
    return g_video.window != nullptr &&
           (SDL_GetWindowFlags(g_video.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void Present(const Framebuffer& frame) {
    if (g_video.renderer == nullptr) return;
    if (g_video.shown && !g_video.repaint &&
        std::memcmp(g_video.last.pixels, frame.pixels, sizeof frame.pixels) == 0) {
        return;
    }
    SDL_UpdateTexture(g_video.texture, nullptr, frame.pixels, kFramePitch);
    SDL_RenderClear(g_video.renderer); // the bars outside the 4:3 picture
    SDL_RenderCopy(g_video.renderer, g_video.texture, nullptr, nullptr);
    SDL_RenderPresent(g_video.renderer);
    std::memcpy(g_video.last.pixels, frame.pixels, sizeof frame.pixels);
    g_video.shown = true;
    g_video.repaint = false;
}

void CloseMainWindow() {
    if (g_video.window == nullptr) return;
    sdl_sound::Close();
    DestroyVideo();
    SDL_Quit();
}

bool IsKeyDown(Key key) {
    if (!IsWindowInFront() || key >= Key::Count) return false;
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    if (key == Key::Shift)
        return state[SDL_SCANCODE_LSHIFT] != 0 || state[SDL_SCANCODE_RSHIFT] != 0;
    return state[g_video.scancodes[static_cast<size_t>(key)]] != 0;
}

} // namespace platform
