// SPDX-License-Identifier: MIT
// The editor on a level opened by its full path from another working folder (as
// Explorer's "Open with" starts it): the checks, the arrival map and the batch mode look
// in the level's own folder, and the play-test's game starts in the root of its set.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/child_process.h"
#include "common/level_text.h"
#include "common/utf8_path.h"
#include "edit/model/batch_script.h"
#include "edit/model/edit_paths.h"
#include "edit/model/level_checks.h"
#include "edit/model/level_files.h"
#include "edit/model/level_session.h"
#include "level_fixture.h"
#include "platform_support.h"
#include "world/scene_script.h"

#ifdef _WIN32
#include <windows.h>

#include "edit/platform/edit_platform.h"
#endif

namespace fs = std::filesystem;

namespace {

std::string Generic(const fs::path& p) {
    return GenericUtf8FromPath(p);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// SET/assets/ with room.dat, whose portal 0 leads to gallery.dat (there), portal 1 to
// nowhere.dat (not there), and whose scene plays sounds/door.wav (there); the working
// folder is SET/elsewhere, which has an assets/ of its own without any of them.
struct LevelSetElsewhere {
    ScopedTempDir dir;
    fs::path set = dir.path() / "set";
    fs::path assets = set / "assets";
    std::string room = Generic(assets / "room.dat");
    LevelDocument doc = NewLevelDocument();
    LevelSetElsewhere() {
        doc.tiles[TileIndex(7, 1)] = TilePortal;
        doc.portals.push_back(FixturePortal(7, 1, "gallery.dat", 3, 3, 0, 1));
        doc.tiles[TileIndex(9, 1)] = TilePortal;
        doc.portals.push_back(FixturePortal(9, 1, "nowhere.dat", 3, 3, 0, 1));
        doc.messages.push_back(FixtureMessage("door.wav"));
        doc.events = {FixtureEvent(0, OpSound, 0), FixtureEvent(10, OpEnd)};
        WriteFileBytes(assets / "room.dat", EncodeLevel(doc));
        WriteFileBytes(assets / "gallery.dat", EncodeLevel(NewLevelDocument()));
        WriteFileBytes(assets / "sounds" / "door.wav", {'R', 'I', 'F', 'F'});
        fs::create_directories(set / "elsewhere" / "assets");
        fs::current_path(set / "elsewhere"); // ScopedTempDir goes back at the end
    }
};

std::vector<std::string> Texts(const std::vector<LevelProblem>& problems) {
    std::vector<std::string> out;
    for (const LevelProblem& p : problems) out.push_back(p.text);
    return out;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

} // namespace

TEST(EditFolder, ALevelOpenedByItsFullPathIsCheckedInItsOwnFolder) {
    LevelSetElsewhere world;
    const LevelPaths paths = PathsForLevel(world.room, "assets");
    const OpenedLevel opened = ReadLevelPair(paths, world.room, OpenPick::Auto);
    ASSERT_EQ(OpenedLevel::Opened, opened.kind) << opened.message;

    // The working folder's assets/ knows none of the level's files: every lookup there
    // is a false alarm, the fault this folder rule is about.
    CheckContext here;
    const std::string wrong = Joined(Texts(CheckLevelDocument(opened.doc, here)));
    EXPECT_TRUE(Contains(wrong, "gallery.dat") && Contains(wrong, "door.wav")) << wrong;

    CheckContext ctx;
    ctx.assetsDir = LevelFolderOf(paths.dat);
    EXPECT_EQ(Generic(fs::absolute(world.assets)), ctx.assetsDir);
    std::vector<std::string> destination;
    for (const LevelProblem& p : CheckLevelDocument(opened.doc, ctx)) {
        EXPECT_FALSE(Contains(p.text, "door.wav") || Contains(p.text, "gallery.dat")) << p.text;
        if (p.destination) destination.push_back(p.text);
    }
    // The one real fault, named as ever ("assets/nowhere.dat", not the whole path).
    ASSERT_EQ(1u, destination.size()) << Joined(destination);
    EXPECT_EQ(0u, destination[0].rfind(
                      ShownPath("portal 1: the destination assets/nowhere.dat is not there"), 0))
        << destination[0];

    // The arrival pop-up shows the destination's map from the same folder.
    const ArrivalMap map = ReadArrivalMap(opened.doc, opened.doc.portals[0], ctx);
    EXPECT_EQ(ShownPath("assets/gallery.dat"), map.shownName);
    EXPECT_TRUE(map.unusable.empty()) << map.unusable;
    EXPECT_TRUE(map.level.decoded);
}

TEST(EditFolder, TheFolderAndTheRootOfItsLevelSet) {
    LevelSetElsewhere world;
    const std::string elsewhere = Generic(fs::absolute(world.set / "elsewhere"));
    const std::string set = Generic(fs::absolute(world.set));
    const struct {
        std::string level;
        std::string folder; // LevelFolderOf
        std::string root;   // LevelSetRoot of that folder
    } cases[] = {
        // The working folder's own assets/ keeps its short name, by any path to it.
        {"assets/a.dat", "assets", elsewhere},
        {elsewhere + "/assets/a.dat", "assets", elsewhere},
        {"./assets/../assets/a.dat", "assets", elsewhere},
        {world.room, Generic(fs::absolute(world.assets)), set},
        {"../assets/room.dat", Generic(fs::absolute(world.assets)), set},
        // A level beside the working folder's assets/: its folder is not called assets.
        {"a.dat", elsewhere, ""},
        // Any letter case of the name, as the game finds assets\ in any case.
        {Generic(world.set / "Levels" / "ASSETS" / "b.dat"),
         Generic(fs::absolute(world.set / "Levels" / "ASSETS")), Generic(world.set / "Levels")},
        {Generic(world.set / "assetsx" / "c.dat"), Generic(world.set / "assetsx"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const std::string folder = LevelFolderOf(c.level);
        EXPECT_EQ(c.folder, folder);
        EXPECT_EQ(c.root, GenericUtf8FromPath(PathFromUtf8(LevelSetRoot(folder))));
    }
}

TEST(EditFolder, TheBatchModeWorksBesideALevelGivenByItsFullPath) {
    LevelSetElsewhere world;
    // `check` looks in the level's folder; `open gallery`, a bare name, opens the
    // gallery beside it; the saves go there, and nothing into the working folder.
    std::string out, err;
    const int code = RunBatchScript("s.txt", "check\nopen gallery\npaint 3 4 2\nsave\ncheck\n",
                                    world.room, "assets", out, err);
    ASSERT_EQ(0, code) << err;
    const std::string checks = out.substr(0, out.find("Saved "));
    EXPECT_TRUE(Contains(checks, ShownPath("the destination assets/nowhere.dat is not there")))
        << out;
    EXPECT_FALSE(Contains(checks, "gallery.dat") || Contains(checks, "door.wav")) << out;
    // Both checks end in "ok": the nowhere portal is a warning, and the gallery has none.
    EXPECT_TRUE(checks.size() >= 6 && checks.compare(checks.size() - 6, 6, "ok\nok\n") == 0) << out;
    EXPECT_TRUE(Contains(out, "Saved " + Generic(world.assets / "gallery.txt"))) << out;

    LevelDocument expected = NewLevelDocument();
    expected.tiles[TileIndex(3, 4)] = 2;
    std::ifstream in(world.assets / "gallery.dat", std::ios::binary);
    const std::vector<uint8_t> saved{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    EXPECT_EQ(EncodeLevel(expected), saved);
    EXPECT_TRUE(fs::exists(world.assets / "gallery.txt"));
    EXPECT_TRUE(fs::is_empty(world.set / "elsewhere" / "assets"));

    // `new` and `save-as` give the level its folder too: the next bare name is there.
    const std::string made = Generic(world.set / "other" / "assets" / "fresh.txt");
    fs::create_directories(world.set / "other" / "assets");
    out.clear();
    ASSERT_EQ(0, RunBatchScript("s.txt", "new " + made + "\nsave\nsave-as twin\n", "", "assets",
                                out, err))
        << err;
    EXPECT_TRUE(fs::exists(world.set / "other" / "assets" / "twin.dat"));
    EXPECT_FALSE(fs::exists("twin.dat") || fs::exists("assets/twin.dat"));
}

// The play-test's game runs in the root of the level's set: the working directory a child
// is started in.
TEST(EditFolder, AChildStartsInTheWorkingDirectoryItIsGiven) {
    ScopedTempDir dir;
    fs::create_directories("root/assets");
    const std::string root = Generic(fs::absolute("root"));
#ifdef _WIN32
    wchar_t system[MAX_PATH];
    ASSERT_NE(0u, GetSystemDirectoryW(system, MAX_PATH));
    const std::string program = Utf8FromPath(fs::path(system) / L"cmd.exe");
    const std::string argument = "/c cd > where.txt";
#else
    const std::string program = "/bin/sh";
    const std::string argument = Generic(fs::absolute("where.sh"));
    std::ofstream(argument) << "pwd > where.txt\n";
#endif
    for (const std::string& in : {root, std::string()}) {
        SCOPED_TRACE(in);
        ChildProcess child;
        std::string error;
        ASSERT_TRUE(StartChild(program, argument, child, error, in)) << error;
        ASSERT_TRUE(CollectChild(child, true));
        EXPECT_EQ(0, child.exitCode) << child.description;
        const fs::path written = in.empty() ? fs::path("where.txt") : fs::path("root/where.txt");
        std::ifstream file(written);
        std::string shown;
        std::getline(file, shown);
        while (!shown.empty() && (shown.back() == '\r' || shown.back() == ' ')) shown.pop_back();
        EXPECT_TRUE(fs::equivalent(PathFromUtf8(shown),
                                   in.empty() ? fs::current_path() : PathFromUtf8(root)))
            << shown;
    }
    // A working directory that is not there is an error that names it, not a start
    // somewhere else.
    ChildProcess child;
    std::string error;
    EXPECT_FALSE(StartChild(program, argument, child, error, root + "/gone"));
    EXPECT_TRUE(Contains(error, "gone")) << error;
}

#ifdef _WIN32
// The play-test's own start on Windows (out of the editor's job), in the root it is given.
TEST(EditFolder, APlayTestStartsInTheWorkingDirectoryItIsGiven) {
    ScopedTempDir dir;
    fs::create_directories("root");
    wchar_t system[MAX_PATH];
    ASSERT_NE(0u, GetSystemDirectoryW(system, MAX_PATH));
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(StartPlayTest(Utf8FromPath(fs::path(system) / L"cmd.exe"), "/c cd > where.txt",
                              child, error, Utf8FromPath(fs::absolute("root"))))
        << error;
    ASSERT_TRUE(CollectChild(child, true));
    EXPECT_TRUE(fs::exists("root/where.txt"));
    EXPECT_FALSE(fs::exists("where.txt"));
}
#endif
