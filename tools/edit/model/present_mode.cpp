// SPDX-License-Identifier: MIT
// Which renderers keep the window's back buffer between frames.
#include "present_mode.h"

bool KeepsBackBuffer(const std::string& renderer, const std::string& glRenderer) {
    if (renderer != "opengl" && renderer != "opengles2") return false;
    // llvmpipe and softpipe (Gallium) and the classic swrast draw into a buffer of the
    // process's own and put it on the window when shown: it stays as drawn.
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
        if (glRenderer.find(software) != std::string::npos) return true;
    }
    return false;
}
