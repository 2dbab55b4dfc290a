// SPDX-License-Identifier: MIT
// The level loader: every rule of its check order rejects a file and leaves the world
// as it was; the files at the edges of the rules load; the commit places the camera,
// the colours and the scene; path resolution, file access and the startup level.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "game/running_level.h"
#include "level_cases.h"
#include "level_fixture.h"
#include "scene/scene_player.h"
#include "world/builtin_level.h"
#include "world/level_loader.h"
#include "world/scene_script.h"

namespace {

// Everything a load may change, compared in full (tables past their counts too).
struct WorldSnapshot {
    // Held by value, so the snapshot keeps the old contents while the engine's own level is
    // replaced.
    Level level;
    Camera camera;
    int32_t lastTileIndex;
    int32_t loadErrorFrames;
    SceneState scene;
    TransitionState transitionState;
};

// The values are matched to the fields of WorldSnapshot by position. lastTileIndex and
// loadErrorFrames are both int32_t, so swapping them would compile without complaint.
WorldSnapshot Snapshot(const Engine& e) {
    return {e.world.level,           e.world.camera, e.world.lastTileIndex,
            e.world.loadErrorFrames, e.scene,        e.world.transitionState};
}

// Uses non-fatal checks, so one run shows each difference, labelled with the case in what. A field
// added to Level, Camera or SceneState is compared only once it gets a line of its own here.
void ExpectSameWorld(const WorldSnapshot& a, const WorldSnapshot& b, const std::string& what) {
    const Level& x = a.level;
    const Level& y = b.level;
    // Compares whole arrays by sizeof, not by the counts, so a stray write past the last used
    // entry is noticed too.
    EXPECT_EQ(0, std::memcmp(x.tiles, y.tiles, sizeof(x.tiles))) << what;
    EXPECT_EQ(0, std::memcmp(x.sprites, y.sprites, sizeof(x.sprites))) << what;
    EXPECT_EQ(0, std::memcmp(x.portals, y.portals, sizeof(x.portals))) << what;
    EXPECT_EQ(0, std::memcmp(x.events, y.events, sizeof(x.events))) << what;
    EXPECT_EQ(0, std::memcmp(x.messages, y.messages, sizeof(x.messages))) << what;
    EXPECT_EQ(x.spriteCount, y.spriteCount) << what;
    EXPECT_EQ(x.portalCount, y.portalCount) << what;
    EXPECT_EQ(x.eventCount, y.eventCount) << what;
    EXPECT_EQ(x.messageCount, y.messageCount) << what;
    EXPECT_EQ(x.sceneFlags, y.sceneFlags) << what;
    EXPECT_EQ(x.ceilingColour, y.ceilingColour) << what;
    EXPECT_EQ(x.floorColour, y.floorColour) << what;
    EXPECT_EQ(a.camera.x, b.camera.x) << what;
    EXPECT_EQ(a.camera.y, b.camera.y) << what;
    EXPECT_EQ(a.camera.angle, b.camera.angle) << what;
    EXPECT_EQ(a.lastTileIndex, b.lastTileIndex) << what;
    EXPECT_EQ(a.loadErrorFrames, b.loadErrorFrames) << what;
    EXPECT_EQ(a.scene.active, b.scene.active) << what;
    EXPECT_EQ(a.scene.autoplayPending, b.scene.autoplayPending) << what;
    EXPECT_EQ(a.scene.captionIndex, b.scene.captionIndex) << what;
    EXPECT_EQ(a.scene.sceneFade, b.scene.sceneFade) << what;
    EXPECT_EQ(a.transitionState, b.transitionState) << what;
}

// A case can change the level at two stages: edit alters the fixture before it is turned into
// bytes, and editBytes alters the finished bytes, for example to cut them short. Either may be
// null; with both null the result is the default level.
std::vector<uint8_t> CaseBytes(const LevelCase& c) {
    LevelFixture level;
    if (c.edit != nullptr) c.edit(level);
    std::vector<uint8_t> bytes = level.Bytes();
    if (c.editBytes != nullptr) c.editBytes(bytes);
    return bytes;
}

// An engine holding a distinctive level, in the middle of a scene and of the
// failed-level-change message, so that any change a rejected load makes shows.
std::unique_ptr<Engine> EngineWithLevel() {
    auto e = std::make_unique<Engine>();
    LevelFixture base = FullLevelFixture();
    base.startX = 7;
    base.startY = 9;
    base.startAngle = 300;
    base.ceilingColour = 0x102030;
    WriteLevelFixture(base, "base.dat");
    // The load has to come before the assignments below, because a successful load clears
    // loadErrorFrames and stops the scene, which would wipe these marks.
    EXPECT_EQ(1u, LoadLevel(*e, "base.dat", kUseStartPose, 0, 0));
    e->world.loadErrorFrames = 77;
    e->scene.active = 1;
    e->scene.captionIndex = 3;
    e->scene.sceneFade = 9;
    e->world.transitionState = TransitionState::Loading;
    return e;
}

} // namespace

// One engine serves all the cases, which works because a rejected load must leave nothing behind
// for the next case.
TEST(LevelLoader, EachRuleRejectsTheFileAndKeepsTheWorld) {
    ScopedTempDir dir;
    auto e = EngineWithLevel();
    for (const LevelCase& c : kLevelRejectCases) {
        WriteFileBytes("assets/case.dat", CaseBytes(c));
        const WorldSnapshot before = Snapshot(*e);
        // LoadLevelChecked tells which rule failed, while LoadLevel reduces the result to 0 or 1.
        // Both run between the two snapshots, so the comparison covers both.
        LevelCheck check = LoadLevelChecked(*e, "case.dat", c.destX, c.destY, c.destAngle);
        // The casts to int let the test library print the two values when they differ.
        EXPECT_EQ(static_cast<int>(c.error), static_cast<int>(check.error)) << c.name;
        EXPECT_EQ(static_cast<int>(c.scene), static_cast<int>(check.scene)) << c.name;
        EXPECT_EQ(0u, LoadLevel(*e, "case.dat", c.destX, c.destY, c.destAngle)) << c.name;
        ExpectSameWorld(before, Snapshot(*e), c.name);
    }
}

TEST(LevelLoader, EdgeCasesLoad) {
    ScopedTempDir dir;
    for (const LevelCase& c : kLevelAcceptCases) {
        // A fresh engine for each case, since an accepted load replaces the level and clears the
        // marks that show what the load changed.
        auto e = EngineWithLevel();
        WriteFileBytes("assets/case.dat", CaseBytes(c));
        LevelCheck check = LoadLevelChecked(*e, "case.dat", c.destX, c.destY, c.destAngle);
        ASSERT_EQ(static_cast<int>(LevelError::None), static_cast<int>(check.error))
            << c.name << " index " << check.index << " value " << check.value;
        // The expected pose is the default fixture's start, tile (2, 2) with angle 0, unless the
        // case gives a destination. An accept case that moved the start pose would need other
        // numbers here.
        const bool start = c.destX == kUseStartPose;
        const int32_t column = start ? 2 : static_cast<int32_t>(c.destX);
        const int32_t row = start ? 2 : static_cast<int32_t>(c.destY);
        // Tiles are 64 units wide and the camera stands in the middle of one: column 2 gives 2 *
        // 64 + 32 = 160.
        EXPECT_EQ(column * 64 + 32, e->world.camera.x) << c.name;
        EXPECT_EQ(row * 64 + 32, e->world.camera.y) << c.name;
        EXPECT_EQ(start ? 0 : static_cast<int32_t>(c.destAngle), e->world.camera.angle) << c.name;
        // Tiles are numbered row by row, 32 to a row, so (2, 2) is 2 * 32 + 2 = 66.
        EXPECT_EQ(row * 32 + column, e->world.lastTileIndex) << c.name;
        EXPECT_EQ(0, e->world.loadErrorFrames) << c.name;
    }
}

// A file that shrinks between measuring and reading: each of the five body reads
// falls short in turn.
TEST(LevelLoader, ShortBodyReadsReject) {
    LevelFixture level = FullLevelFixture();
    const std::vector<uint8_t> bytes = level.Bytes();
    // Each readable value ends one byte before the end of a section. The header and tiles take 38
    // + 32 * 32 = 1062 bytes, the sprites end at 1830, the portals at 2502 and the events at 4550.
    // With 1829 bytes, for instance, the tiles are read in full and the sprites fall one byte
    // short.
    struct {
        size_t readable;
        LevelError error;
    } cases[] = {
        {1062 - 1, LevelError::ShortTiles},
        {1062 + 24 * 32 - 1, LevelError::ShortSprites},
        {1062 + 24 * 32 + 42 * 16 - 1, LevelError::ShortPortals},
        {1062 + 24 * 32 + 42 * 16 + 16 * 128 - 1, LevelError::ShortEvents},
        {bytes.size() - 1, LevelError::ShortMessages},
    };
    auto staging = std::make_unique<LoaderStaging>();
    for (const auto& c : cases) {
        ByteSource source = MemorySource(bytes.data(), c.readable);
        // Set after MemorySource, so that the source announces the full size but delivers fewer
        // bytes. With the true size, the file would be refused by the size check before a body
        // read could fall short.
        source.size = bytes.size();
        StagedLevel staged;
        LevelCheck check = ParseLevel(source, *staging, kUseStartPose, 0, 0, staged);
        EXPECT_EQ(static_cast<int>(c.error), static_cast<int>(check.error))
            << "readable " << c.readable;
    }
    // The same bytes, read whole through the same staging buffers, must parse. This shows that the
    // failures came from the short reads and that they leave nothing in staging that harms the
    // next parse.
    ByteSource whole = MemorySource(bytes.data(), bytes.size());
    StagedLevel staged;
    EXPECT_EQ(static_cast<int>(LevelError::None),
              static_cast<int>(ParseLevel(whole, *staging, kUseStartPose, 0, 0, staged).error));
}

TEST(LevelLoader, CommitInstallsLevelCameraAndScene) {
    ScopedTempDir dir;
    auto e = EngineWithLevel();
    // The old level had 32 sprites and 32 messages; the new one keeps fewer.
    LevelFixture next;
    // The top byte of each colour is set on purpose: the load must keep the low 24 bits, giving
    // 0x123456 and 0xABCDEF below.
    next.ceilingColour = 0xFF123456;
    next.floorColour = 0x80ABCDEF;
    next.sceneFlags = kSceneAutoplay;
    // The load below arrives on (3, 4), so this also proves that an open door is a valid place to
    // arrive.
    next.SetTile(3, 4, TileDoorOpen);
    next.sprites = {FixtureSprite(300, 400, 11, 0)};
    next.portals = {FixturePortal(8, 8, "back.dat", 1, 1, 256, 1)};
    next.messages = {FixtureMessage("Hello\nworld"), FixtureMessage("wind.wav")};
    next.events = {FixtureEvent(0, OpCaption, 0, 30), FixtureEvent(40, OpEnd)};
    WriteLevelFixture(next, "next.dat");
    // Must be copied before the load. Taken afterwards, it would be compared with itself and prove
    // nothing. Entry 5 lies past the single sprite of the new level.
    const SpriteRecord oldSprite5 = e->world.level.sprites[5];

    ASSERT_EQ(1u, LoadLevel(*e, "next.dat", 3, 4, 128));
    const Level& l = e->world.level;
    // Column 3 gives 3 * 64 + 32 = 224, row 4 gives 4 * 64 + 32 = 288, and the tile index is 4 *
    // 32 + 3 = 131.
    EXPECT_EQ(224, e->world.camera.x);
    EXPECT_EQ(288, e->world.camera.y);
    EXPECT_EQ(128, e->world.camera.angle);
    EXPECT_EQ(131, e->world.lastTileIndex);
    EXPECT_EQ(0, e->world.loadErrorFrames);
    EXPECT_EQ(0x123456u, l.ceilingColour);
    EXPECT_EQ(0xABCDEFu, l.floorColour);
    EXPECT_EQ(0, std::memcmp(l.tiles, next.tiles, sizeof(l.tiles)));
    EXPECT_EQ(1u, l.spriteCount);
    EXPECT_EQ(300, l.sprites[0].x);
    EXPECT_EQ(11u, l.sprites[0].texture);
    EXPECT_EQ(0, std::memcmp(&oldSprite5, &l.sprites[5], sizeof(SpriteRecord)))
        << "entries past the count stay";
    EXPECT_EQ(1u, l.portalCount);
    EXPECT_STREQ("back.dat", l.portals[0].destName);
    EXPECT_EQ(2u, l.eventCount);
    EXPECT_EQ(40, l.events[1].tick);
    EXPECT_EQ(2u, l.messageCount);
    EXPECT_STREQ("Hello\nworld", l.messages[0].text);
    EXPECT_EQ(kSceneAutoplay, l.sceneFlags);
    // The running scene was stopped and the new one is due to start by itself.
    EXPECT_EQ(0u, e->scene.active);
    // The caption index was 3 before the load; -1 means that no caption is shown, as 0 is a valid
    // message index.
    EXPECT_EQ(-1, e->scene.captionIndex);
    EXPECT_EQ(0u, e->scene.sceneFade);
    EXPECT_EQ(1u, e->scene.autoplayPending);
    EXPECT_EQ((TransitionState::Loading), e->world.transitionState) << "not the loader's";

    // Without the flag nothing is pending; kUseStartPose ignores the other arguments.
    next.sceneFlags = 0;
    next.startX = 5;
    next.startY = 6;
    next.startAngle = 7;
    WriteLevelFixture(next, "next.dat");
    // Row 99 lies outside the 32 rows, so the load would be refused if the destination were looked
    // at.
    ASSERT_EQ(1u, LoadLevel(*e, "next.dat", kUseStartPose, 99, 999));
    // The load before this one left autoplayPending at 1, so the loader has to clear it and not
    // merely leave it unset.
    EXPECT_EQ(0u, e->scene.autoplayPending);
    EXPECT_EQ(5 * 64 + 32, e->world.camera.x);
    EXPECT_EQ(6 * 64 + 32, e->world.camera.y);
    EXPECT_EQ(7, e->world.camera.angle);
    EXPECT_EQ(6 * 32 + 5, e->world.lastTileIndex);
}

TEST(LevelLoader, Version1ShiftsPositionsAndHasNoPortals) {
    ScopedTempDir dir;
    auto e = std::make_unique<Engine>();
    LevelFixture v1;
    v1.version = 1;
    v1.portalCountField = 3; // ignored in version 1
    // Version 1 stores positions with 16 fraction bits, and loading drops the fraction without
    // rounding: 200 * 65536 + 65535 becomes 200, not 201. The value 2047 is the last unit inside
    // the level, as 32 tiles of 64 units make 2048.
    v1.sprites = {FixtureSprite(160 * 65536, 200 * 65536 + 65535, 1),
                  FixtureSprite(2047 * 65536 + 12345, 0, 2)};
    v1.portals = {FixturePortal(5, 5, "x.dat", 1, 1)}; // not written in version 1
    const std::vector<uint8_t> bytes = v1.Bytes();
    // The header and tiles plus two sprites of 24 bytes. This confirms that the fixture wrote no
    // portal, so the count of 3 in the header promises data that isn't there.
    ASSERT_EQ(1062u + 48u, bytes.size());
    WriteFileBytes("assets/v1.dat", bytes);
    ASSERT_EQ(1u, LoadLevel(*e, "v1.dat", kUseStartPose, 0, 0));
    EXPECT_EQ(2u, e->world.level.spriteCount);
    EXPECT_EQ(160, e->world.level.sprites[0].x);
    EXPECT_EQ(200, e->world.level.sprites[0].y);
    EXPECT_EQ(2047, e->world.level.sprites[1].x);
    EXPECT_EQ(0u, e->world.level.portalCount);
    EXPECT_EQ(0u, e->world.level.eventCount);
}

TEST(LevelLoader, VersionsBelow4IgnoreTheSceneFields) {
    ScopedTempDir dir;
    auto e = std::make_unique<Engine>();
    LevelFixture v3;
    v3.version = 3;
    // The counts promise events and messages that the file doesn't contain, and reserved is not
    // zero. The load can succeed only if these fields are ignored for version 3.
    v3.eventCountField = 5;
    v3.messageCountField = 6;
    v3.sceneFlags = kSceneAutoplay;
    v3.reserved = 0xFFFFFFFF;
    WriteLevelFixture(v3, "v3.dat");
    ASSERT_EQ(1u, LoadLevel(*e, "v3.dat", kUseStartPose, 0, 0));
    EXPECT_EQ(0u, e->world.level.eventCount);
    EXPECT_EQ(0u, e->world.level.messageCount);
    EXPECT_EQ(0u, e->world.level.sceneFlags);
    EXPECT_EQ(0u, e->scene.autoplayPending);
}

// A name stays as it is when it starts with a slash or backslash, with a drive, or with "assets"
// in any letter case followed by a separator. Other names get "assets\" in front. The entries
// "assetsx.dat" and "assets" show that the separator is required. An empty or null name gives the
// default map.
TEST(LevelPath, ResolvesNamesAsDocumented) {
    struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"level2.dat", "assets\\level2.dat"},
        {"Assets/level2.dat", "Assets/level2.dat"},
        {"aSSeTs\\x.dat", "aSSeTs\\x.dat"},
        {"C:\\maps\\a.dat", "C:\\maps\\a.dat"},
        {"\\maps\\a.dat", "\\maps\\a.dat"},
        {"/maps/a.dat", "/maps/a.dat"},
        {"assetsx.dat", "assets\\assetsx.dat"},
        {"assets", "assets\\assets"},
        {"", "assets\\map.dat"},
        {nullptr, "assets\\map.dat"},
    };
    for (const auto& c : cases) {
        char path[kResolvedPathBytes];
        uint32_t length = 0;
        ASSERT_TRUE(ResolveLevelPath(c.name, path, length)) << (c.name ? c.name : "(none)");
        EXPECT_STREQ(c.path, path) << (c.name ? c.name : "(none)");
        // The reported length leaves out the terminator.
        EXPECT_EQ(std::strlen(c.path), length);
    }
    // 258 characters with the prefix fit; 259 do not, whether or not the prefix is added.
    char path[kResolvedPathBytes];
    uint32_t length = 0;
    // The prefix has 7 characters, so 251 make 258 and fit, while 252 make 259. The needed length
    // is reported even when the path is refused.
    EXPECT_TRUE(ResolveLevelPath(std::string(251, 'a').c_str(), path, length));
    EXPECT_EQ(258u, length);
    EXPECT_FALSE(ResolveLevelPath(std::string(252, 'a').c_str(), path, length));
    EXPECT_EQ(259u, length);
    // The leading slash keeps the prefix away, so the limit applies to the name itself.
    std::string absolute(258, 'a');
    absolute[0] = '/';
    EXPECT_TRUE(ResolveLevelPath(absolute.c_str(), path, length));
    absolute += 'a';
    EXPECT_FALSE(ResolveLevelPath(absolute.c_str(), path, length));
    EXPECT_FALSE(ResolveLevelPath(std::string(100000, 'a').c_str(), path, length));
}

TEST(LevelLoader, PathLengthLimitAppliesBeforeOpening) {
    ScopedTempDir dir;
    auto e = std::make_unique<Engine>();
    LevelFixture level;
    // Both files exist; only the one whose resolved path has 258 characters loads.
    const std::string fits = std::string(247, 'f') + ".dat"; // 7 + 251 = 258
    const std::string over = std::string(248, 'o') + ".dat"; // 7 + 252 = 259
    WriteLevelFixture(level, fits);
    WriteLevelFixture(level, over);
    EXPECT_EQ(1u, LoadLevel(*e, fits.c_str(), kUseStartPose, 0, 0));
    // The file exists and its own name is short enough for the file system, so this error can come
    // only from the limit on the resolved path.
    EXPECT_EQ(static_cast<int>(LevelError::PathTooLong),
              static_cast<int>(LoadLevelChecked(*e, over.c_str(), kUseStartPose, 0, 0).error));
}

TEST(LevelLoader, UnreadableFilesRejectSilently) {
    ScopedTempDir dir;
    auto e = EngineWithLevel();
    std::filesystem::create_directories("assets/folder.dat");
#ifndef _WIN32 // Windows has no named pipes in the file system
    // A plain open of a pipe for reading waits until somebody opens it for writing. The loader has
    // to refuse it without waiting, or this test would hang.
    ASSERT_EQ(0, mkfifo("assets/pipe.dat", 0600));
#endif
    // An empty file opens without trouble, so it must fail at the header and not at opening.
    WriteFileBytes("assets/empty.dat", {});
    // A sparse file 4 GiB longer than a valid level: its low 32 bits of size match.
    LevelFixture level;
    WriteLevelFixture(level, "huge.dat");
    // Extending the file this way needs next to no disk space on file systems with sparse files. A
    // size cut to 32 bits would come out as 1062, exactly that of a level with no sprites, and the
    // file would be accepted.
    std::filesystem::resize_file("assets/huge.dat", (uint64_t{1} << 32) + 1062);
    struct {
        const char* name;
        LevelError error;
    } cases[] = {
        {"missing.dat", LevelError::OpenFailed}, {"folder.dat", LevelError::OpenFailed},
#ifndef _WIN32
        {"pipe.dat", LevelError::OpenFailed},
#endif
        {"empty.dat", LevelError::ShortHeader},  {"huge.dat", LevelError::SizeMismatch},
    };
    for (const auto& c : cases) {
        // The snapshot includes the 77 in loadErrorFrames, so the comparison also shows that the
        // loader itself doesn't start the error message.
        const WorldSnapshot before = Snapshot(*e);
        EXPECT_EQ(static_cast<int>(c.error),
                  static_cast<int>(LoadLevelChecked(*e, c.name, kUseStartPose, 0, 0).error))
            << c.name;
        ExpectSameWorld(before, Snapshot(*e), c.name);
    }
}

TEST(LevelLoader, FindsFilesWrittenInAnotherLetterCase) {
    ScopedTempDir dir;
    auto e = std::make_unique<Engine>();
    LevelFixture level;
    level.startX = 4;
    // The directories differ in letter case as well as the file, so each part of the path has to
    // be matched, with either kind of separator.
    WriteFileBytes("Assets/Maps/Level2.DAT", level.Bytes());
    EXPECT_EQ(1u, LoadLevel(*e, "assets\\maps\\level2.dat", kUseStartPose, 0, 0));
    EXPECT_EQ(4 * 64 + 32, e->world.camera.x);
    EXPECT_EQ(1u, LoadLevel(*e, "ASSETS/MAPS/LEVEL2.dat", kUseStartPose, 0, 0));
    // Ignoring letter case must not turn into accepting a similar name: level3.dat doesn't exist
    // in any spelling.
    EXPECT_EQ(0u, LoadLevel(*e, "assets\\maps\\level3.dat", kUseStartPose, 0, 0));
}

TEST(LevelLoader, StartupLevelFromArgumentOrDefault) {
    ScopedTempDir dir;
    LevelFixture fromArgument;
    fromArgument.startX = 9;
    WriteLevelFixture(fromArgument, "first.dat");
    LevelFixture byDefault;
    byDefault.startX = 11;
    WriteLevelFixture(byDefault, "map.dat");

    auto e = std::make_unique<Engine>();
    // The argument has to be in place before LoadStartupLevel, which reads it from the engine. The
    // two files differ in their start column, so the camera tells which one was loaded: 608 for
    // first.dat, 736 for map.dat.
    std::strcpy(e->commandArgument, "first.dat");
    LoadStartupLevel(*e);
    EXPECT_EQ(9 * 64 + 32, e->world.camera.x);

    // A new engine has an empty argument and no camera left over from the first load.
    e = std::make_unique<Engine>();
    LoadStartupLevel(*e); // empty argument: assets\map.dat
    EXPECT_EQ(11 * 64 + 32, e->world.camera.x);
}

TEST(LevelLoader, FailedStartupLevelGivesTheBuiltInLevel) {
    ScopedTempDir dir;
    auto e = std::make_unique<Engine>();
    // Values the built-in level doesn't have, here and in the tile below, so the test fails if the
    // fallback leaves the camera or the tiles as they were.
    e->world.camera = {1000, 1000, 77};
    e->world.level.tiles[8 * 32 + 10] = 0;
    std::strcpy(e->commandArgument, "missing.dat");
    LoadStartupLevel(*e);
    // The middle of tile (2, 2): 2 * 64 + 32 = 160.
    EXPECT_EQ(160, e->world.camera.x);
    EXPECT_EQ(160, e->world.camera.y);
    EXPECT_EQ(0, e->world.camera.angle);
    // TileAt takes the column before the row, so this is the entry 8 * 32 + 10 that was cleared
    // above.
    EXPECT_EQ(static_cast<uint32_t>(TileDoorClosed), TileAt(e->world.level, 10, 8));
    EXPECT_EQ(2u, TileAt(e->world.level, 20, 8));
    // Unlike a level loaded from a file, which would store 66 for this tile, the built-in level
    // leaves the index at -1, which is no tile.
    EXPECT_EQ(-1, e->world.lastTileIndex);
}

// A valid name has at least one character before ".dat", in any letter case, and nothing after it.
// The refused cases cover separators, a colon, wildcard and quote characters, control characters
// and bytes outside ASCII.
TEST(LevelNames, PortalDestinationRule) {
    struct {
        const char* name;
        uint32_t valid;
    } cases[] = {
        {"a.dat", 1},      {"MAP2.DAT", 1},  {"x y.Dat", 1},  {".dat", 0},    {"a.dat ", 0},
        {"sub\\a.dat", 0}, {"sub/a.dat", 0}, {"c:a.dat", 0},  {"a?.dat", 0},  {"a|.dat", 0},
        {"a\".dat", 0},    {"a\x7f.dat", 0}, {"\xe0.dat", 0}, {"a\t.dat", 0}, {"a.txt", 0},
        {"", 0},           {"adat", 0},
    };
    for (const auto& c : cases) {
        // Zeroed for each case, so the copied name is always followed by a terminator within the
        // 32 bytes.
        char field[32] = {};
        std::memcpy(field, c.name, std::strlen(c.name));
        EXPECT_EQ(c.valid, IsValidLevelName(field)) << '"' << c.name << '"';
    }
    char longest[32];
    std::memset(longest, 'n', sizeof(longest));
    std::memcpy(longest + 27, ".dat", 5); // 31 characters and the terminator
    EXPECT_EQ(1u, IsValidLevelName(longest));
    // Overwrites the terminator at index 31, so the name fills the whole field. The check has to
    // stop at 32 bytes and refuse it, not read on in search of a terminator.
    std::memcpy(longest + 28, ".dat", 4); // 32 bytes, no terminator among them
    EXPECT_EQ(0u, IsValidLevelName(longest));
}
