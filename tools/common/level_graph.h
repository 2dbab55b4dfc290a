// SPDX-License-Identifier: MIT
// The levels of a folder as one world: every level file a node, every portal an arrow to
// the level it leads to, each arrow judged as the game would meet it (a destination that
// is missing, rejected by the game's loader, or whose arrival tile the camera may not
// stand on is broken, with the reason). `taruk-level graph` prints it as Graphviz DOT;
// the editor draws the same model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/portal_destination.h"

struct LevelGraphNode {
    std::string name;      // the file name in the folder, or a missing destination's name
    bool present = true;   // false: a destination that no file in the folder answers
    std::string rejection; // why the game's loader refuses the level; empty when it loads
    uint16_t startX = 0;   // the start pose, when the level could be read
    uint16_t startY = 0;
    uint16_t startAngle = 0;
    bool reached = false; // an unbroken portal of another level leads here
};

struct LevelGraphEdge {
    int32_t from = -1;  // node index
    int32_t to = -1;    // node index; -1 when the record names no level (not a level name)
    int32_t portal = 0; // the portal record's number in `from`
    PortalRecord record{};
    DestinationFault fault = DestinationFault::None;
    std::string reason; // why the portal is broken; empty when it is not
};

struct LevelGraph {
    std::string directory;
    std::vector<LevelGraphNode> nodes; // the folder's levels by name, then missing ones
    std::vector<LevelGraphEdge> edges; // by level, then by portal record

    size_t BrokenPortals() const;
    size_t RejectedLevels() const;
    // The levels of the folder no unbroken portal of another level leads to.
    std::vector<int32_t> Unreached() const;
};

// A level held in memory (the editor's open document with its unsaved edits): judged in
// place of the folder's file of that name (ignoring letter case), and a node of the graph
// even while the folder has no such file yet.
struct HeldLevel {
    std::string name; // its file name in the folder
    LevelDocument doc;
};

// Reads every file of `directory` whose name ends in ".dat" (in any letter case) and the
// portals of each; destinations are looked up in `directory` ignoring letter case, as
// the game looks them up in assets/. False (with `error`) when the folder cannot be listed.
bool BuildLevelGraph(const std::string& directory, LevelGraph& graph, std::string& error,
                     const HeldLevel* held = nullptr);

// The graph as Graphviz DOT: broken portals and rejected or missing levels in red with
// their reasons, levels reached from no other level drawn with a double border.
std::string LevelGraphDot(const LevelGraph& graph);

// One line per broken portal and rejected level, and the list of unreached levels, as
// `taruk-level graph` reports them.
std::string LevelGraphReport(const LevelGraph& graph);
