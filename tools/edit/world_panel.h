// SPDX-License-Identifier: MIT
// What the World panel keeps between frames: the view it drew, what it was built from
// (folder, level, revision, folder stamp) and when, a double-click's jump waiting for its
// level to open, and the arrival tile shown on the map after one.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "model/world_view.h"

struct WorldPanelState {
    WorldView view;
    bool built = false;
    std::string folder;    // the folder the view shows
    std::string level;     // the open level's file when it was built; empty when untitled
    uint64_t revision = 0; // the document's revision it was built from
    FolderStamp stamp;     // the folder's level files as last looked at
    std::chrono::steady_clock::time_point polled, builtAt;

    WorldJump jump;        // a double-click whose level is being opened
    bool jumping = false;  // until it opened, or the open was turned down or failed
    std::string jumpLevel; // the level file the jump opens

    int32_t arrival = -1; // the tile the last jump arrived on (highlighted on the map)
    int32_t arrivalAngle = 0;
    std::string arrivalLevel;     // in this level
    uint64_t arrivalRevision = 0; // until the level changes
    int32_t centre = -1; // a tile the map is to scroll into its middle (the arrival, a start)
    bool fold = false;   // the panel folds to its title bar to show the map and 3D view
    bool shown = false;  // it was drawn in the last frame (opening it unfolds it)
};
