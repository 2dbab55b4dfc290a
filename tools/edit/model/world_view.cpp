// SPDX-License-Identifier: MIT
// The World panel's model: the graph built with the open document held in memory, its
// layered layout, the folder's stamp, and the jumps a double-click makes.
#include "world_view.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <system_error>

#include "common/level_text_shared.h"

using level_text::Format;

namespace {

namespace fs = std::filesystem;

// The level the game starts in when it is given none: the natural first column.
constexpr char kStartLevel[] = "map.dat";

// Folds only the ASCII letters A to Z, so the result doesn't depend on the locale and the bytes of
// a UTF-8 name above 127 pass through unchanged.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

bool IsLevelFileName(const std::string& name) {
    // The length test comes first because size() - 4 would wrap around for a shorter name; it also
    // turns down a bare ".dat".
    return name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".dat";
}

std::string PathIn(const std::string& directory, const std::string& name) {
    return (fs::path(directory) / name).generic_string();
}

// The levels each level's portals lead to, each once, in portal order.
std::vector<std::vector<int32_t>> Successors(const LevelGraph& graph) {
    std::vector<std::vector<int32_t>> next(graph.nodes.size());
    for (const LevelGraphEdge& e : graph.edges) {
        // A negative target is a portal that leads nowhere and must not become an index; a level's
        // portal to itself adds no step to the layout.
        if (e.to < 0 || e.to == e.from) continue;
        std::vector<int32_t>& list = next[e.from];
        if (std::find(list.begin(), list.end(), e.to) == list.end()) list.push_back(e.to);
    }
    return next;
}

// The order in which nodes begin a walk: the start level, the unreached ones, the rest.
std::vector<int32_t> WalkStarts(const LevelGraph& graph) {
    // Nodes may appear here more than once, since LayOutWorld skips those already placed. The last
    // pass over the whole graph catches levels that only lead to one another: in a ring a -> b ->
    // a neither counts as unreached, yet one of them has to begin a walk.
    std::vector<int32_t> starts;
    for (size_t i = 0; i < graph.nodes.size(); ++i) {
        if (graph.nodes[i].present && Lower(graph.nodes[i].name) == kStartLevel) {
            starts.push_back(static_cast<int32_t>(i));
        }
    }
    for (int32_t i : graph.Unreached()) starts.push_back(i);
    for (size_t i = 0; i < graph.nodes.size(); ++i) starts.push_back(static_cast<int32_t>(i));
    return starts;
}

} // namespace

std::string WorldFolderOf(const std::string& levelPath) {
    const fs::path parent = fs::path(levelPath).parent_path();
    // A bare file name has an empty parent, which could not be listed as a directory.
    return parent.empty() ? std::string(".") : parent.generic_string();
}

std::vector<WorldPlace> LayOutWorld(const LevelGraph& graph, int32_t& columns, int32_t& rows) {
    const size_t n = graph.nodes.size();
    std::vector<WorldPlace> places(n);
    std::vector<bool> placed(n, false);
    // Shared by all the walks, so a later walk's nodes go below those already in a column and no
    // two nodes get the same cell.
    std::vector<int32_t> height; // nodes in each column so far
    const std::vector<std::vector<int32_t>> next = Successors(graph);
    auto place = [&](int32_t node, int32_t column) {
        if (static_cast<size_t>(column) >= height.size()) height.resize(column + 1, 0);
        // The count before the increment is the node's row: the first node in a column gets row 0,
        // the next row 1.
        places[node] = {column, height[column]++};
        placed[node] = true;
    };
    for (int32_t start : WalkStarts(graph)) {
        if (placed[start]) continue;
        place(start, 0);
        std::deque<int32_t> queue{start};
        while (!queue.empty()) {
            const int32_t at = queue.front();
            queue.pop_front();
            for (int32_t to : next[at]) {
                // Nodes are marked when they are queued, not when they are taken out, so a level
                // reached from two others is queued once and loops of portals end.
                if (placed[to]) continue;
                // With map.dat leading to a and b, and a leading to c, the places (column, row)
                // are map.dat (0,0), a (1,0), b (1,1) and c (2,0), giving 3 columns and 2 rows.
                place(to, places[at].column + 1);
                queue.push_back(to);
            }
        }
    }
    columns = static_cast<int32_t>(height.size());
    rows = height.empty() ? 0 : *std::max_element(height.begin(), height.end());
    return places;
}

WorldView BuildWorldView(const std::string& directory, const HeldLevel* held) {
    WorldView view;
    view.directory = directory;
    if (!BuildLevelGraph(directory, view.graph, view.error, held)) {
        view.error = directory + ": " + view.error;
        // Leaves places empty and openNode at -1.
        return view;
    }
    if (held != nullptr) {
        for (size_t i = 0; i < view.graph.nodes.size(); ++i) {
            const LevelGraphNode& node = view.graph.nodes[i];
            // Compared without regard to letter case, so the open level is found even when its
            // path was typed in another case than the graph's name.
            if (node.present && Lower(node.name) == Lower(held->name)) {
                view.openNode = static_cast<int32_t>(i);
                break;
            }
        }
    }
    view.places = LayOutWorld(view.graph, view.columns, view.rows);
    return view;
}

FolderStamp StampFolder(const std::string& directory) {
    FolderStamp stamp;
    std::error_code ec;
    fs::directory_iterator it(directory, ec);
    // Stepping with an error code keeps a failure from throwing; it ends the loop, and listed then
    // stays false although the entries read so far remain.
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsLevelFileName(name)) continue;
        // Kept apart from ec: a file that vanishes between listing and reading its size gets the
        // library's error values in its entry instead of ending the whole listing.
        std::error_code fileEc;
        FolderStamp::Entry entry;
        entry.name = name;
        entry.size = it->file_size(fileEc);
        entry.written =
            static_cast<int64_t>(it->last_write_time(fileEc).time_since_epoch().count());
        stamp.entries.push_back(entry);
    }
    stamp.listed = !ec;
    // Directory order is unspecified, so without sorting two stamps of an unchanged folder could
    // compare unequal.
    std::sort(
        stamp.entries.begin(), stamp.entries.end(),
        [](const FolderStamp::Entry& a, const FolderStamp::Entry& b) { return a.name < b.name; });
    return stamp;
}

WorldJump JumpToLevel(const WorldView& view, int32_t node, bool modified) {
    WorldJump jump;
    if (node < 0 || static_cast<size_t>(node) >= view.graph.nodes.size()) {
        jump.refusal = "No such level in the World panel";
        return jump;
    }
    const LevelGraphNode& level = view.graph.nodes[node];
    // Tested before anything else, so the open level never leads to a question about unsaved
    // changes.
    if (node == view.openNode) {
        jump.sameLevel = true;
        jump.note = level.name + " is the level open now";
        return jump;
    }
    if (!level.present) {
        jump.refusal = PathIn(view.directory, level.name) + " is not there";
        return jump;
    }
    jump.path = PathIn(view.directory, level.name);
    jump.ask = modified;
    return jump;
}

WorldJump JumpAlongPortal(const WorldView& view, int32_t edge, bool modified) {
    if (edge < 0 || static_cast<size_t>(edge) >= view.graph.edges.size()) {
        WorldJump jump;
        jump.refusal = "No such portal in the World panel";
        return jump;
    }
    const LevelGraphEdge& e = view.graph.edges[edge];
    const std::string from = view.graph.nodes[e.from].name;
    if (e.to < 0) {
        WorldJump jump;
        jump.refusal = Format("Portal %d of %s leads nowhere: ", e.portal, from.c_str()) + e.reason;
        return jump;
    }
    WorldJump jump = JumpToLevel(view, e.to, modified);
    if (!jump.refusal.empty()) {
        // Replaces JumpToLevel's refusal, which names only the file, with one that names the
        // portal and its level.
        jump.refusal = Format("Portal %d of %s leads nowhere: ", e.portal, from.c_str()) + e.reason;
        return jump;
    }
    // Drops the "open now" note of a portal back into the open level; sameLevel stays set, so the
    // view can still move to the arrival.
    jump.note.clear();
    const PortalRecord& r = e.record;
    // An arrival the game would refuse is still where the author wants to look, as long as
    // it is a place on the map.
    if (r.destX < kMapSize && r.destY < kMapSize) {
        jump.atArrival = true;
        jump.column = r.destX;
        jump.row = r.destY;
        // Keeps the low nine bits, wrapping the angle into 0..511: 600 becomes 88.
        jump.angle = r.destAngle & 511;
    }
    if (!e.reason.empty()) {
        jump.note = "Portal " + std::to_string(e.portal) + " of " + from + ": " + e.reason;
        if (!jump.atArrival) jump.note += " (shown at the level's start)";
    }
    return jump;
}
