// SPDX-License-Identifier: MIT
// Whether the window's back buffer still holds the last picture after it was shown, so
// that a frame needs to copy only the part that changed onto it. Mesa's software
// rasterisers keep their back buffer (showing it copies it to the window); every other
// driver may swap or discard it, and gets the whole picture each time.
#pragma once

#include <string>

// `renderer` is SDL's renderer name ("opengl", "direct3d", ...), `glRenderer` OpenGL's
// GL_RENDERER string when the renderer is OpenGL (else empty).
bool KeepsBackBuffer(const std::string& renderer, const std::string& glRenderer);
