// SPDX-License-Identifier: MIT
// The demo world under assets/: every level source builds to the committed file, every
// level loads, every portal leads to a level that loads (but the one meant to fail), the
// sounds its scenes name exist, and a scripted walk through it sees each of its parts.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "built_programs.h"
#include "common/level_document.h"
#include "common/level_text.h"
#include "engine/engine.h"
#include "engine_fixture.h"
#include "game/running_level.h"
#include "level_fixture.h"
#include "world/level_loader.h"
#include "world/scene_script.h"

namespace {

namespace fs = std::filesystem;

// The repository's root, where the demo levels are.
const fs::path kRoot = fs::path(TARUK_SOURCE_DIR);
const fs::path kAssets = kRoot / "assets";
const std::string kMissingLevel = "nowhere.dat"; // the portal that shows the load error

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    const std::string text = ReadText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The demo's level sources, by file stem ("map", "gallery", ...).
std::map<std::string, fs::path> DemoSources() {
    std::map<std::string, fs::path> sources;
    for (const auto& entry : fs::directory_iterator(kAssets)) {
        if (entry.path().extension() == ".txt")
            sources[entry.path().stem().string()] = entry.path();
    }
    return sources;
}

LevelDocument ParseSource(const fs::path& path) {
    LevelDocument doc;
    std::string error;
    EXPECT_TRUE(ParseLevelText(ReadText(path), doc, error)) << path << ": " << error;
    return doc;
}

// Runs with the repository root as the working directory, as the viewer runs the demo.
class InRepositoryRoot {
public:
    InRepositoryRoot() : previous_(fs::current_path()) { fs::current_path(kRoot); }
    ~InRepositoryRoot() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

TEST(DemoLevels, SourcesBuildToTheCommittedFiles) {
    const auto sources = DemoSources();
    ASSERT_TRUE(sources.count("map") && sources.count("gallery"))
        << "assets/map.txt and assets/gallery.txt are the demo";
    for (const auto& [stem, source] : sources) {
        const LevelDocument doc = ParseSource(source);
        const fs::path file = kAssets / (stem + ".dat");
        ASSERT_TRUE(fs::exists(file)) << file << " is not committed beside its source";
        EXPECT_TRUE(EncodeLevel(doc) == ReadBytes(file))
            << file << " differs from what " << source.filename() << " builds";
    }
    for (const auto& entry : fs::directory_iterator(kAssets)) {
        if (entry.path().extension() == ".dat") {
            EXPECT_TRUE(sources.count(entry.path().stem().string()))
                << entry.path() << " has no source beside it";
        }
    }
}

// Tab skips a scene and leaves the camera where it was: no demo scene may stand it in a
// wall or a window at the end of any tick, whether it plays on arrival or is played again
// with C from anywhere. The gallery as it was (gliding from wherever the player stood)
// shows what the level tool warns about.
TEST(DemoLevels, NoSceneLeavesThePlayerInsideAWall) {
    const std::string tool = BuiltProgram("taruk-level");
    SKIP_UNLESS_BUILT(tool);
    const auto build = [&tool](const fs::path& source, const fs::path& out) {
        const std::string command = "'" + tool + "' build '" + source.string() + "' -o '" +
                                    out.string() + "' 2> '" + out.string() + ".err'";
        EXPECT_EQ(std::system(command.c_str()), 0) << source;
        return ReadText(out.string() + ".err");
    };
    ScopedTempDir dir;
    for (const auto& [stem, source] : DemoSources()) {
        const std::string warnings = build(source, dir.path() / (stem + ".dat"));
        EXPECT_EQ(warnings.find("inside a wall"), std::string::npos) << stem << ": " << warnings;
    }

    std::string gallery = ReadText(kAssets / "gallery.txt");
    for (const char* cut : {"event 0 move 160 992 0\n", "event 0 turn 0 0\n"}) {
        const size_t at = gallery.find(cut);
        ASSERT_NE(at, std::string::npos) << cut;
        gallery.erase(at, std::string(cut).size());
    }
    std::ofstream(dir.path() / "old-gallery.txt") << gallery;
    const std::string warnings = build(dir.path() / "old-gallery.txt", dir.path() / "old.dat");
    EXPECT_NE(warnings.find("warning: scene tick "), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("skipping the scene here leaves the player inside a wall"),
              std::string::npos)
        << warnings;
}

// Each level loads with the viewer's loader, and the level tool agrees.
TEST(DemoLevels, EveryLevelLoads) {
#ifndef _WIN32 // the tool runs through a POSIX shell; the Windows script checks it
    const std::string tool = BuiltProgram("taruk-level");
    SKIP_UNLESS_BUILT(tool);
#endif
    InRepositoryRoot root;
    auto e = MakeEngine();
    for (const auto& [stem, source] : DemoSources()) {
        const std::string name = stem + ".dat";
        EXPECT_EQ(LevelError::None, LoadLevelChecked(*e, name.c_str(), kUseStartPose, 0, 0).error)
            << name;
#ifndef _WIN32
        const std::string command = "'" + tool + "' check assets/" + name + " > /dev/null";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "taruk-level check " << name;
#endif
    }
    // Started without an argument the viewer opens assets/map.dat, not the built-in level.
    const LevelDocument map = ParseSource(kAssets / "map.txt");
    e->commandArgument[0] = '\0';
    LoadStartupLevel(*e);
    EXPECT_EQ(map.startX * kTileUnits + kTileUnits / 2, e->world.camera.x);
    EXPECT_EQ(map.startY * kTileUnits + kTileUnits / 2, e->world.camera.y);
    EXPECT_EQ(map.sprites.size(), e->world.level.spriteCount);
}

// True when dir lists an entry of exactly this name, letter case included: the listing
// shows names as written even where opening a file ignores their case.
bool ListedExactly(const fs::path& dir, const std::string& name) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string() == name) return true;
    }
    return false;
}

// Every portal lands on a level that loads at the portal's arrival pose, but the one that
// is there to show the error; at least one destination is spelt in another letter case
// than its file, so only the case-blind lookup finds it. Every sound a scene plays exists.
TEST(DemoLevels, PortalsAndSoundsLeadToFiles) {
    InRepositoryRoot root;
    auto e = MakeEngine();
    int missing = 0;
    int foundIgnoringCase = 0;
    for (const auto& [stem, source] : DemoSources()) {
        const LevelDocument doc = ParseSource(source);
        for (const PortalRecord& p : doc.portals) {
            const std::string dest(p.destName);
            const std::string where = stem + " portal to " + dest;
            const LevelCheck check =
                LoadLevelChecked(*e, p.destName, p.destX, p.destY, p.destAngle);
            if (dest == kMissingLevel) {
                ++missing;
                EXPECT_FALSE(fs::exists(kAssets / dest)) << where;
                EXPECT_EQ(LevelError::OpenFailed, check.error) << where;
                continue;
            }
            EXPECT_EQ(LevelError::None, check.error) << where;
            if (!ListedExactly(kAssets, dest)) ++foundIgnoringCase;
        }
        for (const SceneEvent& event : doc.events) {
            if (event.opcode != OpSound || event.p1 == UINT32_MAX) continue;
            ASSERT_LT(event.p1, doc.messages.size()) << stem;
            const fs::path sound = kAssets / "sounds" / doc.messages[event.p1].text;
            EXPECT_TRUE(fs::is_regular_file(sound)) << stem << ": " << sound;
        }
    }
    EXPECT_EQ(1, missing) << "one portal leads to " << kMissingLevel;
    EXPECT_LE(1, foundIgnoringCase) << "no destination needs the case-blind lookup";
}

// The walk runs taruk-replay through a POSIX shell; on Windows the script replays the
// demo with taruk-replay.exe.
#ifndef _WIN32

// One line of a taruk-replay trace, as its fields.
using TraceLine = std::map<std::string, std::string>;

std::vector<TraceLine> ParseTrace(const std::string& text) {
    std::vector<TraceLine> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        TraceLine fields;
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            const size_t eq = word.find('=');
            if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
        }
        lines.push_back(fields);
    }
    return lines;
}

std::string Centre(int32_t tile) {
    return std::to_string(tile * kTileUnits + kTileUnits / 2);
}

// The walk the README describes, on the real frame loop: through the start room's door,
// onto the hidden portal, through the courtyard's door into the portal that leads nowhere,
// up the east wing into the gallery, whose scene plays by itself and ends back home.
TEST(DemoLevels, WalkThroughTheDemo) {
    const std::string tool = BuiltProgram("taruk-replay");
    SKIP_UNLESS_BUILT(tool);
    const LevelDocument map = ParseSource(kAssets / "map.txt");
    const LevelDocument gallery = ParseSource(kAssets / "gallery.txt");
    ASSERT_EQ(3u, map.portals.size());
    const PortalRecord& hidden = map.portals[0];
    const PortalRecord& toGallery = map.portals[1];
    ASSERT_EQ(0, map.tiles[hidden.tileY * kMapSize + hidden.tileX]) << "hidden: an empty tile";
    ASSERT_EQ(TilePortal, map.tiles[toGallery.tileY * kMapSize + toGallery.tileX]);
    ASSERT_EQ(1, toGallery.fade);
    ASSERT_EQ(1, gallery.sceneFlags) << "the gallery's scene plays by itself";
    ASSERT_FALSE(gallery.portals.empty());

    ScopedTempDir dir;
    std::ofstream("keys.txt") << "0-79 W\n80 E\n81-277 W\n"   // the door, into the hall
                                 "278-309 RIGHT\n312-322 W\n" // onto the hidden portal
                                 "323-354 RIGHT\n355-494 W\n" // to the courtyard door
                                 "495 E\n497-690 W\n"         // into the portal to nowhere
                                 "725-754 S\n755-786 LEFT\n787-978 W\n" // up the east wing
                                 "979-1010 RIGHT\n1011-1050 W\n";       // into the gallery
    const std::string command = "cd '" + kRoot.string() + "' && '" + tool +
                                "' --frames 2300 --input '" + (dir.path() / "keys.txt").string() +
                                "' --trace '" + (dir.path() / "trace.txt").string() + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
    const std::vector<TraceLine> trace = ParseTrace(ReadText(dir.path() / "trace.txt"));
    ASSERT_EQ(2300u, trace.size());

    const std::string home = "2c3440";
    const std::string galleryCeiling = "1c1430";
    ASSERT_EQ(home, trace[0].at("ceiling"));
    enum Step { Hidden, Nowhere, Gallery, Scene, Back, Done };
    int step = Hidden;
    bool chime = false, hum = false, cyrillic = false, black = false;
    for (size_t i = 1; i < trace.size() && step != Done; ++i) {
        const TraceLine& t = trace[i];
        switch (step) {
        case Hidden: // an immediate change, no fade
            if (t.at("x") == Centre(hidden.destX) && t.at("y") == Centre(hidden.destY) &&
                t.at("angle") == std::to_string(hidden.destAngle)) {
                EXPECT_EQ("0", t.at("transition")) << "frame " << i;
                EXPECT_EQ("0", trace[i - 1].at("transition")) << "frame " << i;
                step = Nowhere;
            }
            break;
        case Nowhere: // a faded change that fails: the same level and the message
            if (t.at("loaderror") == "180") {
                EXPECT_EQ(home, t.at("ceiling")) << "frame " << i;
                step = Gallery;
            }
            break;
        case Gallery:
            if (t.at("ceiling") == galleryCeiling) step = Scene;
            break;
        case Scene:
            if (t.at("scene") == "1") {
                chime = chime || t.at("sound") == "once:assets\\sounds\\chime.wav";
                hum = hum || t.at("sound") == "loop:assets\\sounds\\hum.wav";
                black = black || t.at("fade") == "16";
                const int caption = std::stoi(t.at("caption"));
                if (caption >= 0) {
                    for (const char c : std::string(gallery.messages.at(caption).text)) {
                        cyrillic = cyrillic || static_cast<uint8_t>(c) >= 0xC0; // А..я
                    }
                }
            }
            if (t.at("ceiling") == home) step = Back;
            break;
        case Back: // arrived through the gallery's portal, the scene over
            EXPECT_EQ(Centre(gallery.portals[0].destX), t.at("x")) << "frame " << i;
            EXPECT_EQ(Centre(gallery.portals[0].destY), t.at("y")) << "frame " << i;
            EXPECT_EQ("0", t.at("scene")) << "frame " << i;
            EXPECT_EQ("-", t.at("sound")) << "frame " << i;
            step = Done;
            break;
        }
    }
    EXPECT_EQ(Done, step) << "the walk stopped before step " << step
                          << " (0 hidden portal, 1 missing level, 2 gallery, 3 scene, 4 home)";
    EXPECT_TRUE(chime) << "the gallery's scene plays the chime";
    EXPECT_TRUE(hum) << "the gallery's scene loops the hum";
    EXPECT_TRUE(cyrillic) << "the gallery's scene shows a Cyrillic caption";
    EXPECT_TRUE(black) << "the gallery's scene fades to black";
}
#endif // _WIN32

} // namespace
