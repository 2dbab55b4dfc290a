// Where each panel of the editor sits in the window, and the tile kinds of the palette.
#pragma once

#include <cstdint>

#include "imgui.h"

struct PanelRect {
    ImVec2 pos, size;
};

struct EditLayout {
    PanelRect tools, map, live, records, status;
};

// Left: tools and palette; middle: the map; right: the 3D view over the record tabs.
EditLayout ComputeLayout(ImVec2 display, float menuHeight);

// Opens a fixed panel of the layout.
bool BeginPanel(const char* name, const PanelRect& rect, bool titleBar = true);

struct PaletteEntry {
    uint8_t code;
    const char* name;
    const char* key; // the key that selects it over the map
};
extern const PaletteEntry kPalette[16];

// 512 angle units a turn; angle 0 looks along +x, 128 along +y (down the map).
constexpr float kRadiansPerAngleUnit = 3.14159265f * 2.0f / 512.0f;
constexpr int32_t kHalfFieldOfView = 48; // angle units either side of the view direction
