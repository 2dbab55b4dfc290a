// SPDX-License-Identifier: MIT
// taruk-edit: the level editor. Opens its window (SDL2 and Dear ImGui on SDL_Renderer),
// starts the live 3D view and waits for events: nothing is drawn while nothing changes.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/child_process.h"
#include "common/file_io.h"
#include "common/preview_session.h"
#include "common/printable.h"
#include "common/stale_blocks.h"
#include "edit_app.h"
#include "edit_settings.h"
#include "imgui.h"
#include "imgui_impl_sdl.h"
#include "imgui_impl_sdlrenderer.h"
#include "model/batch_script.h"
#include "model/edit_paths.h"
#include "platform/edit_platform.h"
#include "shell/version.h"

namespace {

constexpr int kWindowWidth = 1600;
constexpr int kWindowHeight = 900;

const char kUsage[] =
    "usage: taruk-edit [LEVEL]\n"
    "       taruk-edit --batch SCRIPT [LEVEL]\n"
    "The level editor, with a live 3D view rendered by the taruk beside it.\n"
    "LEVEL is a level file (.dat) or its source (.txt), or a bare name looked up in\n"
    "assets/; the source is what is edited when it exists. Without LEVEL the editor\n"
    "starts on a new level. --batch runs the editor's commands in SCRIPT (- for the\n"
    "standard input) without a window; see taruk-edit(1).\n"
    "A level's portals, sounds and texture pack are looked up in the folder that\n"
    "holds it, so it may be given by its full path from anywhere.\n";

// The commands of a script, from a file or the standard input.
bool ReadScript(const std::string& path, std::string& text, std::string& error) {
    if (path != "-")
        return ReadWholeText(path, kMaxTextFileBytes, "bytes a script may have", text, error);
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        text.append(buffer, n);
        if (text.size() > kMaxTextFileBytes) {
            error =
                "more than the " + std::to_string(kMaxTextFileBytes) + " bytes a script may have";
            return false;
        }
    }
    if (std::ferror(stdin)) {
        error = "cannot be read";
        return false;
    }
    return true;
}

int RunBatch(const std::string& script, const std::string& level) {
    IgnoreFileSizeSignal();
    std::string text, error;
    const std::string name = script == "-" ? "stdin" : script;
    if (!ReadScript(script, text, error)) {
        std::fprintf(stderr, "taruk-edit: %s: %s\n", Printable(name).c_str(), error.c_str());
        return 1;
    }
    std::string out, err;
    const int code = RunBatchScript(name, text, level, "assets", out, err);
    std::fputs(out.c_str(), stdout);
    if (!err.empty()) std::fprintf(stderr, "%s", err.c_str());
    return FinishToolOutput("taruk-edit", code);
}

// The taruk beside this program, as the tools find it (or in ../games/ when installed
// by a distribution).
std::string ProgramBeside() {
    return ProgramBesideTool();
}

} // namespace

int main(int argc, char** argv) {
    UseStartingConsole(); // for a batch run's messages, the usage and the version
    std::string level, script;
    bool batch = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--batch" && !batch) {
            if (i + 1 >= argc) {
                std::fputs("taruk-edit: --batch needs a SCRIPT (- for the standard input)\n",
                           stderr);
                std::fputs(kUsage, stderr);
                return 2;
            }
            batch = true;
            script = argv[++i];
            continue;
        }
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            PrintVersion("taruk-edit");
            return 0;
        }
        if (a.rfind("--", 0) == 0 || !level.empty()) {
            if (a.rfind("--", 0) == 0) {
                std::fprintf(stderr, "taruk-edit: unknown option '%s'\n", Printable(a).c_str());
            } else {
                std::fprintf(stderr, "taruk-edit: one level at a time ('%s' and '%s')\n",
                             Printable(level).c_str(), Printable(a).c_str());
            }
            std::fputs(kUsage, stderr);
            return 2;
        }
        level = a;
    }

    if (batch) return RunBatch(script, level);

    // Blocks of editors or previews killed before their program attached.
    RemoveStaleBlocks(kPreviewBlockPrefix);
    TieChildrenToEditor();

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "taruk-edit: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    // On a screen smaller than the usual window the window shrinks to fit, so that none of
    // it opens off the screen.
    int width = kWindowWidth, height = kWindowHeight;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        width = std::min(width, usable.w);
        height = std::min(height, usable.h);
    }
    SDL_Window* window =
        SDL_CreateWindow("taruk-edit", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        std::fprintf(stderr, "taruk-edit: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        std::fprintf(stderr, "taruk-edit: cannot draw in the window: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr; // edit.ini is read once the app is there
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    ImGui_ImplSDLRenderer_Init(renderer);
    // The fonts cover Cyrillic, so captions show as typed.
    ImGuiIO& io = ImGui::GetIO();
    static const ImWchar kRanges[] = {0x0020, 0x00FF, 0x0400, 0x045F, 0x2116, 0x2116, 0};
    for (const std::string& f : EditorFontFiles()) {
        if (access(f.c_str(), R_OK) == 0 &&
            io.Fonts->AddFontFromFileTTF(f.c_str(), 15.0f, nullptr, kRanges))
            break;
    }

    int code = 0;
    {
        EditApp app(window, renderer, ProgramBeside());
        // The panels' sizes are remembered per user; without a place for them, not at all.
        LoadEditorSettings();
        app.OpenArgument(level);
        for (;;) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, app.WaitMs())) {
                // A press ends the batch: this ImGui samples keys and buttons once a
                // frame, so a press and its release must not fall into the same frame.
                do {
                    ImGui_ImplSDL2_ProcessEvent(&event);
                    app.HandleEvent(event);
                    if (event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN) break;
                } while (SDL_PollEvent(&event));
            }
            if (!app.Frame()) break;
        }
        // The panels' sizes the layout settings write live in the app: save them while it
        // is still there, and leave nothing for the context's own save at shutdown.
        SaveEditorSettings(true);
    }

    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
}
