// SPDX-License-Identifier: MIT
// Portals judged against their destinations: the checks beside the level rules (a
// missing or rejected destination warns, an arrival inside a wall is an error), and the
// graph of a small world holding each kind of broken portal, as a model, as DOT and
// through taruk-level graph.
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "built_programs.h"
#include "common/level_document.h"
#include "common/level_graph.h"
#include "common/level_warnings.h"
#include "edit/model/level_checks.h"
#include "level_document_fixture.h"
#include "level_fixture.h"
#include "platform_support.h"

namespace {

#ifndef _WIN32 // for the tests that run taruk-level
// Reads the file in binary, so the text compares byte for byte. A file that can't be opened gives
// an empty string, because iterators over a failed stream are already at their end. A missing
// output file therefore shows up as a mismatch against the expected text.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
#endif

// A world of five files: a <-> b, a's other portals to a missing level, to a file the
// loader rejects and into a wall of wall.dat; lone.dat nobody leads to.
void WriteWorld(const std::string& dir) {
    LevelFixture a;
    a.AddPortal(FixturePortal(5, 5, "b.dat", 3, 3, 128, 1));
    a.AddPortal(FixturePortal(6, 5, "gone.dat", 3, 3));
    // On disk this is bad.dat, so the portal reaches it only through a lookup that ignores letter
    // case. The reason text still shows the portal's own spelling, world/Bad.DAT.
    a.AddPortal(FixturePortal(7, 5, "Bad.DAT", 3, 3));
    // Column 0 belongs to the border wall of an untouched LevelFixture, so wall.dat itself loads
    // and just the arrival is refused.
    a.AddPortal(FixturePortal(8, 5, "wall.dat", 0, 4));
    WriteFileBytes(dir + "/a.dat", a.Bytes());
    LevelFixture b;
    // The other spelling of a.dat must join the existing node and not add a second one: the edge
    // list below expects this portal to lead to node 0.
    b.AddPortal(FixturePortal(4, 4, "A.dat", 2, 2));
    WriteFileBytes(dir + "/b.dat", b.Bytes());
    // Four bytes are fewer than the 38 of a header, which gives the rejection text that the graph
    // test quotes.
    WriteFileBytes(dir + "/bad.dat", {'T', 'K', 'L', 'V'});
    WriteFileBytes(dir + "/wall.dat", LevelFixture().Bytes());
    WriteFileBytes(dir + "/lone.dat", LevelFixture().Bytes());
    // Must not become a node, as its name doesn't end in .dat. The graph test also passes this
    // path as a directory to get the "is not a directory" error.
    WriteFileBytes(dir + "/notes.txt", {'x'});
    std::filesystem::create_directories(dir + "/folder.dat"); // not a level file
}

// Holds for a world written to "world", since the path is part of the text. The same reason is
// expected on the edge and again in the report.
constexpr char kWallReason[] =
    "the arrival tile (0, 4) in world/wall.dat is '1' (brick wall), where the game will not put "
    "the camera; arrive on '.' (empty), '6' (open door) or 'A' (portal)";

} // namespace

// Six portals give four diagnostics: portals 0 and 5 arrive on empty tiles and must stay silent,
// while 1 to 4 each fail in their own way.
TEST(PortalDestinations, TheChecksJudgeEachDestinationWithTheGamesLoader) {
    ScopedTempDir dir;
    WriteLevelFixture(LevelFixture(), "next.dat");
    WriteFileBytes("assets/broken.dat", {'T', 'K', 'L', 'V', 9});
    LevelFixture level;
    level.AddPortal(FixturePortal(5, 5, "next.dat", 2, 2));   // arrives on an empty tile
    // The file was written as next.dat and is found all the same; the message keeps the spelling
    // of the portal.
    level.AddPortal(FixturePortal(6, 5, "NEXT.DAT", 0, 7));   // into the border wall
    level.AddPortal(FixturePortal(7, 5, "broken.dat", 2, 2)); // the loader refuses the file
    level.AddPortal(FixturePortal(8, 5, "gone.dat", 2, 2));
    level.AddPortal(FixturePortal(9, 5, "self.dat", 31, 3)); // back into this very level
    // Tile (4, 4) of this level is empty, so a portal back into its own level is no problem in
    // itself. Without this case, a check that refused all self-references would pass.
    level.AddPortal(FixturePortal(10, 5, "self.dat", 4, 4));
    const LevelDocument doc = DocumentOf(level);
    // self.dat is not written yet: it is the level being checked, as when it is built.
    const LevelAssets assets = FindLevelAssets("assets/self.dat");
    // The list holds errors as well as warnings: a blocked arrival is an Error, a missing or
    // rejected file a Warning. The diagnostics come in portal order, which the comparison by
    // position below relies on.
    const std::vector<LevelDiagnostic> list = CheckLevelWarnings(doc, nullptr, assets);
    struct Expected {
        int32_t portal;
        DiagnosticSeverity severity;
        std::string message;
    };
    // Ends each message from the level checks. The graph gives the same reasons without this
    // ending, so the two sets of expected texts differ.
    const char* cannot = ", so stepping through shows \"Cannot load destination level\"";
    const std::string wall = " is '1' (brick wall), where the game will not put the camera; "
                             "arrive on '.' (empty), '6' (open door) or 'A' (portal)";
    const Expected expected[] = {
        {1, DiagnosticSeverity::Error,
         "portal 1: the arrival tile (0, 7) in " + ShownPath("assets/NEXT.DAT") + wall + cannot},
        {2, DiagnosticSeverity::Warning,
         "portal 2: the game rejects " + ShownPath("assets/broken.dat") +
             ": header: the file has 5 bytes, fewer than the 38 of a header" + cannot},
        {3, DiagnosticSeverity::Warning,
         "portal 3: the destination " + ShownPath("assets/gone.dat") +
             " is not there (looked up ignoring letter case)" + cannot},
        {4, DiagnosticSeverity::Error,
         "portal 4: the arrival tile (31, 3) in " + ShownPath("assets/self.dat") + wall + cannot},
    };
    // A fatal check, because the loop indexes expected by the length of list and would run past
    // its end if more diagnostics came back.
    ASSERT_EQ(std::size(expected), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].portal, list[i].index);
        EXPECT_EQ(DiagnosticSubject::Portal, list[i].subject);
        EXPECT_EQ(expected[i].severity, list[i].severity);
        EXPECT_EQ(expected[i].message, list[i].message);
        EXPECT_TRUE(list[i].destination); // the game takes this level all the same
    }

    // A level the game rejects leading back into itself: its own errors say why, once.
    LevelFixture broken;
    // Texture 16 is what makes the game refuse this level. The portal alone would be fine, since
    // (2, 2) is an empty tile.
    broken.sprites.push_back(FixtureSprite(100, 100, 16));
    broken.AddPortal(FixturePortal(5, 5, "self.dat", 2, 2));
    // The list should be empty. Failing once for each entry prints the unwanted messages, which a
    // comparison of sizes would not.
    for (const LevelDiagnostic& d : CheckLevelWarnings(DocumentOf(broken), nullptr, assets)) {
        ADD_FAILURE() << d.message;
    }

    // The editor's live checks show the wall as an error on the portal.
    CheckContext ctx;
    ctx.assetsDir = "assets";
    bool found = false;
    // found starts as false and takes the error flag of the problem on portal 1, so the test fails
    // both when the problem is absent and when it is a mere warning.
    for (const LevelProblem& p : CheckLevelDocument(doc, ctx)) {
        if (p.target == EditTarget{EditTarget::Portal, 1}) found = p.error;
    }
    EXPECT_TRUE(found);
}

#ifndef _WIN32
TEST(PortalDestinations, CheckFailsOnAnArrivalInsideAWallAndBuildWritesOnlyWithNoCheck) {
    const std::string tool = BuiltProgram("taruk-level");
    SKIP_UNLESS_BUILT(tool);
    ScopedTempDir dir;
    WriteLevelFixture(LevelFixture(), "next.dat");
    LevelFixture level;
    level.AddPortal(FixturePortal(5, 5, "next.dat", 0, 7));
    WriteLevelFixture(level, "level.dat");
    // Both streams go into one file, so the exact comparison below also proves that the command
    // prints nothing else on either of them.
    const std::string check = tool + " check assets/level.dat > out.txt 2>&1";
    int status = std::system(check.c_str());
    EXPECT_EQ(1, WEXITSTATUS(status));
    EXPECT_EQ("portal 0: the arrival tile (0, 7) in assets/next.dat is '1' (brick wall), where "
              "the game will not put the camera; arrive on '.' (empty), '6' (open door) or 'A' "
              "(portal), so stepping through shows \"Cannot load destination level\"\n",
              Slurp("out.txt"));
    // Dumping succeeds although the level fails its check, which gives build a text source with
    // the same blocked portal.
    const std::string dump = tool + " dump assets/level.dat > level.txt";
    ASSERT_EQ(0, std::system(dump.c_str()));
    // The output goes into assets, beside next.dat, so that the portal's destination is found and
    // the failure is the arrival tile, not a missing file.
    const std::string build = tool + " build level.txt -o assets/copy.dat > out.txt 2>&1";
    status = std::system(build.c_str());
    EXPECT_EQ(1, WEXITSTATUS(status)) << Slurp("out.txt");
    // This has to be tested before the --no-check run, which writes to the same path.
    EXPECT_FALSE(std::filesystem::exists("assets/copy.dat"));
    // Just the error stream is captured here, so the note must be printed there.
    status =
        std::system((tool + " build level.txt -o assets/copy.dat --no-check 2>out.txt").c_str());
    EXPECT_EQ(0, WEXITSTATUS(status)) << Slurp("out.txt");
    EXPECT_NE(std::string::npos,
              Slurp("out.txt").find("note: written although it fails the "
                                    "checks (--no-check): portal 0: the arrival"))
        << Slurp("out.txt");
}
#endif

TEST(LevelGraph, EachKindOfBrokenPortalWithItsReason) {
    ScopedTempDir dir;
    WriteWorld("world");
    LevelGraph graph;
    std::string error;
    ASSERT_TRUE(BuildLevelGraph("world", graph, error)) << error;
    std::vector<std::string> names;
    // A question mark is added to the name of a node that has no file and exists because a portal
    // names it.
    for (const LevelGraphNode& n : graph.nodes) names.push_back(n.name + (n.present ? "" : "?"));
    // Levels found in the directory come first, in name order, then the missing destinations. The
    // edge table below uses these positions as node numbers. Neither notes.txt nor the directory
    // folder.dat appears.
    EXPECT_EQ((std::vector<std::string>{"a.dat", "b.dat", "bad.dat", "lone.dat", "wall.dat",
                                        "gone.dat?"}),
              names);
    // Node 2 is bad.dat. A rejected level stays in the graph and carries the loader's reason,
    // without the "the game rejects" that portals leading to it put in front.
    EXPECT_EQ("header: the file has 4 bytes, fewer than the 38 of a header",
              graph.nodes[2].rejection);
    // from and to are positions in graph.nodes, and portal is the index within the level it
    // leaves. For example, {0, 1, 5} is portal 1 of a.dat leading to gone.dat. Broken portals keep
    // their target node.
    struct Expected {
        int32_t from, portal, to;
        DestinationFault fault;
        std::string reason;
    };
    const Expected expected[] = {
        {0, 0, 1, DestinationFault::None, ""},
        {0, 1, 5, DestinationFault::Missing, "world/gone.dat is not there"},
        {0, 2, 2, DestinationFault::Rejected,
         "the game rejects world/Bad.DAT: header: the file has 4 bytes, fewer than the 38 of a "
         "header"},
        {0, 3, 4, DestinationFault::ArrivalBlocked, kWallReason},
        {1, 0, 0, DestinationFault::None, ""},
    };
    ASSERT_EQ(std::size(expected), graph.edges.size());
    for (size_t i = 0; i < graph.edges.size(); ++i) {
        SCOPED_TRACE(i);
        const LevelGraphEdge& e = graph.edges[i];
        EXPECT_EQ(expected[i].from, e.from);
        EXPECT_EQ(expected[i].portal, e.portal);
        EXPECT_EQ(expected[i].to, e.to);
        EXPECT_EQ(expected[i].fault, e.fault);
        EXPECT_EQ(expected[i].reason, e.reason);
    }
    // Portals 1, 2 and 3 of a.dat are broken: one destination missing, one rejected, one arrival
    // blocked.
    EXPECT_EQ(3u, graph.BrokenPortals());
    EXPECT_EQ(1u, graph.RejectedLevels());
    // Only unbroken portals reach a level: wall.dat is entered by none.
    EXPECT_EQ((std::vector<int32_t>{2, 3, 4}), graph.Unreached());
    // The report lists rejected levels first, then broken portals, then unreached levels, then the
    // totals. The totals count five levels although there are six nodes, since gone.dat has no
    // file.
    EXPECT_EQ("world/bad.dat: the game rejects this level: header: the file has 4 bytes, fewer "
              "than the 38 of a header\n"
              "world/a.dat: portal 1 on (6, 5): world/gone.dat is not there\n"
              "world/a.dat: portal 2 on (7, 5): the game rejects world/Bad.DAT: header: the file "
              "has 4 bytes, fewer than the 38 of a header\n"
              "world/a.dat: portal 3 on (8, 5): " +
                  std::string(kWallReason) +
                  "\n"
                  "reached from no other level: bad.dat, lone.dat, wall.dat\n"
                  "5 levels, 5 portals, 3 broken\n",
              LevelGraphReport(graph));

    const std::string dot = LevelGraphDot(graph);
    // Each line is searched for by itself, so the order of the output is left open. A doubled
    // backslash before n puts the two characters \n into the DOT text, where Graphviz reads them
    // as a line break in the label.
    for (const char* line : {
             "    \"a.dat\" -> \"b.dat\" [label=\"portal 0 on (5, 5)\\narrives on (3, 3) angle "
             "128\"];\n",
             "    \"gone.dat\" [label=\"gone.dat\\nmissing\", color=red, fontcolor=red, "
             "style=dashed];\n",
             "    \"a.dat\" -> \"gone.dat\" [label=\"portal 1 on (6, 5)\\narrives on (3, 3) angle "
             "0\\nworld/gone.dat is not there\", color=red, fontcolor=red];\n",
             "    \"lone.dat\" [label=\"lone.dat\\nstart (2, 2) angle 0\\nreached from no other "
             "level\", peripheries=2];\n",
             "    \"b.dat\" -> \"a.dat\" [label=\"portal 0 on (4, 4)\\narrives on (2, 2) angle "
             "0\"];\n",
         }) {
        EXPECT_NE(std::string::npos, dot.find(line)) << line << "\nin\n" << dot;
    }

    // The error text leaves out the path, so a caller that shows it has to add the path.
    EXPECT_FALSE(BuildLevelGraph("nosuch", graph, error));
    EXPECT_EQ("no such directory", error);
    EXPECT_FALSE(BuildLevelGraph("world/notes.txt", graph, error));
    EXPECT_EQ("is not a directory", error);
}

#ifndef _WIN32 // Windows allows neither a quote nor a backslash in a file name
TEST(LevelGraph, NamesInTheGraphAreEscapedForDot) {
    ScopedTempDir dir;
    LevelFixture quoted;
    quoted.AddPortal(FixturePortal(5, 5, "x.dat", 2, 2));
    // The name on disk contains a quote, then a backslash followed by another quote. Escaping has
    // to double the backslash and put one before each quote, so the last pair becomes three
    // backslashes and a quote. Escaping quotes alone would let the name's own backslash spoil the
    // one added after it.
    WriteFileBytes("w/say \"hi\\\".dat", quoted.Bytes());
    LevelGraph graph;
    std::string error;
    ASSERT_TRUE(BuildLevelGraph("w", graph, error)) << error;
    const std::string dot = LevelGraphDot(graph);
    EXPECT_NE(std::string::npos, dot.find("\"say \\\"hi\\\\\\\".dat\" -> \"x.dat\"")) << dot;
}
#endif

#ifndef _WIN32
TEST(LevelGraph, TheCommandPrintsDotWritesSvgAndFailsOnBrokenPortals) {
    const std::string tool = BuiltProgram("taruk-level");
    SKIP_UNLESS_BUILT(tool);
    ScopedTempDir dir;
    WriteWorld("world");
    LevelFixture a;
    a.AddPortal(FixturePortal(5, 5, "b.dat", 3, 3));
    LevelFixture b;
    b.AddPortal(FixturePortal(5, 5, "a.dat", 3, 3));
    WriteFileBytes("good/a.dat", a.Bytes());
    WriteFileBytes("good/b.dat", b.Bytes());
    // Runs the tool with its two streams in separate files, which each call overwrites, so they
    // must be read before the next run. env goes in front of the command as a shell assignment and
    // affects that command alone. A run that ends by a signal gives -1 and matches no expected
    // status.
    auto run = [&](const std::string& args, const std::string& env = "") {
        const std::string command = env + " " + tool + " " + args + " > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Broken portals make the exit status 1, yet the graph is still printed in full and the
    // reasons go to the error stream.
    EXPECT_EQ(1, run("graph world"));
    // rfind with position 0 can match just at the start, so this asks whether the output begins
    // with the text.
    EXPECT_EQ(0u, Slurp("out.txt").rfind("// The portals between the levels of world", 0));
    EXPECT_NE(std::string::npos, Slurp("err.txt").find("world/a.dat: portal 1 on (6, 5): "
                                                       "world/gone.dat is not there\n"));
    EXPECT_EQ(0, run("graph good")) << Slurp("err.txt");
    // The totals go to the error stream, which keeps standard output pure DOT that can be piped
    // on.
    EXPECT_EQ("2 levels, 2 portals, 0 broken\n", Slurp("err.txt"));
    EXPECT_EQ(0, run("graph good -o g.dot"));
    // Built from the same relative path as the command was given, because the path is part of the
    // text.
    EXPECT_EQ(LevelGraphDot([] {
                  LevelGraph g;
                  std::string e;
                  BuildLevelGraph("good", g, e);
                  return g;
              }()),
              Slurp("g.dot"));

    // No dot on PATH: said so, and nothing written.
    EXPECT_EQ(1, run("graph good -o g.svg", "PATH=/nonexistent"));
    EXPECT_NE(std::string::npos, Slurp("err.txt").find("Graphviz's dot is not installed"));
    EXPECT_FALSE(std::filesystem::exists("g.svg"));
    // The graph never lands on one of the levels it was read from.
    std::filesystem::create_hard_link("good/a.dat", "linked.dot");
    const std::string before = Slurp("good/a.dat");
    EXPECT_EQ(1, run("graph good -o linked.dot"));
    EXPECT_NE(std::string::npos, Slurp("err.txt").find("linked.dot is one of the levels"));
    EXPECT_EQ(before, Slurp("good/a.dat"));
    // An output name ending in .png and a missing directory argument both give 1, while the
    // argument --svg gives 2.
    EXPECT_EQ(1, run("graph good -o g.png"));
    EXPECT_EQ(1, run("graph"));
    EXPECT_EQ(2, run("graph good --svg"));

    // The rest needs Graphviz. The skip comes this late so that the checks above still run on
    // machines without it.
    if (std::system("command -v dot > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "Graphviz's dot is not installed";
    }
    // The status is 1 because of the broken portals, not because drawing failed: the picture is
    // written and shows the missing level too.
    EXPECT_EQ(1, run("graph world -o world.svg")) << Slurp("err.txt");
    const std::string svg = Slurp("world.svg");
    EXPECT_NE(std::string::npos, svg.find("<svg")) << svg.substr(0, 200);
    EXPECT_NE(std::string::npos, svg.find("gone.dat"));
}
#endif

TEST(LevelGraph, TheDemoLeadsNowhereOnceOnPurpose) {
    // Forward slashes on each platform, so that the path can be joined with "/nowhere.dat" in the
    // reason expected below.
    const std::string assets =
        (std::filesystem::path(TARUK_SOURCE_DIR) / "assets").generic_string();
    LevelGraph graph;
    std::string error;
    ASSERT_TRUE(BuildLevelGraph(assets, graph, error)) << error;
    std::string edges;
    for (const LevelGraphEdge& e : graph.edges) {
        edges += graph.nodes[e.from].name + " " + std::to_string(e.portal) + " -> " +
                 graph.nodes[e.to].name + (e.fault == DestinationFault::None ? "" : " broken") +
                 "\n";
    }
    // "Gallery.DAT" finds gallery.dat, as the game's file layer finds it.
    EXPECT_EQ("gallery.dat 0 -> map.dat\n"
              "map.dat 0 -> map.dat\n"
              "map.dat 1 -> gallery.dat\n"
              "map.dat 2 -> nowhere.dat broken\n",
              edges);
    // Edge 3 is the last line of the list above, map.dat's portal to nowhere.dat.
    EXPECT_EQ(DestinationFault::Missing, graph.edges[3].fault);
    EXPECT_EQ(assets + "/nowhere.dat is not there", graph.edges[3].reason);
    EXPECT_EQ(0u, graph.RejectedLevels());
    // Each of the two levels is entered by an unbroken portal of the other.
    EXPECT_TRUE(graph.Unreached().empty());
}
