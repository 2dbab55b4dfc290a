// SPDX-License-Identifier: MIT
// Which renderers the editor trusts to keep the window's back buffer between frames: a
// wrong yes shows stale parts of old frames, so only Mesa's software rasterisers say yes.
#include <gtest/gtest.h>

#include "edit/model/present_mode.h"

TEST(PresentMode, OnlyMesasSoftwareOpenGlKeepsTheBackBuffer) {
    struct Case {
        const char* renderer;
        const char* glRenderer;
        bool keeps;
    };
    const Case cases[] = {
        {"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"opengles2", "llvmpipe (LLVM 15.0.6, 128 bits)", true},
        {"opengl", "softpipe", true},
        {"opengl", "Software Rasterizer", true},
        {"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"opengl", "NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"opengl", "", false},           // the driver did not say
        {"direct3d", "llvmpipe", false}, // not OpenGL: its string means nothing here
        {"direct3d11", "", false},
        {"software", "", false},
        {"metal", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.keeps, KeepsBackBuffer(c.renderer, c.glRenderer))
            << c.renderer << " / " << c.glRenderer;
    }
}
