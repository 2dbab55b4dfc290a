// SPDX-License-Identifier: MIT
// The program's window, keyboard, presentation and clock on SDL2. The 320x240
// framebuffer is streamed into a texture and drawn with nearest-neighbour scaling
// into a 320x240 logical area, so a window of any size keeps the 4:3 picture with
// black bars (by whole multiples with --integer-scale). A frame equal to the last one
// shown is not sent again unless the window needs repainting; an idle viewer then
// costs almost nothing. The keys of each action come from the key bindings; mouse
// turning, where asked for, holds the turning keys for a frame; each frame's keys
// can be recorded as a key script.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/platform.h"
#include "platform/posix/posix_clock.h"
#include "platform/sdl/sdl_quiet.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_window.h"
#include "platform/shared/key_recorder.h"
#include "platform/shared/key_slots.h"
#include "platform/shared/key_taps.h"
#include "platform/shared/notices.h"
#include "render/frame.h"

namespace {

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
    SDL_Scancode scancodes[kKeyCount][kMaxKeysPerAction] = {};
    int32_t scancodeCount[kKeyCount] = {};
    Framebuffer last; // the picture on screen, to skip sending an unchanged frame
};

// What the keyboard sample of the current frame found, for the recording, and the
// mouse turning worked out once for the frame.
struct FrameSample {
    uint32_t keys = 0;
    bool unfocused = false;
    bool turnTaken = false;
    int32_t turn = 0; // -1 left, 0, 1 right
};

struct Mouse {
    bool grabbed = false;
    int32_t motionX = 0; // relative motion since the last frame's sample
    sdl_window::MouseTurn turning;
};

Video g_video;
sdl_window::Settings g_settings;
KeyBindings g_bindings = DefaultKeyBindings();
FrameSample g_sample;
Mouse g_mouse;
KeyRecorder g_recorder;
taruk_platform::KeyTaps g_taps; // presses since the last sample, so a quick tap is seen
sdl_window::PresentObserver g_presentObserver = nullptr;
uint32_t g_framesPresented = 0;
Notices g_notices;             // with --notify
const char* g_title = nullptr; // the window's own title, under a message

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

void AddScancode(platform::Key key, SDL_Scancode sc) {
    const auto k = static_cast<size_t>(key);
    int32_t& n = g_video.scancodeCount[k];
    if (n < kMaxKeysPerAction) g_video.scancodes[k][n++] = sc;
}

void ResolveScancodes() {
    for (int32_t& n : g_video.scancodeCount) n = 0;
    taruk_platform::ForEachBoundKey(g_bindings, [](platform::Key slot, const BoundKey& b) {
        const auto fixed = static_cast<SDL_Scancode>(b.scancode);
        const SDL_Scancode sc =
            b.letter != 0 ? LayoutScancode(static_cast<SDL_Keycode>(b.letter), fixed) : fixed;
        AddScancode(slot, sc);
    });
}

// A key-down event (not a repeat) of a scancode some key is bound to.
void NoteKeyDown(SDL_Scancode sc) {
    for (size_t k = 0; k < kKeyCount; ++k) {
        for (int32_t i = 0; i < g_video.scancodeCount[k]; ++i) {
            if (g_video.scancodes[k][i] == sc) {
                taruk_platform::NoteKeyPress(g_taps, static_cast<platform::Key>(k));
            }
        }
    }
}

bool IsQuitKey(SDL_Scancode sc) {
    const auto esc = static_cast<size_t>(platform::Key::Esc);
    for (int32_t i = 0; i < g_video.scancodeCount[esc]; ++i) {
        if (g_video.scancodes[esc][i] == sc) return true;
    }
    return false;
}

void ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(g_video.window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(g_video.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    g_video.repaint = true;
}

void GrabMouse(bool grab) {
    if (!g_settings.mouse || grab == g_mouse.grabbed) return;
    SDL_SetRelativeMouseMode(grab ? SDL_TRUE : SDL_FALSE);
    g_mouse.grabbed = grab;
    g_mouse.motionX = 0;
    g_mouse.turning = sdl_window::MouseTurn{};
}

// Once per frame, at its keyboard sample: the mouse motion since the last one.
int32_t FrameMouseTurn() {
    if (!g_sample.turnTaken) {
        g_sample.turn = g_mouse.grabbed
                            ? sdl_window::TakeMouseTurn(g_mouse.turning, g_mouse.motionX,
                                                        g_settings.mouseSensitivity)
                            : 0;
        g_mouse.motionX = 0;
        g_sample.turnTaken = true;
    }
    return g_sample.turn;
}

// The window's size: the scale asked for, or the default when it fits the desktop.
int32_t InitialScale(int32_t defaultScale) {
    SDL_Rect usable;
    if (g_settings.scale > 0 || SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return g_settings.scale > 0 ? g_settings.scale : defaultScale;
    }
    return std::min(defaultScale, sdl_window::ChooseWindowScale(0, usable.w, usable.h, 0, 0));
}

// Once the window exists its frame is known: shrink it further when window and frame
// together do not fit the usable desktop.
void FitWindowFrame(int32_t scale) {
    SDL_Rect usable;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (g_settings.scale > 0 || SDL_GetDisplayUsableBounds(0, &usable) != 0 ||
        SDL_GetWindowBordersSize(g_video.window, &top, &left, &bottom, &right) != 0) {
        return;
    }
    const int32_t fitting =
        sdl_window::ChooseWindowScale(0, usable.w, usable.h, left + right, top + bottom);
    if (fitting >= scale) return;
    SDL_SetWindowSize(g_video.window, kScreenWidth * fitting, kScreenHeight * fitting);
    SDL_SetWindowPosition(g_video.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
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

bool OpenMainWindow(const char* className, const char* title, int32_t width, int32_t) {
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
    const int32_t scale = InitialScale(std::max(1, width / kScreenWidth));
    const Uint32 fullscreen = g_settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    g_video.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      kScreenWidth * scale, kScreenHeight * scale,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | fullscreen);
    if (g_video.window != nullptr) FitWindowFrame(scale);
    // Without --vsync the frame loop paces itself and must not block in the present.
    const Uint32 vsync = g_settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (g_video.window != nullptr) g_video.renderer = SDL_CreateRenderer(g_video.window, -1, vsync);
    if (g_video.renderer != nullptr && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr &&
        IsSoftwareOpenGl(g_video.renderer)) {
        // OpenGL drawn by the CPU (a virtual or remote display) costs several times what
        // SDL's own software renderer does writing straight into the window.
        SDL_DestroyRenderer(g_video.renderer);
        g_video.renderer = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (g_video.window != nullptr && g_video.renderer == nullptr) {
        g_video.renderer = SDL_CreateRenderer(g_video.window, -1, SDL_RENDERER_SOFTWARE | vsync);
    }
    if (g_video.renderer != nullptr) {
        g_video.texture =
            SDL_CreateTexture(g_video.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              kScreenWidth, kScreenHeight);
    }
    if (g_video.texture == nullptr ||
        SDL_RenderSetLogicalSize(g_video.renderer, kScreenWidth, kScreenHeight) != 0) {
        DestroyVideo();
        SDL_Quit();
        return false;
    }
    SDL_SetTextureScaleMode(g_video.texture, SDL_ScaleModeNearest);
    if (g_settings.integerScale) SDL_RenderSetIntegerScale(g_video.renderer, SDL_TRUE);
    SDL_SetRenderDrawColor(g_video.renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    // The game reads keys, not text: no input-method window for the letter keys.
    SDL_StopTextInput();
    ResolveScancodes();
    sdl_sound::Open();
    g_title = title;
    if (g_settings.notify) {
        const std::string startup = OpenNoticeWindow(g_notices);
        if (!startup.empty()) {
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "TARUK", startup.c_str(),
                                     g_video.window);
            g_video.repaint = true;
        }
    }
    return true;
}

bool PumpMessages() {
    if (g_settings.notify && ExpireNotice(g_notices, TickCount())) {
        SDL_SetWindowTitle(g_video.window, NoticeTitle(g_notices, g_title).c_str());
    }
    bool quit = false;
    SDL_Event ev;
    while (SDL_PollEvent(&ev) != 0) {
        switch (ev.type) {
        case SDL_QUIT: quit = true; break;
        case SDL_KEYDOWN:
            if (IsQuitKey(ev.key.keysym.scancode)) quit = true;
            if (ev.key.repeat == 0) NoteKeyDown(ev.key.keysym.scancode);
            if (ev.key.repeat == 0 &&
                (ev.key.keysym.sym == SDLK_F11 ||
                 (ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT) != 0))) {
                ToggleFullscreen();
            }
            break;
        case SDL_MOUSEMOTION:
            if (g_mouse.grabbed) g_mouse.motionX += ev.motion.xrel;
            break;
        case SDL_KEYMAPCHANGED: ResolveScancodes(); break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: g_video.repaint = true; break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_CLOSE: quit = true; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: GrabMouse(true); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: GrabMouse(false); break;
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
    const bool front = g_video.window != nullptr &&
                       (SDL_GetWindowFlags(g_video.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    if (!front) g_sample.unfocused = true;
    return front;
}

void Present(const Framebuffer& frame) {
    // The frame's keyboard sample is over: record it and start the next.
    RecorderAddFrame(g_recorder, g_sample.keys, g_sample.unfocused);
    g_sample = FrameSample{};
    taruk_platform::EndKeySample(g_taps);
    if (g_presentObserver != nullptr) g_presentObserver(g_framesPresented);
    g_framesPresented += 1;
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
    GrabMouse(false);
    DestroyVideo();
    SDL_Quit();
}

void Report(const char* line) {
    std::fprintf(stderr, "taruk: %s\n", line);
    if (g_settings.notify && AddNotice(g_notices, line, TickCount()) && g_video.window != nullptr) {
        SDL_SetWindowTitle(g_video.window, NoticeTitle(g_notices, g_title).c_str());
    }
}

bool IsKeyDown(Key key) {
    if (!IsWindowInFront() || key >= Key::Count) return false;
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    const auto k = static_cast<size_t>(key);
    bool down = false;
    for (int32_t i = 0; i < g_video.scancodeCount[k]; ++i) {
        if (state[g_video.scancodes[k][i]] != 0) down = true;
    }
    // A tap that went down and up since the last sample counts as down in this one.
    down = taruk_platform::SampledDown(g_taps, key, down);
    // The mouse turns by holding a turning key for the frame, so its turns are
    // exactly those of the keys and a recording replays them.
    if (key == Key::Left && FrameMouseTurn() < 0) down = true;
    if (key == Key::Right && FrameMouseTurn() > 0) down = true;
    if (down) g_sample.keys |= 1u << k;
    return down;
}

} // namespace platform

namespace sdl_window {

void Configure(const Settings& settings) {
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

} // namespace sdl_window
