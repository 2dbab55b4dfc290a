// SPDX-License-Identifier: MIT
// The graph of a level folder: the listing, each level judged once by the game's own
// parse, each portal judged against its destination, and the DOT and text forms.
#include "common/level_graph.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "common/level_text_shared.h"
#include "common/level_warnings.h"
#include "common/printable.h"
#include "common/utf8_path.h"
#include "world/level_file.h"
#include "world/level_loader.h"

using level_text::Format;

namespace {

namespace fs = std::filesystem;

// Builds the graph of a level folder and prints it as DOT or as a text report. BuildLevelGraph
// lists the folder, makes a node of each level, then lets GraphBuilder judge each portal and add
// its edge, which may append nodes for destinations not yet known. Node indices tie the parts
// together: edges, the judged levels and the name map refer to nodes by number, so nodes are only
// ever appended. The reached flags are set last, and the two printers just read the finished
// graph.
constexpr char kLevelExtension[] = ".dat";
// The level the game starts in when it is given none.
constexpr char kStartLevel[] = "map.dat";

// Changes ASCII letters only, without regard to the locale; "Map.DAT" becomes "map.dat", and the
// bytes of other UTF-8 characters stay as they are.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// Something must stand before the extension, so a file named just ".dat" is not a level.
bool IsLevelFileName(const std::string& name) {
    const size_t n = sizeof(kLevelExtension) - 1;
    return name.size() > n && Lower(name.substr(name.size() - n)) == kLevelExtension;
}

// The folder and the name as the messages show them, with forward slashes.
std::string Shown(const LevelGraph& graph, const std::string& name) {
    return GenericUtf8FromPath(PathFromUtf8(graph.directory) / PathFromUtf8(name));
}

// A file of the folder by its name, in the tools' UTF-8.
std::string InFolder(const std::string& directory, const std::string& name) {
    return Utf8FromPath(PathFromUtf8(directory) / PathFromUtf8(name));
}

// The builder's working state: the graph, each node's judged file, the names to nodes.
struct GraphBuilder {
    LevelGraph& graph;
    // Parallel to graph.nodes: judged[i] belongs to nodes[i], which is why AddNode is the one
    // place that appends to either.
    std::vector<JudgedLevel> judged;
    std::map<std::string, int32_t> byName; // lower-case name -> node
    const HeldLevel* held = nullptr;

    // Appends a node and its judged level and returns their common index. What the node shows is
    // copied out of level before level is moved away.
    int32_t AddNode(const std::string& name, JudgedLevel level, bool present) {
        LevelGraphNode node;
        node.name = name;
        node.present = present;
        node.rejection = level.rejection;
        if (level.decoded) {
            node.startX = level.doc.startX;
            node.startY = level.doc.startY;
            node.startAngle = level.doc.startAngle;
        }
        graph.nodes.push_back(node);
        judged.push_back(std::move(level));
        const auto index = static_cast<int32_t>(graph.nodes.size() - 1);
        // emplace keeps an entry that exists, so of two files whose names differ only in letter
        // case the first one answers for the name.
        byName.emplace(Lower(name), index);
        return index;
    }

    // The node a destination name stands for, found in the folder ignoring letter case,
    // or a node for a missing level.
    int32_t Destination(const std::string& name) {
        // The held level is tried before the disk, as the folder may have no such file. at() finds
        // it because BuildLevelGraph adds its node before any portal is judged.
        if (held != nullptr && Lower(name) == Lower(held->name)) return byName.at(Lower(name));
        std::string found;
        const bool there = FindAssetIgnoringCase(graph.directory, name, found);
        // The folder's own spelling is used for the node, so portals to "CAVE.dat" and "cave.dat"
        // lead to one node.
        const std::string foundName = there ? Utf8FromPath(PathFromUtf8(found).filename()) : name;
        const auto at = byName.find(Lower(foundName));
        if (at != byName.end()) return at->second;
        if (there) return AddNode(foundName, JudgeLevelFile(found), true);
        // A missing level enters byName too, so a second portal to the same name shares this node.
        return AddNode(name, JudgedLevel{}, false);
    }

    void AddPortal(int32_t from, int32_t index, const PortalRecord& record) {
        LevelGraphEdge edge;
        edge.from = from;
        edge.portal = index;
        edge.record = record;
        // The name is checked before any lookup, so a name with a path in it does not reach the
        // file system; such an edge keeps to at -1.
        if (IsValidLevelName(record.destName) == 0) {
            edge.fault = DestinationFault::BadName;
            edge.reason = "the destination \"" + Printable(DestinationName(record)) +
                          "\" is not a level name (5..31 characters ending in .dat, no path)";
        } else {
            const std::string name = DestinationName(record);
            // Destination may grow judged, so the element is taken by index only after it has
            // returned.
            edge.to = Destination(name);
            const PortalVerdict v = JudgeArrival(judged[edge.to], record, Shown(graph, name));
            edge.fault = v.fault;
            edge.reason = v.reason;
        }
        graph.edges.push_back(edge);
    }
};

bool ListLevels(const std::string& directory, std::vector<std::string>& names, std::string& error) {
    std::error_code ec;
    const fs::path folder = PathFromUtf8(directory);
    if (!fs::is_directory(folder, ec)) {
        error = fs::exists(folder, ec) ? "is not a directory" : "no such directory";
        return false;
    }
    fs::directory_iterator it(folder, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = Utf8FromPath(it->path().filename());
        if (IsLevelFileName(name) && it->is_regular_file(ec)) names.push_back(name);
    }
    // An error partway through fails the whole listing rather than passing off a part of the
    // folder as all of it.
    if (ec) {
        error = ec.message();
        return false;
    }
    // Directories are read in no set order; sorting makes the node numbers repeatable and is what
    // the upper_bound in BuildLevelGraph needs.
    std::sort(names.begin(), names.end());
    return true;
}

// A DOT string's inside: shown as the tools show text, quotes and backslashes escaped.
std::string DotText(const std::string& text) {
    std::string out;
    for (char c : Printable(text)) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// A portal without a valid level name gets a node of its own, named after its level and number,
// such as "map.dat#2", so two bad portals do not share one box.
std::string NodeId(const LevelGraph& graph, const LevelGraphEdge& edge) {
    if (edge.to >= 0) return Format("\"%s\"", DotText(graph.nodes[edge.to].name).c_str());
    return Format("\"%s#%d\"", DotText(graph.nodes[edge.from].name).c_str(), edge.portal);
}

void DotNode(const LevelGraphNode& node, bool unreached, std::string& out) {
    std::string label = DotText(node.name);
    std::string style;
    if (!node.present) {
        // The line breaks are joined on outside DotText, which would escape their backslash and
        // make it show in the label.
        label += "\\nmissing";
        style = ", color=red, fontcolor=red, style=dashed";
    } else if (!node.rejection.empty()) {
        label += "\\nrejected: " + DotText(node.rejection);
        style = ", color=red, fontcolor=red";
    } else {
        label += Format("\\nstart (%u, %u) angle %u", node.startX, node.startY, node.startAngle);
    }
    if (unreached) {
        label += "\\nreached from no other level";
        style += ", peripheries=2";
    }
    out += "    \"" + DotText(node.name) + "\" [label=\"" + label + "\"" + style + "];\n";
}

void DotEdge(const LevelGraph& graph, const LevelGraphEdge& edge, std::string& out) {
    const PortalRecord& r = edge.record;
    std::string label = Format("portal %d on (%u, %u)\\narrives on (%u, %u) angle %u", edge.portal,
                               r.tileX, r.tileY, r.destX, r.destY, r.destAngle);
    std::string style;
    if (edge.fault != DestinationFault::None) {
        label += "\\n" + DotText(edge.reason);
        style = ", color=red, fontcolor=red";
    }
    if (edge.to < 0) {
        out += "    " + NodeId(graph, edge) +
               " [label=\"not a level name\", shape=plaintext, fontcolor=red];\n";
    }
    out += "    \"" + DotText(graph.nodes[edge.from].name) + "\" -> " + NodeId(graph, edge) +
           " [label=\"" + label + "\"" + style + "];\n";
}

} // namespace

size_t LevelGraph::BrokenPortals() const {
    size_t n = 0;
    for (const LevelGraphEdge& e : edges) n += e.fault != DestinationFault::None ? 1 : 0;
    return n;
}

// Missing levels are not counted here; they show up as broken portals.
size_t LevelGraph::RejectedLevels() const {
    size_t n = 0;
    for (const LevelGraphNode& node : nodes) n += node.present && !node.rejection.empty() ? 1 : 0;
    return n;
}

std::vector<int32_t> LevelGraph::Unreached() const {
    std::vector<int32_t> out;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].present && !nodes[i].reached) out.push_back(static_cast<int32_t>(i));
    }
    return out;
}

// On failure the graph is left empty but for its directory.
bool BuildLevelGraph(const std::string& directory, LevelGraph& graph, std::string& error,
                     const HeldLevel* held) {
    graph = LevelGraph{};
    graph.directory = directory;
    std::vector<std::string> names;
    if (!ListLevels(directory, names, error)) return false;
    const auto isHeld = [&](const std::string& name) {
        return held != nullptr && Lower(name) == Lower(held->name);
    };
    if (held != nullptr && std::none_of(names.begin(), names.end(), isHeld)) {
        // Inserted at its sorted place, so the held level is numbered as it would be if its file
        // existed.
        names.insert(std::upper_bound(names.begin(), names.end(), held->name), held->name);
    }
    GraphBuilder builder{graph, {}, {}, held};
    for (const std::string& name : names) {
        builder.AddNode(name,
                        isHeld(name) ? JudgeLevelDocument(held->doc)
                                     : JudgeLevelFile(InFolder(directory, name)),
                        true);
    }
    // Missing destinations are added behind the folder's levels as they are met.
    for (size_t i = 0; i < names.size(); ++i) {
        const JudgedLevel& level = builder.judged[i];
        if (!level.decoded || level.doc.version < kLevelPortalVersion) continue;
        // A copy, because AddPortal can grow judged and move its elements while the portals are
        // still being read.
        const std::vector<PortalRecord> portals = level.doc.portals;
        for (size_t p = 0; p < portals.size(); ++p) {
            builder.AddPortal(static_cast<int32_t>(i), static_cast<int32_t>(p), portals[p]);
        }
    }
    for (const LevelGraphEdge& e : graph.edges) {
        // A portal back into its own level does not make that level reached. An edge without a
        // fault has a valid to, so the index needs no further check.
        if (e.fault == DestinationFault::None && e.to != e.from) graph.nodes[e.to].reached = true;
    }
    return true;
}

std::string LevelGraphDot(const LevelGraph& graph) {
    std::string out = "// The portals between the levels of " + Printable(graph.directory) +
                      " (taruk-level graph)\n"
                      "digraph levels {\n"
                      "    graph [rankdir=LR];\n"
                      "    node [shape=box, fontname=\"Helvetica\"];\n"
                      "    edge [fontname=\"Helvetica\", fontsize=10];\n";
    // The list of indices becomes one flag per node, so each node is drawn with a single lookup.
    std::vector<bool> unreached(graph.nodes.size(), false);
    for (int32_t i : graph.Unreached()) unreached[i] = true;
    for (size_t i = 0; i < graph.nodes.size(); ++i) DotNode(graph.nodes[i], unreached[i], out);
    for (const LevelGraphEdge& e : graph.edges) DotEdge(graph, e, out);
    return out + "}\n";
}

std::string LevelGraphReport(const LevelGraph& graph) {
    std::string out;
    for (const LevelGraphNode& node : graph.nodes) {
        // Missing levels are passed over here, since the lines for broken portals name them.
        if (!node.present || node.rejection.empty()) continue;
        out += Printable(Shown(graph, node.name)) +
               ": the game rejects this level: " + Printable(node.rejection) + "\n";
    }
    for (const LevelGraphEdge& e : graph.edges) {
        if (e.fault == DestinationFault::None) continue;
        out += Format("%s: portal %d on (%u, %u): ",
                      Printable(Shown(graph, graph.nodes[e.from].name)).c_str(), e.portal,
                      e.record.tileX, e.record.tileY) +
               Printable(e.reason) + "\n";
    }
    const std::vector<int32_t> unreached = graph.Unreached();
    if (!unreached.empty()) {
        out += "reached from no other level:";
        for (size_t k = 0; k < unreached.size(); ++k) {
            const std::string& name = graph.nodes[unreached[k]].name;
            out += (k == 0 ? " " : ", ") + Printable(name);
            if (Lower(name) == kStartLevel) out += " (the level the game starts in)";
        }
        out += "\n";
    }
    size_t levels = 0;
    // Missing destinations are nodes but not levels of the folder, so the total leaves them out.
    for (const LevelGraphNode& node : graph.nodes) levels += node.present ? 1 : 0;
    out += Format("%zu level%s, %zu portal%s, %zu broken\n", levels, levels == 1 ? "" : "s",
                  graph.edges.size(), graph.edges.size() == 1 ? "" : "s", graph.BrokenPortals());
    return out;
}
