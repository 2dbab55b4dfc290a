// SPDX-License-Identifier: MIT
// Scene validation: each rule of the validator against a small script, and the rule
// for sound file names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "world/level_file.h"
#include "world/scene_script.h"

namespace {

// Feeds small scripts to the scene validator and compares the exact error it reports. A row of the
// main table holds events, messages, flags and a portal count; it goes through CheckScene, which
// names the broken rule, and through ValidateScene, which must give the same verdict as 1 or 0.
// The other tests cover counts beyond the table sizes and the rule for sound file names, which the
// validator also applies to messages that sound events refer to.
struct SceneCase {
    const char* name;
    std::vector<SceneEvent> events;
    std::vector<SceneMessage> messages;
    SceneError error;
    uint32_t flags = 0;
    // With one portal, index 0 is valid and index 1 is the first bad one; the row without portals
    // overrides this with 0.
    uint32_t portals = 1;
};

// Copies exactly n bytes and adds no terminator, unlike a string copy. With n = 96 the text is
// full and has no zero; with 95 the zeroed last byte ends it. n must not exceed the size of the
// text.
SceneMessage RawMessage(const char* bytes, size_t n) {
    SceneMessage m{};
    std::memcpy(m.text, bytes, n);
    return m;
}

SceneEvent Ev(uint16_t tick, uint8_t op, uint32_t p1 = 0, uint32_t p2 = 0, uint32_t p3 = 0,
              uint8_t flag = 0) {
    return FixtureEvent(tick, op, p1, p2, p3, flag);
}

// Placed at the highest 16-bit tick, so it can follow an event at any tick without breaking the
// tick order, and a row using it fails for the reason under test.
const SceneEvent kEnd = Ev(65535, OpEnd);

} // namespace

// A script may break several rules, and the first one checked decides the error. Rows with two
// faults fix that order for a move: x before the tile, the tile before the duration.
TEST(SceneValidate, RulesInOrder) {
    // Tiles: a wall at (1, 0), a closed door at (2, 0), glass at (3, 0), an open door at
    // (4, 0) and a portal tile at (5, 0); everything else empty.
    uint8_t tiles[kTileCount] = {};
    // These are the first cells of row 0, so the index equals the column, and a move to x = 64 *
    // index with y below 64 lands on that tile.
    tiles[1] = 1;
    tiles[2] = TileDoorClosed;
    tiles[3] = TileGlass;
    tiles[4] = TileDoorOpen;
    tiles[5] = TilePortal;
    // Line feeds and bytes from 0x7f up are allowed in a message, while a tab or byte 1 is
    // refused.
    const SceneMessage caption = FixtureMessage("Line one\nline two \x7f\x80\xff");
    const SceneMessage sound = FixtureMessage("door.wav");
    // Slot 0 is a valid caption but not a valid sound name, slot 1 is both, and slot 2 is the
    // first one out of range.
    const std::vector<SceneMessage> two = {caption, sound};
    char full[96];
    std::memset(full, 'x', sizeof(full));

    // Limits are tested on both sides. A wait of 3600 from tick 61935 ends at 65535 and passes;
    // from 61936 it ends at 65536, past the 16-bit range, and gives TickOverflow. A move at 65000
    // over 536 ticks fails for the same reason, though 536 is a valid duration. The x value
    // 0xFFFFFFC0 is -64 when read as signed, so it must be refused as a coordinate before it is
    // turned into a tile index.
    const SceneCase cases[] = {
        {"no events, no messages", {}, {}, SceneError::None},
        {"no events, autoplay", {}, {}, SceneError::None, kSceneAutoplay},
        {"flags 2", {}, {}, SceneError::BadFlags, 2},
        {"flags 3", {}, {}, SceneError::BadFlags, 3},
        {"unused message holding a tab", {}, {FixtureMessage("a\tb")}, SceneError::MessageByte},
        {"message byte 1", {}, {FixtureMessage("\x01")}, SceneError::MessageByte},
        {"message of 96 bytes without zero",
         {},
         {RawMessage(full, 96)},
         SceneError::MessageUnterminated},
        {"message of 95 characters", {}, {RawMessage(full, 95)}, SceneError::None},
        {"end at tick 0", {Ev(0, OpEnd)}, {}, SceneError::None},
        {"last event a wait", {Ev(0, OpWait, 5)}, {}, SceneError::LastNotEnd},
        {"two ends", {Ev(0, OpEnd), Ev(1, OpEnd)}, {}, SceneError::EndNotLast},
        {"equal ticks", {Ev(10, OpWait, 1), Ev(10, OpEnd)}, {}, SceneError::None},
        {"falling ticks", {Ev(10, OpWait, 1), Ev(5, OpEnd)}, {}, SceneError::TickOrder},
        {"opcode 9", {Ev(0, 9), kEnd}, {}, SceneError::BadOpcode},
        {"wait with flag 1", {Ev(0, OpWait, 1, 0, 0, 1), kEnd}, {}, SceneError::BadFlag},
        {"end with flag 1", {Ev(0, OpEnd, 0, 0, 0, 1)}, {}, SceneError::BadFlag},
        {"sound with flag 2", {Ev(0, OpSound, 0xFFFFFFFF, 0, 0, 2), kEnd}, {}, SceneError::BadFlag},
        {"wait 3600 reaching 65535", {Ev(65535 - 3600, OpWait, 3600), kEnd}, {}, SceneError::None},
        {"wait 3600 one tick later",
         {Ev(65536 - 3600, OpWait, 3600), kEnd},
         {},
         SceneError::TickOverflow},
        {"wait 3601", {Ev(0, OpWait, 3601), kEnd}, {}, SceneError::WaitTicks},
        {"wait -1", {Ev(0, OpWait, 0xFFFFFFFF), kEnd}, {}, SceneError::WaitTicks},
        {"move to empty, open door and portal tiles",
         {Ev(0, OpMove, 10, 10, 5), Ev(1, OpMove, 4 * 64, 63, 0), Ev(2, OpMove, 5 * 64 + 63, 0, 1),
          kEnd},
         {},
         SceneError::None},
        {"move into a wall", {Ev(0, OpMove, 64, 0, 1), kEnd}, {}, SceneError::MoveTile},
        {"move into a closed door",
         {Ev(0, OpMove, 2 * 64 + 5, 5, 1), kEnd},
         {},
         SceneError::MoveTile},
        {"move into glass", {Ev(0, OpMove, 3 * 64, 0, 1), kEnd}, {}, SceneError::MoveTile},
        {"move x 2048", {Ev(0, OpMove, 2048, 0, 1), kEnd}, {}, SceneError::MoveX},
        {"move y 2048", {Ev(0, OpMove, 0, 2048, 1), kEnd}, {}, SceneError::MoveY},
        {"move x checked before its tile",
         {Ev(0, OpMove, 0xFFFFFFC0, 0, 1), kEnd},
         {},
         SceneError::MoveX},
        {"move tile checked before its duration",
         {Ev(0, OpMove, 64, 0, 9999), kEnd},
         {},
         SceneError::MoveTile},
        {"move over 3601 ticks", {Ev(0, OpMove, 0, 0, 3601), kEnd}, {}, SceneError::MoveTicks},
        {"move duration past 65535",
         {Ev(65000, OpMove, 0, 0, 536), kEnd},
         {},
         SceneError::TickOverflow},
        {"turn to 511", {Ev(0, OpTurn, 511, 3600), kEnd}, {}, SceneError::None},
        {"turn to 512", {Ev(0, OpTurn, 512, 1), kEnd}, {}, SceneError::TurnAngle},
        {"turn over 3601 ticks", {Ev(0, OpTurn, 5, 3601), kEnd}, {}, SceneError::TurnTicks},
        {"caption until hidden",
         {Ev(0, OpCaption, 1, 0), Ev(0, OpHideCaption), kEnd},
         two,
         SceneError::None},
        {"caption slot = messageCount",
         {Ev(0, OpCaption, 2, 10), kEnd},
         two,
         SceneError::CaptionSlot},
        {"caption over 3601 ticks",
         {Ev(0, OpCaption, 0, 3601), kEnd},
         two,
         SceneError::CaptionTicks},
        {"hide caption ignores its parameters",
         {Ev(0, OpHideCaption, 7, 8, 9), kEnd},
         {},
         SceneError::None},
        {"sound stop looping", {Ev(0, OpSound, 0xFFFFFFFF, 0, 0, 1), kEnd}, {}, SceneError::None},
        {"sound by name", {Ev(0, OpSound, 1, 0, 0, 1), kEnd}, two, SceneError::None},
        {"sound slot = messageCount", {Ev(0, OpSound, 2), kEnd}, two, SceneError::SoundSlot},
        {"sound of a caption text", {Ev(0, OpSound, 0), kEnd}, two, SceneError::SoundName},
        {"fade to 16", {Ev(0, OpFade, 16, 3600), kEnd}, {}, SceneError::None},
        {"fade to 17", {Ev(0, OpFade, 17, 1), kEnd}, {}, SceneError::FadeLevel},
        {"fade over 3601 ticks", {Ev(0, OpFade, 1, 3601), kEnd}, {}, SceneError::FadeTicks},
        {"portal 0 of 1", {Ev(0, OpPortal, 0), kEnd}, {}, SceneError::None},
        {"portal = portalCount", {Ev(0, OpPortal, 1), kEnd}, {}, SceneError::PortalIndex},
        {"portal without portals", {Ev(0, OpPortal, 0), kEnd}, {}, SceneError::PortalIndex, 0, 0},
        {"end with parameters", {Ev(0, OpEnd, 1, 2, 3)}, {}, SceneError::None},
    };
    for (const SceneCase& c : cases) {
        LevelCheck check =
            CheckScene(c.events.data(), c.messages.data(), static_cast<uint32_t>(c.events.size()),
                       static_cast<uint32_t>(c.messages.size()), c.flags, tiles, c.portals);
        const bool valid = c.error == SceneError::None;
        // Cast to int so that a failing row prints the error numbers.
        EXPECT_EQ(static_cast<int>(c.error), static_cast<int>(check.scene)) << c.name;
        // Any scene error appears as LevelError::Scene at the level's own stage, with the detail
        // kept in check.scene.
        EXPECT_EQ(valid ? LevelError::None : LevelError::Scene, check.error) << c.name;
        // The same arguments again, so the two entry points cannot drift apart unnoticed.
        EXPECT_EQ(valid ? 1u : 0u, ValidateScene(c.events.data(), c.messages.data(),
                                                 static_cast<uint32_t>(c.events.size()),
                                                 static_cast<uint32_t>(c.messages.size()), c.flags,
                                                 tiles, c.portals))
            << c.name;
    }
}

// The tables hold 128 events and 32 messages, and 129 and 33 are the first counts above that. The
// count must be refused before the loop over a table starts, or the null pointer would be read.
TEST(SceneValidate, CountsAboveCapacityReadNothing) {
    uint8_t tiles[kTileCount] = {};
    // The tables are never read when a count is out of range: null pointers prove it.
    EXPECT_EQ(0u, ValidateScene(nullptr, nullptr, 129, 0, 0, tiles, 0));
    EXPECT_EQ(0u, ValidateScene(nullptr, nullptr, 0, 33, 0, tiles, 0));
    // With both counts at 0 the null tables are acceptable, which shows that the two refusals
    // above come from the counts and not from the pointers.
    EXPECT_EQ(1u, ValidateScene(nullptr, nullptr, 0, 0, 1, tiles, 0));
}

// A name needs at least one character before the extension, which may be in either case and must
// be the very end, so a trailing space fails. Path separators, a colon and bytes above 0x7f are
// refused. The length limit counts the extension: 59 + 4 = 63 characters leave room for the zero
// within 64 bytes, 60 + 4 do not.
TEST(SceneValidate, SoundNames) {
    struct {
        std::string name;
        uint32_t valid;
    } cases[] = {
        {"door.wav", 1},
        {"DOOR.WAV", 1},
        {"a.wAv", 1},
        {".wav", 0},
        {"sfx/door.wav", 0},
        {"sfx\\door.wav", 0},
        {"c:door.wav", 0},
        {"door.wav ", 0},
        {"door.dat", 0},
        {"\xc4\xe2\xe5\xf0\xfc.wav", 0},
        {std::string(59, 's') + ".wav", 1}, // 63 characters
        {std::string(60, 's') + ".wav", 0}, // 64: no terminator in the first 64 bytes
    };
    for (const auto& c : cases) {
        // The zeroed buffer is longer than the longest name here, so even the 64-character one is
        // terminated, at index 64. It has to fail by its length and not for want of a zero.
        char text[96] = {};
        std::memcpy(text, c.name.data(), c.name.size());
        EXPECT_EQ(c.valid, IsValidSoundName(text)) << '"' << c.name << '"';
    }
}
