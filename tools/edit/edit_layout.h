// SPDX-License-Identifier: MIT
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

// The sizes the user gave the panels by dragging the splitters; 0 for the default.
struct PanelSizes {
    float rightWidth = 0; // the column of the 3D view and the records
    float liveHeight = 0; // the 3D view over the records
};

// Left: tools and palette; middle: the map; right: the 3D view over the record tabs.
// The sizes are kept within what leaves the map 16 pixels a tile, the 3D view its picture
// at its frame size and the records their rows, as far as the window allows.
EditLayout ComputeLayout(ImVec2 display, float menuHeight, const PanelSizes& sizes = {});

// The splitters on the edges between the map and the right column and between the 3D view
// and the records; true while one is dragged (its size is in `sizes` as it goes).
bool DrawSplitters(const EditLayout& layout, PanelSizes& sizes);

// Keeps `sizes` in the ImGui ini file as a [TarukEdit][Layout] entry.
void RegisterLayoutSettings(PanelSizes* sizes);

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
