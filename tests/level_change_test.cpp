// SPDX-License-Identifier: MIT
// Doors, portal records and the level change, driven operation by operation on an
// engine whose level is built in memory. Every destination named here is missing, so
// each level change takes the failure path: the old level stays and the message runs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/facing_tile.h"
#include "game/level_change.h"
#include "level_fixture.h"
#include "overlay/fade.h"

namespace {

// Checks with GoogleTest how the camera's position and angle pick a tile, what the use action and
// walking do with doors and portal records, and how a level change is requested, faded and
// survived when its load fails. The fixture gives every test a fresh Engine in e with four usable
// angles, and the tests call the engine functions directly in place of a frame loop. A request
// leaves its destination in the pending fields and its progress in transitionState and
// transitionLevel; StepTransition then advances that state, and ApplyTransitionFade darkens the
// frame by the level just reached, so their order matters. A failed load shows as loadErrorFrames
// set to 180. Table-driven tests either build a new Engine per case or reset the fields that an
// earlier case changed.
constexpr int32_t kFixed1 = 65536;
constexpr int32_t kOdd = 300; // an angle whose table entries the tests set freely

// A portal in short form for the case tables; AddPortal adds the arrival pose. A fade of 0 makes
// the change happen inside the request itself, while any other value starts the fade-out first.
struct PortalDesc {
    uint8_t tileX;
    uint8_t tileY;
    const char* name;
    uint8_t fade;
};

class LevelChangeTest : public ::testing::Test {
protected:
    // The table entries are quarter turns of 128, so a full circle is 512 steps. Cosine drives x
    // and sine drives y: angle 0 looks along +x and angle 128 along +y.
    void SetUp() override {
        e = std::make_unique<Engine>();
        SetAngle(0, 0, kFixed1);
        SetAngle(128, kFixed1, 0);
        SetAngle(256, 0, -kFixed1);
        SetAngle(384, -kFixed1, 0);
        Place(160, 160, 0); // centre of tile (2, 2), facing tile (3, 2)
    }
    // Writes one angle straight into both tables, in fixed point with 65536 as 1.0. A test that
    // looks along another angle has to set it here first, and so does one that replaces e, since
    // the new Engine has lost the entries made in SetUp.
    void SetAngle(int32_t a, int32_t sine, int32_t cosine) {
        e->tables.sineTable[a] = sine;
        e->tables.cosineTable[a] = cosine;
    }
    void Place(int32_t x, int32_t y, int32_t angle) {
        e->world.camera.x = x;
        e->world.camera.y = y;
        e->world.camera.angle = angle;
    }
    // Appends at portalCount, so records sit in the order of the calls, which the case with two
    // records on one tile relies on. The default pose 7, 8, 128 is what the use-action test later
    // expects in the pending fields.
    void AddPortal(const PortalDesc& s, uint16_t destX = 7, uint16_t destY = 8,
                   uint16_t destAngle = 128) {
        Level& level = e->world.level;
        PortalRecord& p = level.portals[level.portalCount++];
        p = PortalRecord{};
        p.tileX = s.tileX;
        p.tileY = s.tileY;
        std::strncpy(p.destName, s.name, sizeof p.destName);
        p.destX = destX;
        p.destY = destY;
        p.destAngle = destAngle;
        p.fade = s.fade;
    }
    // The length is bounded by the size of the field, so a name that fills all its bytes without a
    // terminator is still read within the array.
    std::string Pending() const {
        return std::string(e->world.pendingName, strnlen(e->world.pendingName, kLevelNameBytes));
    }
    void FillFrame(uint32_t pixel) {
        for (uint32_t& p : e->frame.pixels) p = pixel;
    }
    // The first pixel that differs from `pixel`, or -1.
    int32_t FirstPixelNot(uint32_t pixel) const {
        for (int32_t i = 0; i < kScreenPixels; ++i) {
            if (e->frame.pixels[i] != pixel) return i;
        }
        return -1;
    }

    // Replaced in the middle of some tests to start a case from a clean state. A reference into
    // the old level dangles after that, so those loops go through e each time and keep no Level
    // reference.
    std::unique_ptr<Engine> e;

private:
    ScopedTempDir dir_; // an empty working directory: no level file can be found from here
};

TEST_F(LevelChangeTest, FacingTileIsSixtyUnitsAheadRoundedDown) {
    // Nearly -1.0: a truncating step would be -59 and stay in the camera's tile.
    SetAngle(kOdd, 0, -(kFixed1 - 1));
    // Tiles are 64 units wide, so the expected column is floor((x + 60 * cosine) / 64). From x =
    // 131 looking along +x the point is 191, still column 2; from 132 it is 192, column 3. From x
    // = 20 looking along -x it is -40, which must give column -1 and not 0. Off-map results are
    // returned as they are, not clamped: y = 2040 + 60 gives row 32 on a map of rows 0 to 31.
    struct Case {
        const char* name;
        int32_t x, y, angle;
        int32_t column, row;
    } cases[] = {
        {"centre looking +x", 160, 160, 0, 3, 2},
        {"centre looking +y", 160, 160, 128, 2, 3},
        {"centre looking -x", 160, 160, 256, 1, 2},
        {"centre looking -y", 160, 160, 384, 2, 1},
        {"angle reduced to 9 bits", 160, 160, 512 + 128, 2, 3},
        {"3 units from the edge behind, looking +x: own tile", 131, 160, 0, 2, 2},
        {"4 units from the edge behind, looking +x: next tile", 132, 160, 0, 3, 2},
        {"own tile looking -x", 188, 160, 256, 2, 2},
        {"step of -59.99 rounds to -60", 187, 160, kOdd, 1, 2},
        {"left of the map", 20, 160, 256, -1, 2},
        {"below the map", 160, 2040, 128, 2, 32},
    };
    for (const Case& c : cases) {
        Place(c.x, c.y, c.angle);
        const FacingTile t = FindFacingTile(e->world.camera, e->tables);
        EXPECT_EQ(t.column, c.column) << c.name;
        EXPECT_EQ(t.row, c.row) << c.name;
    }
}

// Each use toggles the door, and the prompt says Door whether it is open or closed. From x = 160
// the reach ends at 220, inside column 3, so the second door in column 4 must stay closed
// throughout.
TEST_F(LevelChangeTest, UseOpensAndClosesTheDoorInReach) {
    Level& level = e->world.level;
    SetTile(level, 3, 2, TileDoorClosed);
    SetTile(level, 4, 2, TileDoorClosed); // out of reach
    const uint32_t expected[] = {TileDoorOpen, TileDoorClosed, TileDoorOpen};
    for (uint32_t code : expected) {
        EXPECT_EQ(FacingPrompt(*e), FacingPromptKind::Door);
        UseFacingTile(*e);
        EXPECT_EQ(TileAt(level, 3, 2), code);
    }
    EXPECT_EQ(TileAt(level, 4, 2), static_cast<uint32_t>(TileDoorClosed));

    // Standing 3 units inside a door's tile and looking back across it, the use action
    // concerns the camera's own tile.
    SetTile(level, 2, 2, TileDoorOpen);
    // 131 + 60 = 191 is still in column 2, so the door under the camera is the one used, although
    // a door also stands at (3, 2).
    Place(131, 160, 0);
    EXPECT_EQ(FacingPrompt(*e), FacingPromptKind::Door);
    UseFacingTile(*e);
    EXPECT_EQ(TileAt(level, 2, 2), static_cast<uint32_t>(TileDoorClosed));
    EXPECT_EQ(e->world.transitionState, (TransitionState::Idle));
}

TEST_F(LevelChangeTest, PromptAndUseForEachKindOfFacingTile) {
    // The table fixes the order of the lookup: a door code wins over a portal record on the same
    // tile, a record counts even on an empty tile, and a portal tile without a record still
    // prompts but requests nothing. The two edge cases guard the comparison width: column -1 cut
    // to 8 bits would equal a record at 255, and row 32 lies outside the map even though a record
    // can hold that number.
    struct Case {
        const char* name;
        int32_t x, y, angle;
        uint8_t code; // stored at (3, 2)
        std::vector<PortalDesc> portals;
        uint32_t portalCount; // records in use, counted from the first
        FacingPromptKind prompt;
        const char* requested; // destination the use action asks for, or nullptr
        uint8_t codeAfter;     // (3, 2) after the use action
    } cases[] = {
        {"closed door",
         160,
         160,
         0,
         TileDoorClosed,
         {},
         0,
         FacingPromptKind::Door,
         nullptr,
         TileDoorOpen},
        {"open door with a portal record: the door closes",
         160,
         160,
         0,
         TileDoorOpen,
         {{3, 2, "door.dat", 1}},
         1,
         FacingPromptKind::Door,
         nullptr,
         TileDoorClosed},
        {"portal tile",
         160,
         160,
         0,
         TilePortal,
         {{3, 2, "far.dat", 1}},
         1,
         FacingPromptKind::Portal,
         "far.dat",
         TilePortal},
        {"portal record on an empty tile",
         160,
         160,
         0,
         TileEmpty,
         {{3, 2, "hidden.dat", 1}},
         1,
         FacingPromptKind::Portal,
         "hidden.dat",
         TileEmpty},
        {"first of two records on the tile",
         160,
         160,
         0,
         TileEmpty,
         {{9, 9, "other.dat", 1}, {3, 2, "first.dat", 1}, {3, 2, "second.dat", 1}},
         3,
         FacingPromptKind::Portal,
         "first.dat",
         TileEmpty},
        {"portal tile without a record",
         160,
         160,
         0,
         TilePortal,
         {},
         0,
         FacingPromptKind::Portal,
         nullptr,
         TilePortal},
        {"record past the portal count",
         160,
         160,
         0,
         TileEmpty,
         {{3, 2, "stale.dat", 1}},
         0,
         FacingPromptKind::None,
         nullptr,
         TileEmpty},
        {"record on another tile",
         160,
         160,
         0,
         TileEmpty,
         {{4, 2, "next.dat", 1}},
         1,
         FacingPromptKind::None,
         nullptr,
         TileEmpty},
        {"empty tile", 160, 160, 0, TileEmpty, {}, 0, FacingPromptKind::None, nullptr, TileEmpty},
        {"glass", 160, 160, 0, TileGlass, {}, 0, FacingPromptKind::None, nullptr, TileGlass},
        {"column -1 never meets a record at 255",
         20,
         160,
         256,
         TileEmpty,
         {{255, 2, "wrap.dat", 1}},
         1,
         FacingPromptKind::None,
         nullptr,
         TileEmpty},
        {"row 32 never meets a record at 32",
         160,
         2040,
         128,
         TileEmpty,
         {{2, 32, "edge.dat", 1}},
         1,
         FacingPromptKind::None,
         nullptr,
         TileEmpty},
    };
    for (const Case& c : cases) {
        // A use can leave the state at FadingOut, in which further requests are ignored, so every
        // case needs its own Engine. Angle 384 is not set again because no case looks that way.
        e = std::make_unique<Engine>();
        SetAngle(0, 0, kFixed1);
        SetAngle(128, kFixed1, 0);
        SetAngle(256, 0, -kFixed1);
        Place(c.x, c.y, c.angle);
        SetTile(e->world.level, 3, 2, c.code);
        for (const PortalDesc& p : c.portals) AddPortal(p);
        // Overrides the count that AddPortal has built up. In the case with a count of 0 the
        // record stays in the first slot with a matching tile, which shows that the search stops
        // at portalCount and not at the first blank record.
        e->world.level.portalCount = c.portalCount;

        EXPECT_EQ(FacingPrompt(*e), c.prompt) << c.name;
        UseFacingTile(*e);
        EXPECT_EQ(TileAt(e->world.level, 3, 2), c.codeAfter) << c.name;
        // Every portal in the table has fade 1, so a request stops at FadingOut with level 1 and
        // the pending fields can be read before any load is tried. Without a request the name must
        // still be empty, which shows that nothing was stored.
        if (c.requested != nullptr) {
            EXPECT_EQ(e->world.transitionState, (TransitionState::FadingOut)) << c.name;
            EXPECT_EQ(e->world.transitionLevel, 1) << c.name;
            EXPECT_EQ(Pending(), c.requested) << c.name;
            EXPECT_EQ(e->world.pendingX, 7u) << c.name;
            EXPECT_EQ(e->world.pendingY, 8u) << c.name;
            EXPECT_EQ(e->world.pendingAngle, 128u) << c.name;
        } else {
            EXPECT_EQ(e->world.transitionState, (TransitionState::Idle)) << c.name;
            EXPECT_EQ(Pending(), "") << c.name;
        }
    }
}

// With fade 0 the load is tried inside UseFacingTile, so the failure is visible as soon as the
// call returns and the state is Idle again. The destination name stays in pendingName even so;
// only the level, the camera and the tile index must be unchanged.
TEST_F(LevelChangeTest, ImmediatePortalThatFailsKeepsTheLevelAndStartsTheMessage) {
    Level& level = e->world.level;
    SetTile(level, 3, 2, TilePortal);
    SetTile(level, 10, 10, 4);
    AddPortal({3, 2, "missing.dat", 0});
    // 66 is row 2 * 32 + column 2, the tile the camera stands on. Keeping it after a failed load
    // means the next portal step does not take the camera for newly arrived.
    e->world.lastTileIndex = 66;

    UseFacingTile(*e);
    EXPECT_EQ(e->world.transitionState, (TransitionState::Idle));
    EXPECT_EQ(e->world.transitionLevel, 0);
    EXPECT_EQ(e->world.loadErrorFrames, 180);
    EXPECT_EQ(Pending(), "missing.dat");
    EXPECT_EQ(e->world.camera.x, 160);
    EXPECT_EQ(e->world.camera.y, 160);
    EXPECT_EQ(TileAt(level, 3, 2), static_cast<uint32_t>(TilePortal));
    EXPECT_EQ(TileAt(level, 10, 10), 4u);
    EXPECT_EQ(level.portalCount, 1u);
    EXPECT_EQ(e->world.lastTileIndex, 66);
}

// CheckPortalStep compares the camera's own tile index with lastTileIndex and acts only when it
// has changed. The walk is one continuous sequence: each row depends on the index left by the row
// before it, so rows can't be reordered or dropped alone.
TEST_F(LevelChangeTest, PortalStepFiresOnEnteringTheTileOnly) {
    Level& level = e->world.level;
    SetTile(level, 4, 2, TilePortal);
    AddPortal({4, 2, "missing.dat", 0});
    // As a load leaves it when the camera arrives on the portal's tile.
    Place(288, 160, 0);
    // Index 68 is the portal's own tile, so the first step sees no change and must not fire.
    // Without this, arriving on a portal would set off another change at once.
    e->world.lastTileIndex = 2 * 32 + 4;

    struct Step {
        const char* name;
        int32_t x, y;
        int32_t lastTileIndex;
        bool fires;
    } walk[] = {
        {"arrived on the portal, standing", 288, 160, 68, false},
        {"moving inside the portal's tile", 300, 170, 68, false},
        {"stepped off to (3, 2)", 224, 160, 67, false},
        {"standing off the portal", 224, 160, 67, false},
        {"stepped back on", 260, 160, 68, true},
        {"standing on it after the failed change", 260, 160, 68, false},
        {"stepped off to (4, 3)", 288, 200, 100, false},
        {"back on from below", 288, 180, 68, true},
    };
    for (const Step& s : walk) {
        // Cleared before every step so that 180 can only come from this one. The portal has fade
        // 0, so a firing step fails within the call and the state is already Idle when it is
        // checked.
        e->world.loadErrorFrames = 0;
        Place(s.x, s.y, 0);
        CheckPortalStep(*e);
        EXPECT_EQ(e->world.lastTileIndex, s.lastTileIndex) << s.name;
        EXPECT_EQ(e->world.loadErrorFrames, s.fires ? 180 : 0) << s.name;
        EXPECT_EQ(e->world.transitionState, (TransitionState::Idle)) << s.name;
        EXPECT_EQ(e->world.camera.x, s.x) << s.name; // the failed change moved nothing
    }
}

// Own-tile portals fire on any of the tested tile codes as long as the state is Idle. In the other
// cases lastTileIndex must stay at -1 instead of becoming 66: neither a level without portals nor
// a running change records the tile, so the first look afterwards still counts as entering it.
TEST_F(LevelChangeTest, PortalStepOnOpenDoorsAndEmptyTilesAndWhenItMustNotLook) {
    struct Case {
        const char* name;
        uint8_t code;
        bool withPortal;
        TransitionState state;
        int32_t lastTileIndexAfter;
        bool fires;
    } cases[] = {
        {"portal record on an open door", TileDoorOpen, true, TransitionState::Idle, 66, true},
        {"portal record on an empty tile", TileEmpty, true, TransitionState::Idle, 66, true},
        {"level without portals", TileEmpty, false, TransitionState::Idle, -1, false},
        {"fading out", TilePortal, true, TransitionState::FadingOut, -1, false},
        {"loading", TilePortal, true, TransitionState::Loading, -1, false},
        {"fading in", TilePortal, true, TransitionState::FadingIn, -1, false},
    };
    for (const Case& c : cases) {
        e = std::make_unique<Engine>();
        SetTile(e->world.level, 2, 2, c.code);
        if (c.withPortal) AddPortal({2, 2, "beyond.dat", 1}, 5, 6, 256);
        e->world.transitionState = c.state;
        // A marker value. Starting a fade writes 1 here, so a 9 left after the step shows that no
        // request got through. The pose 5, 6, 256 likewise differs from AddPortal's defaults.
        e->world.transitionLevel = 9;
        Place(160, 160, 0);
        CheckPortalStep(*e);
        EXPECT_EQ(e->world.lastTileIndex, c.lastTileIndexAfter) << c.name;
        if (c.fires) {
            EXPECT_EQ(e->world.transitionState, (TransitionState::FadingOut)) << c.name;
            EXPECT_EQ(e->world.transitionLevel, 1) << c.name;
            EXPECT_EQ(Pending(), "beyond.dat") << c.name;
            EXPECT_EQ(e->world.pendingX, 5u) << c.name;
            EXPECT_EQ(e->world.pendingY, 6u) << c.name;
            EXPECT_EQ(e->world.pendingAngle, 256u) << c.name;
        } else {
            EXPECT_EQ(e->world.transitionState, c.state) << c.name;
            EXPECT_EQ(e->world.transitionLevel, 9) << c.name;
            EXPECT_EQ(Pending(), "") << c.name;
        }
    }
}

// Both kinds of request are tried in each busy state. A fade of 0 matters most, since it would
// load at once: loadErrorFrames still being 0 shows that no load was attempted, and the old name
// and pose show that the running change keeps its destination.
TEST_F(LevelChangeTest, RequestIsIgnoredWhileAChangeRuns) {
    const TransitionState states[] = {TransitionState::FadingOut, TransitionState::Loading,
                                      TransitionState::FadingIn};
    for (TransitionState state : states) {
        for (uint32_t fade : {0u, 1u}) {
            e = std::make_unique<Engine>();
            std::strcpy(e->world.pendingName, "first.dat");
            e->world.pendingX = 1;
            e->world.pendingY = 2;
            e->world.pendingAngle = 3;
            e->world.transitionState = state;
            e->world.transitionLevel = 6;
            RequestLevelChange(*e, "second.dat", 9, 9, 9, fade);
            const std::string what = "state " + std::to_string(static_cast<uint32_t>(state)) +
                                     " fade " + std::to_string(fade);
            EXPECT_EQ(Pending(), "first.dat") << what;
            EXPECT_EQ(e->world.pendingX, 1u) << what;
            EXPECT_EQ(e->world.pendingY, 2u) << what;
            EXPECT_EQ(e->world.pendingAngle, 3u) << what;
            EXPECT_EQ(e->world.transitionState, state) << what;
            EXPECT_EQ(e->world.transitionLevel, 6) << what;
            EXPECT_EQ(e->world.loadErrorFrames, 0) << what;
        }
    }
}

TEST_F(LevelChangeTest, RequestCopiesAtMostThirtyOneCharacters) {
    // Exactly 32 bytes and no terminator: reading a 33rd would run off the array.
    char full[kLevelNameBytes];
    std::memset(full, 'n', sizeof full);
    char thirtyOne[kLevelNameBytes];
    std::memset(thirtyOne, 'k', sizeof thirtyOne);
    // Puts the terminator in the last byte, making the longest name that fits whole: 31 characters
    // plus the zero.
    thirtyOne[31] = 0;

    // The expected strings cover all 32 bytes, embedded zeros included. For "b.dat" that is 5
    // characters, the terminator and 26 untouched 'x' bytes. For the two long sources byte 31 is
    // always the terminator, so a longer name loses its end instead of leaving the field
    // unterminated.
    struct Case {
        const char* name;
        const char* source;
        std::string expected; // all 32 bytes of pendingName afterwards
    } cases[] = {
        // The copy stops at the terminator; what lay beyond it stays.
        {"short name", "b.dat", std::string("b.dat") + '\0' + std::string(26, 'x')},
        {"31 characters", thirtyOne, std::string(31, 'k') + '\0'},
        {"32 bytes without a terminator", full, std::string(31, 'n') + '\0'},
        {"empty name", "", '\0' + std::string(31, 'x')},
    };
    for (const Case& c : cases) {
        std::memset(e->world.pendingName, 'x', kLevelNameBytes);
        // The case before left the state at FadingOut, and a request made in that state would be
        // ignored. The fade of 1 keeps the load out of this test.
        e->world.transitionState = TransitionState::Idle;
        RequestLevelChange(*e, c.source, 1, 2, 3, 1);
        EXPECT_EQ(std::string(e->world.pendingName, kLevelNameBytes), c.expected) << c.name;
        EXPECT_EQ(e->world.transitionState, (TransitionState::FadingOut)) << c.name;
    }
}

// The fade value is only a yes or no: 7 starts the fade at level 1, just as 1 does. The pose is
// stored exactly as given.
TEST_F(LevelChangeTest, RequestStoresThePoseAndFadesOnAnyNonZeroFade) {
    RequestLevelChange(*e, "x.dat", 31, 30, 511, 7);
    EXPECT_EQ(e->world.pendingX, 31u);
    EXPECT_EQ(e->world.pendingY, 30u);
    EXPECT_EQ(e->world.pendingAngle, 511u);
    EXPECT_EQ(e->world.transitionState, (TransitionState::FadingOut));
    EXPECT_EQ(e->world.transitionLevel, 1);
    EXPECT_EQ(e->world.loadErrorFrames, 0); // nothing loaded yet

    // Called directly, without waiting for the fade to reach black. It returns 0 when the load
    // fails and starts the message by itself, whatever step the transition is at.
    EXPECT_EQ(PerformLevelChange(*e), 0u);
    EXPECT_EQ(e->world.loadErrorFrames, 180);
}

TEST_F(LevelChangeTest, EachTransitionStepAndItsDarkening) {
    // Each step as RunFrame makes it: the state step, then the darkening of the frame.
    // Channels 255, 128 and 64 under a set top byte.
    constexpr uint32_t kPixel = 0xAAFF8040u;
    // A darkened channel is channel * (16 - level) / 16, rounded down, and the top byte is
    // cleared. At level 2, 255 becomes 223 (DF), 128 becomes 112 (70) and 64 becomes 56 (38). At
    // level 0 or in Idle the pixel is left alone, top byte included. Reaching 16 loads in the same
    // step and goes on to FadingIn without leaving 16, so the load happens under a black frame.
    struct Case {
        const char* name;
        TransitionState state;
        int32_t level;
        TransitionState stateAfter;
        int32_t levelAfter;
        uint32_t pixel;
        int32_t loadErrorFrames;
    } cases[] = {
        {"idle", TransitionState::Idle, 0, TransitionState::Idle, 0, kPixel, 0},
        {"idle with a stale level darkens nothing", TransitionState::Idle, 9, TransitionState::Idle,
         9, kPixel, 0},
        {"first fade-out step", TransitionState::FadingOut, 1, TransitionState::FadingOut, 2,
         0x00DF7038u, 0},
        {"fade-out to 8", TransitionState::FadingOut, 7, TransitionState::FadingOut, 8, 0x007F4020u,
         0},
        {"fade-out to 15", TransitionState::FadingOut, 14, TransitionState::FadingOut, 15,
         0x000F0804u, 0},
        {"fade-out reaching 16 loads, black", TransitionState::FadingOut, 15,
         TransitionState::FadingIn, 16, 0, 180},
        {"fade-out from 16 loads at once", TransitionState::FadingOut, 16,
         TransitionState::FadingIn, 16, 0, 180},
        {"loading at 16", TransitionState::Loading, 16, TransitionState::FadingIn, 16, 0, 180},
        {"loading keeps its level", TransitionState::Loading, 8, TransitionState::FadingIn, 8,
         0x007F4020u, 180},
        {"first fade-in step", TransitionState::FadingIn, 16, TransitionState::FadingIn, 15,
         0x000F0804u, 0},
        {"fade-in to 8", TransitionState::FadingIn, 9, TransitionState::FadingIn, 8, 0x007F4020u,
         0},
        {"fade-in to 1", TransitionState::FadingIn, 2, TransitionState::FadingIn, 1, 0x00EF783Cu,
         0},
        {"fade-in reaching 0 is undarkened", TransitionState::FadingIn, 1, TransitionState::Idle, 0,
         kPixel, 0},
        {"fade-in below 0 stops at 0", TransitionState::FadingIn, 0, TransitionState::Idle, 0,
         kPixel, 0},
    };
    for (const Case& c : cases) {
        e->world.transitionState = c.state;
        e->world.transitionLevel = c.level;
        e->world.loadErrorFrames = 0;
        // Written straight into the field because no request is made here; the cases that reach
        // the load need a destination that can't be found.
        std::strcpy(e->world.pendingName, "missing.dat");
        // Darkening changes the pixels in place, so the frame has to be refilled or the next case
        // would darken an already dark one.
        FillFrame(kPixel);
        StepTransition(*e);
        ApplyTransitionFade(*e);
        EXPECT_EQ(e->world.transitionState, c.stateAfter) << c.name;
        EXPECT_EQ(e->world.transitionLevel, c.levelAfter) << c.name;
        EXPECT_EQ(e->world.loadErrorFrames, c.loadErrorFrames) << c.name;
        // The first check prints the wrong colour when it fails; the next covers the whole frame
        // and gives the index of the first pixel that was missed.
        EXPECT_EQ(e->frame.pixels[0], c.pixel) << c.name;
        EXPECT_EQ(FirstPixelNot(c.pixel), -1) << c.name;
    }
}

TEST_F(LevelChangeTest, FadedChangeToAMissingLevelFadesBackFrameByFrame) {
    Level& level = e->world.level;
    // Gives the level and the camera recognisable contents, so that a failed load that cleared or
    // partly replaced them would show up in the comparison at the end.
    for (int32_t c = 0; c < kMapSize; ++c) SetTile(level, c, 0, 3);
    level.ceilingColour = 0x123456;
    const Level before = level;
    Place(200, 300, 128);

    RequestLevelChange(*e, "missing.dat", 4, 4, 0, 1);
    ASSERT_EQ(e->world.transitionState, (TransitionState::FadingOut));
    ASSERT_EQ(e->world.transitionLevel, 1);

    // Step k runs in the (k - 1)th frame after the request: 14 darker frames, the black
    // one with the load, 15 brighter ones, then the first undarkened frame.
    for (int32_t k = 1; k <= 32; ++k) {
        const TransitionState state =
            k <= 14 ? TransitionState::FadingOut
                    : (k <= 30 ? TransitionState::FadingIn : TransitionState::Idle);
        // The request itself has set level 1, so step 1 gives 2 and step 14 gives 15. Step 15
        // reaches 16 and loads, step 30 is down to 1, and step 31 reaches 0 and Idle. Step 32 is
        // one more, to show that Idle stays put.
        const int32_t lvl = k <= 14 ? k + 1 : (k <= 30 ? 31 - k : 0);
        const uint32_t channel = (0xFFu * static_cast<uint32_t>(16 - lvl)) >> 4;
        // Level 0 needs its own value because the frame isn't touched then and keeps its top byte;
        // the formula would give 0x00FFFFFF.
        const uint32_t expected =
            lvl == 0 ? 0xFFFFFFFFu : (channel << 16) | (channel << 8) | channel;

        FillFrame(0xFFFFFFFFu);
        StepTransition(*e);
        ApplyTransitionFade(*e);
        EXPECT_EQ(e->world.transitionState, state) << "step " << k;
        EXPECT_EQ(e->world.transitionLevel, lvl) << "step " << k;
        EXPECT_EQ(FirstPixelNot(expected), -1) << "step " << k;
        // The message starts with the load in step 15 and stays at 180 through the whole fade-in,
        // since neither of the two calls counts it down.
        EXPECT_EQ(e->world.loadErrorFrames, k < 15 ? 0 : 180) << "step " << k;
    }
    EXPECT_EQ(std::memcmp(level.tiles, before.tiles, sizeof level.tiles), 0);
    EXPECT_EQ(level.ceilingColour, 0x123456u);
    EXPECT_EQ(e->world.camera.x, 200);
    EXPECT_EQ(e->world.camera.y, 300);
    EXPECT_EQ(e->world.camera.angle, 128);
}

} // namespace
