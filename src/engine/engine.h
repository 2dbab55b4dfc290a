// SPDX-License-Identifier: MIT
// The Engine aggregate: every record of the running system, the framebuffer and the
// loader's staging tables. The program has one instance with static storage; tests
// make their own, so several engines can live side by side.
#pragma once

#include "overlay/overlay_scratch.h"
#include "preview/preview_state.h"
#include "render/angle_tables.h"
#include "render/frame.h"
#include "render/render_scratch.h"
#include "scene/scene_state.h"
#include "shell/shell_state.h"
#include "world/loader_staging.h"
#include "world/texture_bank.h"
#include "world/world_state.h"

struct Engine {
    ShellState shell;
    char commandArgument[kCommandArgumentBytes] = {};
    InputState input;
    WorldState world;
    SceneState scene;
    AngleTables tables;
    TextureBank textures;
    Framebuffer frame;
    ColumnDepth columnDepth;
    GlassSpan glassSpan;
    RenderScratch render;
    OverlayScratch overlay;
    LoaderStaging staging;
    PreviewLinkState preview;
};
