// SPDX-License-Identifier: MIT
// The World panel's model: the graph of the levels in the open level's folder (the open
// level as edited now, the others as on disk) laid out in columns, the stamp of the
// folder that tells when to build it again, and where a double-click on a level or a
// portal leads. No window: the panel and the tests drive the same calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/level_graph.h"

// A node's cell in the layout: columns left to right by portal steps from the first
// levels, rows top to bottom within a column.
struct WorldPlace {
    int32_t column = 0;
    int32_t row = 0;
    bool operator==(const WorldPlace&) const = default;
};

struct WorldView {
    std::string directory;
    LevelGraph graph;
    int32_t openNode = -1;          // the open level's node; -1 for an untitled level
    std::vector<WorldPlace> places; // one a node of the graph
    int32_t columns = 0, rows = 0;
    std::string error; // why the folder cannot be listed (then the graph is empty)
};

// The folder a level file lies in ("." for a bare name).
std::string WorldFolderOf(const std::string& levelPath);

// The view of `directory`; `held` is the open level with its unsaved edits (nullptr for an
// untitled one, which joins the world when it is saved).
WorldView BuildWorldView(const std::string& directory, const HeldLevel* held);

// A layered layout: the level the game starts in (map.dat) first, then the levels no other
// level leads to, then any level still unplaced, each in name order, begins a breadth-first
// walk along the portals; a level's column is its step count on the walk that reached it
// first, and its row the order in which it was reached within that column. The same graph
// always gets the same places, and every node a cell of its own.
std::vector<WorldPlace> LayOutWorld(const LevelGraph& graph, int32_t& columns, int32_t& rows);

// The folder's level files by name with their sizes and write times: when it differs from
// the last one, a file was added, removed or written.
struct FolderStamp {
    struct Entry {
        std::string name;
        uintmax_t size = 0;
        int64_t written = 0;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries;
    bool listed = false; // false: the folder could not be listed
    bool operator==(const FolderStamp&) const = default;
};
FolderStamp StampFolder(const std::string& directory);

// What a double-click on a level or a portal of the view does.
struct WorldJump {
    std::string refusal;    // why nothing opens (a missing level, not a level name); else empty
    bool sameLevel = false; // the target is the open level: nothing to open, nothing to ask
    std::string path;       // the level file to open, when not sameLevel
    bool ask = false;       // the open level has unsaved changes: the usual question first
    bool atArrival = false; // the map and the 3D view go to the arrival pose
    int32_t column = 0, row = 0, angle = 0;
    std::string note; // for the status line once there (what is wrong with the arrival)
};

// A double-click on node `node`: open that level at its start.
WorldJump JumpToLevel(const WorldView& view, int32_t node, bool modified);
// A double-click on edge `edge`: open the destination level at the portal's arrival pose
// (the start when that pose is outside the map).
WorldJump JumpAlongPortal(const WorldView& view, int32_t edge, bool modified);
