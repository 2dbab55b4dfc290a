// SPDX-License-Identifier: MIT
// Level files that break one loader rule each, in the loader's order of checks, and
// files at the edges of the rules that must load. Used by the loader tests and as
// the seed corpus of the level-parser fuzz target.
#pragma once

#include <vector>

#include "level_fixture.h"
#include "world/level_file.h"
#include "world/level_loader.h"
#include "world/scene_script.h"

// A case is a change to a valid level plus the result the loader must give. The first edit works
// on the fixture's fields, before they become file bytes. The second works on the finished bytes,
// for faults such as a wrong length that no field expresses. Either may be null. The defaults
// describe a file that loads at its own start pose, so a case spells out only what differs.
struct LevelCase {
    const char* name;
    void (*edit)(LevelFixture&);
    void (*editBytes)(std::vector<uint8_t>&) = nullptr;
    LevelError error = LevelError::None;
    // Says which scene rule was broken, and is set only in cases whose error is the general scene
    // one.
    SceneError scene = SceneError::None;
    // The arrival pose asked of the loader. The default selects the start pose stored in the file;
    // cases that test arrival give a column, a row and an angle instead. The type is unsigned, so
    // a column of -2 is written as 0xFFFFFFFE.
    uint32_t destX = kUseStartPose;
    uint32_t destY = 0;
    uint32_t destAngle = 0;
};

// A portal record that is valid except perhaps for its tile, leading to tile (3, 3) of "next.dat"
// at angle 0 without a fade. The coordinates are not checked here, so a case can pass 32 to get a
// record outside the map.
inline PortalRecord CasePortal(uint8_t x, uint8_t y) {
    return FixturePortal(x, y, "next.dat", 3, 3, 0, 0);
}

// One portal on tile (5, 5) of code 10, the base of the portal cases.
inline void WithPortal(LevelFixture& l) {
    // The tile code and the record go in together, because a portal tile without a record is an
    // error of its own and would hide the fault a case means to show.
    l.SetTile(5, 5, TilePortal);
    l.portals.push_back(CasePortal(5, 5));
}

// The initialisers are positional: name, field edit, byte edit, error, scene error, then arrival
// column, row and angle. Lambdas convert to these plain function pointers only without captures,
// so each edit must carry its own constants. A new case should break a single rule, or its
// expected error must be the one checked first.
inline const LevelCase kLevelRejectCases[] = {
    {"header of 37 bytes", nullptr, [](std::vector<uint8_t>& b) { b.resize(37); },
     LevelError::ShortHeader},
    {"empty file", nullptr, [](std::vector<uint8_t>& b) { b.clear(); }, LevelError::ShortHeader},
    {"magic TKLW", [](LevelFixture& l) { l.magic[3] = 'W'; }, nullptr, LevelError::BadMagic},
    {"magic in lower case", [](LevelFixture& l) { std::memcpy(l.magic, "tklv", 4); }, nullptr,
     LevelError::BadMagic},
    {"version 0", [](LevelFixture& l) { l.version = 0; }, nullptr, LevelError::BadVersion},
    {"version 5", [](LevelFixture& l) { l.version = 5; }, nullptr, LevelError::BadVersion},
    {"width 31", [](LevelFixture& l) { l.width = 31; }, nullptr, LevelError::BadWidth},
    {"height 33", [](LevelFixture& l) { l.height = 33; }, nullptr, LevelError::BadHeight},
    {"startX 32", [](LevelFixture& l) { l.startX = 32; }, nullptr, LevelError::BadStartX},
    {"startY 32", [](LevelFixture& l) { l.startY = 32; }, nullptr, LevelError::BadStartY},
    {"startAngle 512", [](LevelFixture& l) { l.startAngle = 512; }, nullptr,
     LevelError::BadStartAngle},
    {"spriteCount 33", [](LevelFixture& l) { l.spriteCountField = 33; }, nullptr,
     LevelError::TooManySprites},
    {"portalCount 17", [](LevelFixture& l) { l.portalCountField = 17; }, nullptr,
     LevelError::TooManyPortals},
    {"eventCount 129", [](LevelFixture& l) { l.eventCountField = 129; }, nullptr,
     LevelError::TooManyEvents},
    {"messageCount 33", [](LevelFixture& l) { l.messageCountField = 33; }, nullptr,
     LevelError::TooManyMessages},
    {"one byte too long", nullptr, [](std::vector<uint8_t>& b) { b.push_back(0); },
     LevelError::SizeMismatch},
    {"one byte too short", nullptr, [](std::vector<uint8_t>& b) { b.pop_back(); },
     LevelError::SizeMismatch},
    {"version 1 counts a portal record it does not read",
     [](LevelFixture& l) {
         // The file is lengthened by exactly one portal record to match the count of 1. A version
         // 1 file has no portal records, so those bytes are surplus and the size is wrong.
         l.version = 1;
         l.portalCountField = 1;
     },
     [](std::vector<uint8_t>& b) { b.resize(b.size() + sizeof(PortalRecord)); },
     LevelError::SizeMismatch},
    {"sceneFlags 2", [](LevelFixture& l) { l.sceneFlags = 2; }, nullptr, LevelError::Scene,
     SceneError::BadFlags},
    {"scene sees tile code 16 before the tile rule",
     [](LevelFixture& l) {
         // The actor's move ends at 4 * 64 + 10 = 266, which lies in tile 4 on both axes, the tile
         // given the bad code. Scene checks run before the tile check, so the error is the scene's
         // and not the one for tile codes.
         l.SetTile(4, 4, 16);
         l.events = {FixtureEvent(0, OpMove, 4 * 64 + 10, 4 * 64 + 10, 0), FixtureEvent(1, OpEnd)};
     },
     nullptr, LevelError::Scene, SceneError::MoveTile},
    {"tile code 16", [](LevelFixture& l) { l.SetTile(31, 31, 16); }, nullptr, LevelError::TileCode},
    {"sprite x 2048", [](LevelFixture& l) { l.sprites = {FixtureSprite(2048, 5, 0)}; }, nullptr,
     LevelError::SpriteX},
    {"sprite x -1", [](LevelFixture& l) { l.sprites = {FixtureSprite(-1, 5, 0)}; }, nullptr,
     LevelError::SpriteX},
    {"sprite y 2048", [](LevelFixture& l) { l.sprites = {FixtureSprite(5, 2048, 0)}; }, nullptr,
     LevelError::SpriteY},
    {"sprite texture 16",
     [](LevelFixture& l) {
         // The first sprite is valid and the second is not, so a check that looked only at the
         // first record would miss it. Texture 15 is the highest accepted.
         l.sprites = {FixtureSprite(5, 5, 0), FixtureSprite(5, 5, 16)};
     },
     nullptr, LevelError::SpriteTexture},
    {"sprite scale 0x100001",
     [](LevelFixture& l) { l.sprites = {FixtureSprite(5, 5, 0, 0x100001)}; }, nullptr,
     LevelError::SpriteScale},
    {"sprite scale -1", [](LevelFixture& l) { l.sprites = {FixtureSprite(5, 5, 0, -1)}; }, nullptr,
     LevelError::SpriteScale},
    {"version 1 sprite x 2048 after the shift",
     [](LevelFixture& l) {
         // Version 1 stores sprite positions with 16 extra low bits. 2048 << 16 comes back as 2048
         // after the shift, one past the last valid position of 2047, while y comes back as 5 and
         // is fine.
         l.version = 1;
         l.sprites = {FixtureSprite(2048 << 16, 5 << 16, 0)};
     },
     nullptr, LevelError::SpriteX},
    {"portal tileX 32", [](LevelFixture& l) { l.portals = {CasePortal(32, 5)}; }, nullptr,
     LevelError::PortalTileX},
    {"portal tileY 32", [](LevelFixture& l) { l.portals = {CasePortal(5, 32)}; }, nullptr,
     LevelError::PortalTileY},
    {"portal destX 32",
     [](LevelFixture& l) {
         // Starts from a correctly linked portal, so the destination column is the only fault.
         // Columns run from 0 to 31.
         WithPortal(l);
         l.portals[0].destX = 32;
     },
     nullptr, LevelError::PortalDestX},
    {"portal destY 32",
     [](LevelFixture& l) {
         WithPortal(l);
         l.portals[0].destY = 32;
     },
     nullptr, LevelError::PortalDestY},
    {"portal destAngle 512",
     [](LevelFixture& l) {
         // Angles run from 0 to 511, so 512 is the first one refused; it is not wrapped round to
         // 0.
         WithPortal(l);
         l.portals[0].destAngle = 512;
     },
     nullptr, LevelError::PortalDestAngle},
    {"portal fade 2",
     [](LevelFixture& l) {
         WithPortal(l);
         l.portals[0].fade = 2;
     },
     nullptr, LevelError::PortalFade},
    {"portal name with a path",
     [](LevelFixture& l) {
         WithPortal(l);
         // The doubled backslash is a single character in the name. The name has a valid extension
         // and fits the field, so only the path separator can cause the refusal.
         std::strcpy(l.portals[0].destName, "sub\\a.dat");
     },
     nullptr, LevelError::PortalName},
    {"portal name of 32 bytes without terminator",
     [](LevelFixture& l) {
         WithPortal(l);
         // Fills the whole field: 28 letters in bytes 0 to 27, then the extension in bytes 28 to
         // 31. No byte remains for the terminating zero, and reading the name as a C string would
         // run past the field.
         std::memset(l.portals[0].destName, 'a', 32);
         std::memcpy(l.portals[0].destName + 28, ".dat", 4);
     },
     nullptr, LevelError::PortalName},
    {"portal on a wall", [](LevelFixture& l) { l.portals = {CasePortal(0, 5)}; }, nullptr,
     LevelError::PortalTile},
    {"portal on a closed door",
     [](LevelFixture& l) {
         // The record itself is valid and the tile under it is at fault. An empty tile, an open
         // door and a portal tile are all accepted under a record.
         l.SetTile(5, 5, TileDoorClosed);
         l.portals = {CasePortal(5, 5)};
     },
     nullptr, LevelError::PortalTile},
    {"two portals on one tile",
     [](LevelFixture& l) {
         WithPortal(l);
         // The second record is identical to the first, so each is valid alone and only the
         // repeated tile is wrong.
         l.portals.push_back(CasePortal(5, 5));
     },
     nullptr, LevelError::PortalDuplicate},
    {"portal tile without a record", [](LevelFixture& l) { l.SetTile(5, 5, TilePortal); }, nullptr,
     LevelError::UnlinkedPortalTile},
    {"portal tile beside a portal on another tile",
     [](LevelFixture& l) {
         WithPortal(l);
         // Tile (5, 5) has its record and (6, 5) has none. A check that merely asked whether the
         // level has any portal would let this through.
         l.SetTile(6, 5, TilePortal);
     },
     nullptr, LevelError::UnlinkedPortalTile},
    {"start on a closed door", [](LevelFixture& l) { l.SetTile(2, 2, TileDoorClosed); }, nullptr,
     LevelError::ArrivalTile},
    {"start on glass", [](LevelFixture& l) { l.SetTile(2, 2, TileGlass); }, nullptr,
     LevelError::ArrivalTile},
    {"arrival column 32", [](LevelFixture&) {}, nullptr, LevelError::ArrivalColumn,
     SceneError::None, 32, 3, 0},
    {"arrival column -2", [](LevelFixture&) {}, nullptr, LevelError::ArrivalColumn,
     SceneError::None, 0xFFFFFFFEu, 3, 0},
    {"arrival row 32", [](LevelFixture&) {}, nullptr, LevelError::ArrivalRow, SceneError::None, 3,
     32, 0},
    {"arrival angle 512", [](LevelFixture&) {}, nullptr, LevelError::ArrivalAngle, SceneError::None,
     3, 3, 512},
    {"arrival on a wall", [](LevelFixture&) {}, nullptr, LevelError::ArrivalTile, SceneError::None,
     0, 3, 0},
    // When several rules break, the first in the order is the one reported.
    {"bad magic and bad version",
     [](LevelFixture& l) {
         // Both fields are wrong on purpose. The magic is checked before the version, so its error
         // is the one expected.
         l.magic[0] = 'X';
         l.version = 9;
     },
     nullptr, LevelError::BadMagic},
    {"too many sprites and a wrong size", [](LevelFixture& l) { l.spriteCountField = 40; },
     [](std::vector<uint8_t>& b) { b.push_back(1); }, LevelError::TooManySprites},
    {"bad tile code and bad sprite",
     [](LevelFixture& l) {
         l.SetTile(9, 9, 200);
         // The sprite has a negative x and a texture out of range as well, yet the tile map is
         // checked before the sprites.
         l.sprites = {FixtureSprite(-5, 0, 99)};
     },
     nullptr, LevelError::TileCode},
};

// Files at the edges of the rules; each must load.
inline const LevelCase kLevelAcceptCases[] = {
    {"plain room", [](LevelFixture&) {}},
    {"sprite scale 0", [](LevelFixture& l) { l.sprites = {FixtureSprite(2047, 0, 15, 0)}; }},
    {"sprite scale 0x100000",
     [](LevelFixture& l) { l.sprites = {FixtureSprite(0, 2047, 0, 0x100000)}; }},
    {"portal on an empty tile", [](LevelFixture& l) { l.portals = {CasePortal(5, 5)}; }},
    {"portal on an open door",
     [](LevelFixture& l) {
         l.SetTile(5, 5, TileDoorOpen);
         l.portals = {CasePortal(5, 5)};
     }},
    {"start on an open door", [](LevelFixture& l) { l.SetTile(2, 2, TileDoorOpen); }},
    {"start on a portal tile",
     [](LevelFixture& l) {
         // The level starts on tile (2, 2), which is why this case and the door cases edit that
         // tile. The portal tile needs its record here too, or the file would be refused as
         // unlinked.
         l.SetTile(2, 2, TilePortal);
         l.portals = {CasePortal(2, 2)};
     }},
    {"arrival on an open door", [](LevelFixture& l) { l.SetTile(3, 4, TileDoorOpen); }, nullptr,
     LevelError::None, SceneError::None, 3, 4, 128},
    {"arrival on a portal tile",
     [](LevelFixture& l) {
         // The arrival pose of this case names column 3, row 4, so the tile is changed there. Its
         // angle of 511 is the highest allowed.
         l.SetTile(3, 4, TilePortal);
         l.portals = {CasePortal(3, 4)};
     },
     nullptr, LevelError::None, SceneError::None, 3, 4, 511},
    {"portal name of 31 characters",
     [](LevelFixture& l) {
         l.portals = {CasePortal(5, 5)};
         // The longest name that fits: 27 letters and a four-character extension make 31, and the
         // copy of 5 bytes includes the terminating zero in byte 31. The mixed case shows that the
         // extension is matched without regard to case.
         std::memset(l.portals[0].destName, 'b', 27);
         std::memcpy(l.portals[0].destName + 27, ".DaT", 5);
     }},
    {"version 2 with a portal",
     [](LevelFixture& l) {
         l.version = 2;
         WithPortal(l);
     }},
    {"version 3 ignores bytes 28..37",
     [](LevelFixture& l) {
         l.version = 3;
         // In a version 4 file this count would be far above the limit of 128 and would also
         // change the expected file size. A version 3 loader must use it for neither.
         l.eventCountField = 0xFFFF;
         l.messageCountField = 0x1234;
         l.sceneFlags = 0xFFFF;
         l.reserved = 0xDEADBEEF;
     }},
    {"version 4 with a scene",
     [](LevelFixture& l) {
         l.sceneFlags = kSceneAutoplay;
         l.messages = {FixtureMessage("door.wav")};
         // The event list finishes with an end event, as in the rejected scene above, where the
         // move is the only fault.
         l.events = {FixtureEvent(0, OpSound, 0, 0, 0, 1), FixtureEvent(5, OpEnd)};
     }},
    {"full level", [](LevelFixture& l) { l = FullLevelFixture(); }},
};
