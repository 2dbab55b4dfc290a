// SPDX-License-Identifier: MIT
// The editor's World panel as a model: the graph of a small fixture folder with the open
// level's unsaved edits in place of its file, the layered layout of graphs of each shape,
// the folder stamp that tells when to build again, and where a double-click on a level or
// a portal leads.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/level_document.h"
#include "edit/model/level_edit.h"
#include "edit/model/world_view.h"
#include "level_document_fixture.h"
#include "level_fixture.h"

namespace {

// world/: map.dat's portal 0 leads to b.dat, b.dat's back to map.dat, c.dat stands alone.
// The open map.dat adds, unsaved, a portal to a missing level and one into c.dat's wall.
struct FixtureWorld {
    ScopedTempDir dir;
    HeldLevel held;

    FixtureWorld() {
        LevelFixture map;
        map.AddPortal(FixturePortal(5, 5, "b.dat", 3, 3, 128));
        WriteFileBytes("world/map.dat", map.Bytes());
        LevelFixture b;
        b.AddPortal(FixturePortal(4, 4, "MAP.DAT", 2, 2));
        WriteFileBytes("world/b.dat", b.Bytes());
        WriteFileBytes("world/c.dat", LevelFixture().Bytes());
        map.AddPortal(FixturePortal(6, 5, "gone.dat", 3, 3));
        map.AddPortal(FixturePortal(7, 5, "c.dat", 0, 4, 256)); // the border wall
        held = {"map.dat", DocumentOf(map)};
    }
};

std::vector<std::string> NodeNames(const LevelGraph& graph) {
    std::vector<std::string> names;
    for (const LevelGraphNode& n : graph.nodes) names.push_back(n.name + (n.present ? "" : "?"));
    return names;
}

LevelGraph GraphOf(size_t nodes, const std::vector<std::pair<int32_t, int32_t>>& edges) {
    LevelGraph graph;
    for (size_t i = 0; i < nodes; ++i) {
        LevelGraphNode node;
        node.name = std::string(1, static_cast<char>('a' + i)) + ".dat";
        graph.nodes.push_back(node);
    }
    for (const auto& [from, to] : edges) {
        LevelGraphEdge e;
        e.from = from;
        e.to = to;
        graph.edges.push_back(e);
        if (to >= 0 && to != from) graph.nodes[to].reached = true;
    }
    return graph;
}

} // namespace

TEST(WorldView, TheOpenLevelIsJudgedAsEditedAndTheRestAsOnDisk) {
    FixtureWorld world;
    const WorldView view = BuildWorldView("world", &world.held);
    ASSERT_TRUE(view.error.empty()) << view.error;
    EXPECT_EQ((std::vector<std::string>{"b.dat", "c.dat", "map.dat", "gone.dat?"}),
              NodeNames(view.graph));
    EXPECT_EQ(2, view.openNode);
    struct Expected {
        int32_t from, portal, to;
        DestinationFault fault;
    };
    // map.dat's unsaved portals 1 and 2 are there, judged against the files.
    const Expected expected[] = {
        {0, 0, 2, DestinationFault::None},
        {2, 0, 0, DestinationFault::None},
        {2, 1, 3, DestinationFault::Missing},
        {2, 2, 1, DestinationFault::ArrivalBlocked},
    };
    ASSERT_EQ(std::size(expected), view.graph.edges.size());
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].from, view.graph.edges[i].from);
        EXPECT_EQ(expected[i].portal, view.graph.edges[i].portal);
        EXPECT_EQ(expected[i].to, view.graph.edges[i].to);
        EXPECT_EQ(expected[i].fault, view.graph.edges[i].fault);
    }
    EXPECT_EQ(std::vector<int32_t>{1}, view.graph.Unreached()); // c.dat's only way in is broken

    // A level the folder has no file of yet (a source not built) is a node all the same,
    // and the arrivals into it are judged against the edits.
    HeldLevel fresh = world.held;
    fresh.name = "new.dat";
    fresh.doc.portals.clear();
    fresh.doc.tiles[TileIndex(5, 5)] = TileEmpty;
    fresh.doc.tiles[TileIndex(6, 5)] = TileEmpty;
    fresh.doc.tiles[TileIndex(7, 5)] = TileEmpty;
    const WorldView lone = BuildWorldView("world", &fresh);
    EXPECT_EQ((std::vector<std::string>{"b.dat", "c.dat", "map.dat", "new.dat"}),
              NodeNames(lone.graph));
    EXPECT_EQ(3, lone.openNode);
    EXPECT_TRUE(lone.graph.nodes[3].rejection.empty()) << lone.graph.nodes[3].rejection;

    // An untitled level is no node; a folder that is not there is an error of the view.
    EXPECT_EQ(-1, BuildWorldView("world", nullptr).openNode);
    const WorldView none = BuildWorldView("nowhere", nullptr);
    EXPECT_EQ("nowhere: no such directory", none.error);
    EXPECT_TRUE(none.graph.nodes.empty());
}

TEST(WorldView, LayoutIsLayeredDeterministicAndGivesEachLevelItsOwnCell) {
    struct Case {
        const char* what;
        size_t nodes;
        std::vector<std::pair<int32_t, int32_t>> edges;
        std::vector<WorldPlace> places;
    };
    const Case cases[] = {
        {"a chain", 3, {{0, 1}, {1, 2}}, {{0, 0}, {1, 0}, {2, 0}}},
        {"a fan, each level once however many portals lead there",
         4,
         {{0, 1}, {0, 2}, {0, 2}, {0, 3}},
         {{0, 0}, {1, 0}, {1, 1}, {1, 2}}},
        // Nobody reaches a: it starts the walk, however the names sort.
        {"a cycle entered from one side", 3, {{1, 2}, {2, 1}, {0, 1}}, {{0, 0}, {1, 0}, {2, 0}}},
        {"a cycle no level leads into, begun at the first name",
         2,
         {{0, 1}, {1, 0}},
         {{0, 0}, {1, 0}}},
        {"two worlds stacked, a self-portal and a portal to no level",
         4,
         {{0, 1}, {2, 3}, {2, 2}, {3, -1}},
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"no levels", 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LevelGraph graph = GraphOf(c.nodes, c.edges);
        int32_t columns = 0, rows = 0;
        const std::vector<WorldPlace> places = LayOutWorld(graph, columns, rows);
        EXPECT_EQ(c.places, places);
        std::set<std::pair<int32_t, int32_t>> cells;
        for (const WorldPlace& p : places) {
            EXPECT_TRUE(cells.insert({p.column, p.row}).second) << p.column << "," << p.row;
            EXPECT_LT(p.column, columns);
            EXPECT_LT(p.row, rows);
        }
    }

    // The level the game starts in comes first wherever its name sorts.
    const LevelGraph graph = GraphOf(3, {{2, 0}, {0, 1}, {1, 2}});
    LevelGraph named = graph;
    named.nodes[2].name = "Map.dat";
    int32_t columns = 0, rows = 0;
    EXPECT_EQ((std::vector<WorldPlace>{{1, 0}, {2, 0}, {0, 0}}), LayOutWorld(named, columns, rows));
    EXPECT_EQ(3, columns);
    EXPECT_EQ(1, rows);

    // The fixture folder, built twice: the same places.
    FixtureWorld world;
    const WorldView first = BuildWorldView("world", &world.held);
    EXPECT_EQ((std::vector<WorldPlace>{{1, 0}, {1, 2}, {0, 0}, {1, 1}}), first.places);
    EXPECT_EQ(first.places, BuildWorldView("world", &world.held).places);
}

TEST(WorldView, ADoubleClickOpensTheLevelOrFollowsThePortalToItsArrival) {
    FixtureWorld world;
    world.held.doc.portals.push_back(FixturePortal(8, 5, "b.dat", 40, 3)); // outside the map
    world.held.doc.tiles[TileIndex(8, 5)] = TilePortal;
    const WorldView view = BuildWorldView("world", &world.held);
    ASSERT_EQ(5u, view.graph.edges.size());
    struct Case {
        const char* what;
        bool edge;
        int32_t index;
        bool modified;
        WorldJump jump;
        std::string noteStart;
    };
    auto open = [](const char* path, bool ask) {
        WorldJump j;
        j.path = path;
        j.ask = ask;
        return j;
    };
    auto at = [](WorldJump j, int32_t column, int32_t row, int32_t angle) {
        j.atArrival = true;
        j.column = column;
        j.row = row;
        j.angle = angle;
        return j;
    };
    WorldJump here;
    here.sameLevel = true;
    WorldJump gone;
    gone.refusal = "Portal 1 of map.dat leads nowhere: world/gone.dat is not there";
    const Case cases[] = {
        {"a level", false, 0, false, open("world/b.dat", false), ""},
        {"a level, with unsaved changes", false, 1, true, open("world/c.dat", true), ""},
        {"the open level", false, 2, true, here, "map.dat is the level open now"},
        {"a missing level", false, 3, true,
         [] {
             WorldJump j;
             j.refusal = "world/gone.dat is not there";
             return j;
         }(),
         ""},
        {"a good portal", true, 1, true, at(open("world/b.dat", true), 3, 3, 128), ""},
        // map.dat as edited has a portal outside the map, which the game rejects.
        {"a portal into the open level", true, 0, true, at(here, 2, 2, 0),
         "Portal 0 of b.dat: the game rejects world/MAP.DAT: "},
        {"a portal to a missing level", true, 2, false, gone, ""},
        {"a portal arriving in a wall", true, 3, false, at(open("world/c.dat", false), 0, 4, 256),
         "Portal 2 of map.dat: the arrival tile (0, 4) in world/c.dat is '1' (brick wall)"},
        {"an arrival outside the map", true, 4, false, open("world/b.dat", false),
         "Portal 3 of map.dat: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WorldJump j = c.edge ? JumpAlongPortal(view, c.index, c.modified)
                                   : JumpToLevel(view, c.index, c.modified);
        EXPECT_EQ(c.jump.refusal, j.refusal);
        EXPECT_EQ(c.jump.sameLevel, j.sameLevel);
        EXPECT_EQ(c.jump.path, j.path);
        EXPECT_EQ(c.jump.ask, j.ask);
        EXPECT_EQ(c.jump.atArrival, j.atArrival);
        EXPECT_EQ(c.jump.column, j.column);
        EXPECT_EQ(c.jump.row, j.row);
        EXPECT_EQ(c.jump.angle, j.angle);
        EXPECT_EQ(c.noteStart, j.note.substr(0, c.noteStart.size())) << j.note;
    }
    // The arrival outside the map says where the view went instead.
    const WorldJump outside = JumpAlongPortal(view, 4, false);
    EXPECT_NE(std::string::npos, outside.note.find("(shown at the level's start)")) << outside.note;
    EXPECT_EQ("No such portal in the World panel", JumpAlongPortal(view, 9, false).refusal);
}

TEST(WorldView, TheFolderStampChangesWhenALevelFileIsAddedWrittenOrRemoved) {
    FixtureWorld world;
    const FolderStamp before = StampFolder("world");
    ASSERT_TRUE(before.listed);
    ASSERT_EQ(3u, before.entries.size());
    EXPECT_EQ(before, StampFolder("world"));
    WriteFileBytes("world/notes.txt", {'x'}); // not a level file
    EXPECT_EQ(before, StampFolder("world"));

    namespace fs = std::filesystem;
    const fs::file_time_type written = fs::last_write_time("world/c.dat");
    fs::last_write_time("world/c.dat", written + std::chrono::seconds(2));
    const FolderStamp touched = StampFolder("world");
    EXPECT_NE(before, touched);
    WriteFileBytes("world/D.DAT", LevelFixture().Bytes());
    const FolderStamp added = StampFolder("world");
    EXPECT_NE(touched, added);
    fs::remove("world/D.DAT");
    EXPECT_EQ(touched, StampFolder("world"));
    EXPECT_FALSE(StampFolder("nowhere").listed);
}
