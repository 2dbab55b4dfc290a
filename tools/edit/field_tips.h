// SPDX-License-Identifier: MIT
// The tooltips of the record fields of the Records and Scene tabs: what each field means,
// its unit and its range, in the words of the level format.
#pragma once

#include <cstdint>

#include "imgui.h"

namespace field_tips {

// A constexpr pointer at namespace scope has internal linkage, so the header can be included by
// several source files without clashing definitions.
constexpr const char* kCeiling =
    "Ceiling colour: the upper half of the view, 0xRRGGBB (a top byte the level has is kept; "
    "the game ignores it)";
constexpr const char* kFloor = "Floor colour: the lower half of the view, 0xRRGGBB";
// The angle stops at 511 because 512 would be 0 again. A quarter turn is 128 units, so 256 looks
// left and 384 up the map.
constexpr const char* kStart =
    "Where the player starts: tile column and row 0..31, on an empty tile, an open door or a "
    "portal, and the view angle 0..511 (512 to a turn: 0 looks along +x, right on the map, "
    "128 along +y, down)";
// The 32 columns of 64 units give 2048 positions, hence 2047 as the last. Column 3 has its centre
// at 64 x 3 + 32 = 224.
constexpr const char* kSpritePosition =
    "Sprite position in world units, 0..2047 on both axes: 64 to a tile, so a tile's centre is "
    "64 x column + 32";
constexpr const char* kSpriteSlot =
    "Texture slot 0..15 of the sprite's picture (generated: 10 lamp, 11 barrel, 12 pillar; a "
    "texture pack may replace any); texels of exactly 0xFF00FF are see-through";
// In the stored form half a tile is 0x8000 and the largest factor, 16, is 0x100000.
constexpr const char* kSpriteScale =
    "Size factor 0..16, 1 = as high as a tile (stored as Fixed16, 0x10000 = 1; 0 is drawn as 1)";
constexpr const char* kPortalTile =
    "The portal's own tile, column and row 0..31. The record and its portal tile move together "
    "(the old tile becomes floor); a portal tile goes only onto floor, a hidden portal onto "
    "floor, an open door or a portal tile";
// The ending takes four characters, so the minimum of 5 leaves a name of at least one and the
// maximum of 31 a name of 27.
constexpr const char* kPortalDestination =
    "The destination level file, looked up in assets/ ignoring letter case: 5..31 printable "
    "characters ending in .dat, no path";
constexpr const char* kPortalLevels = "Choose one of the levels in assets/";
constexpr const char* kPortalArrival =
    "Arrival in the destination: tile column and row 0..31, which must be empty, an open door "
    "or a portal there, and the view angle 0..511 (512 to a turn: 0 looks along +x, 128 along "
    "+y)";
constexpr const char* kArrivalAngle =
    "The view angle on arrival, 0..511, 512 to a turn: 0 looks along +x (right on the map), "
    "128 along +y (down). A drag from the picked tile sets it too";
constexpr const char* kPortalPick =
    "Pick the arrival tile and angle on a map of the destination level";
// At the 16 ms a frame given for event ticks, 30 frames last 480 ms.
constexpr const char* kPortalFade =
    "On: the picture fades to black and back, 30 frames (about half a second); off: the level "
    "changes at once";

constexpr const char* kAutoplay =
    "Scene flag 1: the scene starts by itself when the level is entered; without it the scene "
    "starts only when the player asks for it";
// The limit is on the sum: an event at tick 65000 can last at most 535 ticks.
constexpr const char* kEventTick =
    "The scene tick at which the event runs, 0..65535: one tick is one frame of the viewer "
    "(16 ms, about 60 to a second). Ticks never decrease down the list, and an event's tick "
    "plus its duration ends by 65535";
constexpr const char* kEventOperation =
    "What the event does. The scene's last event, and only that one, is end; portal ends the "
    "scene through a portal of this level";
constexpr const char* kCaptionSlot = "The message slot shown as the caption";
constexpr const char* kSoundSlot =
    "The message slot naming a WAV file in assets/sounds/ (5..63 characters ending in .wav, no "
    "path), or stop: the sound playing stops";
constexpr const char* kSoundLoop = "On: the sound plays in a loop until stopped; off: once";
// Three full lines would hold 114 characters, so the limit of 95 is reached first: 38 + 38 + 19.
constexpr const char* kMessage =
    "A caption or a sound file name, at most 95 characters in the font's code page 1251. A "
    "caption shows centred in up to three lines of 38 characters; Enter starts a line";

// The tooltip of an event's parameter field, by the event's operation and the field's label.
const char* EventParameter(uint8_t opcode, const char* label);

// The tooltip of the item just drawn, while the mouse is over it, wrapped to a width
// that fits beside any field.
inline void Show(const char* text) {
    // IsItemHovered asks about the last item submitted, so this must directly follow the field's
    // widget; another widget in between would take over the tooltip. The null test lets a caller
    // pass EventParameter's result unchecked.
    if (text == nullptr || !ImGui::IsItemHovered()) return;
    ImGui::BeginTooltip();
    // Measured in font heights so that the width follows the font: at 15 pixels the text wraps at
    // 420.
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 28);
    // Takes the text as it is, so a percent sign in a tip is not read as a format.
    ImGui::TextUnformatted(text);
    // The wrap position belongs to the current window, so it is popped before EndTooltip leaves
    // the tooltip.
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

} // namespace field_tips
