// SPDX-License-Identifier: MIT
// taruk-imgui-check.exe: proves the Windows build's SDL2 and Dear ImGui work together. It
// opens an SDL window with an SDL_Renderer, draws a Dear ImGui window into it frame after
// frame for a while, and reads the first frame back to see that ImGui painted its window
// and nothing outside it. Prints what it used and found; exit 0 when the frame was right,
// 1 otherwise.
//   taruk-imgui-check [--seconds N]   (default 1; closing the window ends it sooner)

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imgui.h"
#include "imgui_impl_sdl.h"
#include "imgui_impl_sdlrenderer.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Where the ImGui window is held, and the colour cleared around it.
constexpr int kPanelX = 100;
constexpr int kPanelY = 80;
constexpr int kPanelW = 360;
constexpr int kPanelH = 240;
constexpr Uint8 kBack[3] = {40, 90, 150};

struct Count {
    long inside = 0;      // pixels inside the panel that are not the background
    long insideTotal = 0; // pixels inside the panel
    long outside = 0;     // pixels well outside the panel that are not the background
};

// Counts, in a frame read back as RGBA8888, what differs from the background colour. A
// margin of a few pixels around the panel's edge is left out: anti-aliased borders reach
// into it.
Count CountPainted(const std::vector<Uint32>& pixels) {
    constexpr int kMargin = 3;
    Count c;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Uint32 p = pixels[static_cast<size_t>(y) * kWidth + x];
            const bool back = (p >> 24) == kBack[0] && ((p >> 16) & 0xFF) == kBack[1] &&
                              ((p >> 8) & 0xFF) == kBack[2];
            const bool in =
                x >= kPanelX && x < kPanelX + kPanelW && y >= kPanelY && y < kPanelY + kPanelH;
            const bool near = x >= kPanelX - kMargin && x < kPanelX + kPanelW + kMargin &&
                              y >= kPanelY - kMargin && y < kPanelY + kPanelH + kMargin;
            if (in) {
                ++c.insideTotal;
                if (!back) ++c.inside;
            } else if (!near && !back) {
                ++c.outside;
            }
        }
    }
    return c;
}

void DrawPanel(const char* rendererName, int frame) {
    ImGui::SetNextWindowPos(ImVec2(kPanelX, kPanelY), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(kPanelW, kPanelH), ImGuiCond_Always);
    ImGui::Begin("taruk-imgui-check", nullptr, ImGuiWindowFlags_NoCollapse);
    SDL_version linked;
    SDL_GetVersion(&linked);
    ImGui::Text("SDL %d.%d.%d, Dear ImGui %s", linked.major, linked.minor, linked.patch,
                IMGUI_VERSION);
    ImGui::Text("renderer: %s", rendererName);
    ImGui::Text("frame %d", frame);
    ImGui::Button("A button");
    static char text[64] = "Some text, \xc3\xa4\xc3\xb6\xc3\xbc";
    ImGui::InputText("input", text, sizeof text);
    ImGui::End();
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 1.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: taruk-imgui-check [--seconds N]\n");
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("taruk-imgui-check", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "no window or renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    std::printf("video driver: %s\nrenderer: %s\n", SDL_GetCurrentVideoDriver(), info.name);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    ImGui_ImplSDLRenderer_Init(renderer);

    bool checked = false;
    bool good = false;
    const Uint32 start = SDL_GetTicks();
    bool quit = false;
    for (int frame = 0; !quit; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            ImGui_ImplSDL2_ProcessEvent(&event);
            if (event.type == SDL_QUIT) quit = true;
        }
        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        DrawPanel(info.name, frame);
        ImGui::Render();
        SDL_SetRenderDrawColor(renderer, kBack[0], kBack[1], kBack[2], 255);
        SDL_RenderClear(renderer);
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
        // The first frames lay the window out; the third one is drawn as it stays.
        if (frame == 2) {
            std::vector<Uint32> pixels(static_cast<size_t>(kWidth) * kHeight);
            if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA8888, pixels.data(),
                                     kWidth * 4) != 0) {
                std::fprintf(stderr, "SDL_RenderReadPixels: %s\n", SDL_GetError());
            } else {
                const Count c = CountPainted(pixels);
                std::printf("painted: %ld of %ld pixels inside the ImGui window, %ld outside\n",
                            c.inside, c.insideTotal, c.outside);
                good = c.inside * 10 >= c.insideTotal * 9 && c.outside == 0;
            }
            checked = true;
        }
        SDL_RenderPresent(renderer);
        if (checked && SDL_GetTicks() - start >= static_cast<Uint32>(seconds * 1000)) quit = true;
        SDL_Delay(16);
    }

    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    std::printf("%s\n", good ? "ok" : "FAILED: ImGui's window was not drawn as expected");
    return good ? 0 : 1;
}
