// SPDX-License-Identifier: MIT
// The rectangle-select tool on the map: the selected rectangle, a drag that marks it or
// moves what it holds, the floating stamp a paste puts under the mouse, and the keys of
// the clipboard (Ctrl+C/X/V, X/Y/R, Delete, Escape). State here; code in select_tool.cpp.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "imgui.h"
#include "model/stamp.h"
#include "model/stamp_clipboard.h"

class EditApp;

struct SelectState {
    bool active = false;                    // a rectangle is selected
    int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0; // its inclusive corners, c0 <= c1, r0 <= r1
    enum class Drag : uint8_t { None, Marking, Moving };
    Drag drag = Drag::None;
    int32_t anchorColumn = 0, anchorRow = 0; // the tile the drag began on
    int32_t moveColumns = 0, moveRows = 0;   // how far a move has carried the selection
    Stamp lifted;                            // what a move carries, for its picture
    bool floating = false;                   // a pasted stamp follows the mouse
    Stamp stamp;                             // the floating stamp
    StampClipboard clipboard;
};

// Where the map is drawn: the top-left corner of tile (0, 0) and a tile's size, in pixels.
struct MapGeometry {
    ImVec2 origin;
    float tile = 0;
    ImVec2 TileMin(int32_t column, int32_t row) const {
        return {origin.x + static_cast<float>(column) * tile,
                origin.y + static_cast<float>(row) * tile};
    }
};

// Once a map frame, after the map is drawn: the selection and the floating stamp, and
// the left button while the select tool is on (the mouse over tile (column, row), which
// may lie outside the map; `pressed` the click on the map's canvas).
void SelectToolMap(EditApp& app, ImDrawList* draw, const MapGeometry& map, int32_t column,
                   int32_t row, bool pressed);
// A key for the tool or the clipboard; true when it was taken.
bool SelectToolKey(EditApp& app, SDL_Scancode key, bool ctrl);
// The tool's lines in the tools panel: the selection's size and the keys.
void DrawSelectToolOptions(const EditApp& app);
