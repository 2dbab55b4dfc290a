// SPDX-License-Identifier: MIT
// The start order of the program (Main), the preparation before the first frame
// (CreateMainWindow) and the shutdown sequence.
#include <cstdio>

#include "engine/engine.h"
#include "game/running_level.h"
#include "platform/platform.h"
#include "preview/preview.h"
#include "render/angle_tables.h"
#include "scene/scene_player.h"
#include "shell/shell.h"
#include "world/texture_pack.h"
#include "world/textures.h"

namespace {

constexpr const char* kWindowClassName = "TarukEngine3DWndClass";
constexpr const char* kWindowTitle = "TARUK ENGINE 3D - Retro Raycaster [Pure x86 Assembly]";
constexpr int32_t kWindowScale = 4; // every framebuffer pixel becomes a 4x4 block
constexpr int32_t kWindowWidth = kScreenWidth * kWindowScale;   // 1280
constexpr int32_t kWindowHeight = kScreenHeight * kWindowScale; // 960

constexpr int32_t kExitNormal = 0;
constexpr int32_t kExitNoWindow = 1;

} // namespace

int32_t Main(Engine& e) {
    const int32_t previewExit = RunPreview(e);
    if (previewExit >= 0) return previewExit;

    if (!CreateMainWindow(e)) {
        // Without a window the viewer would run blind; say why and stop instead.
        std::fputs("taruk: cannot open the game window: no usable display "
                   "(is DISPLAY or WAYLAND_DISPLAY set?)\n",
                   stderr);
        return kExitNoWindow;
    }
    RunFrameLoop(e);
    Shutdown(e);
    return kExitNormal;
}

bool CreateMainWindow(Engine& e) {
    platform::TimerPeriodBegin();
    BuildAngleTables(e.tables);
    GenerateTextures(e.textures);
    LoadTexturePack(e);
    LoadStartupLevel(e);

    if (!platform::OpenMainWindow(kWindowClassName, kWindowTitle, kWindowWidth, kWindowHeight)) {
        platform::TimerPeriodEnd();
        return false;
    }

    const uint32_t now = platform::TickCount();
    e.shell.lastFrameTick = now;
    e.shell.fpsWindowStart = now;
    return true;
}

void Shutdown(Engine& e) {
    StopScene(e);
    platform::CloseMainWindow();
    platform::TimerPeriodEnd();
}
