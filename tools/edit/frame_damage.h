// SPDX-License-Identifier: MIT
// Which part of the window a built frame changes: the frame's draw lists compared with
// the last frame's, so that only that part is drawn again (software OpenGL pays for every
// pixel it fills, and a hover changes a few hundred of them).
#pragma once

#include <string>
#include <vector>

#include "imgui.h"

// A rectangle of the window, x0 <= x1 and y0 <= y1; empty when x0 >= x1 or y0 >= y1.
struct DamageRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

class FrameDamage {
public:
    // What changed from the last frame given to Compare. `changed` is a texture whose
    // pixels changed although the draw data did not (the 3D view), or nullptr. A frame
    // after Invalidate is changed everywhere.
    DamageRect Compare(const ImDrawData& data, ImTextureID changed);
    void Invalidate() { valid_ = false; }
    // Narrows every command's clip rectangle to `damage`, whole pixels outward.
    static void ClipTo(ImDrawData& data, const DamageRect& damage);

private:
    struct List {
        std::string owner;
        std::vector<ImDrawVert> vertices;
        std::vector<ImDrawIdx> indices;
        std::vector<ImDrawCmd> commands;
    };
    std::vector<List> lists_;
    bool valid_ = false;
};
