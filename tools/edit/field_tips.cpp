// SPDX-License-Identifier: MIT
// The tooltips of the scene events' parameter fields, by operation and field.
#include "field_tips.h"

#include <cstring>

#include "world/scene_script.h"

namespace field_tips {

namespace {

// The opcode and the label form the key together: "ticks" appears under several operations, with
// one text for OpWait and another for OpMove.
struct ParameterTip {
    uint8_t opcode;
    // Compared byte for byte with the caller's label, parentheses included, so rewording a field
    // such as "ticks (0 = until hidden)" means changing its row too.
    const char* label;
    const char* text;
};

// OpCaption has its own text instead, because there 0 means until hidden, not at once.
constexpr const char* kDuration = "Duration in ticks, 0..3600 (60 is about a second); 0 = at once";

const ParameterTip kParameterTips[] = {
    {OpWait, "ticks", "Ticks the script pauses, 0..3600 (60 is about a second)"},
    {OpMove, "x",
     "Camera target x in world units, 0..2047 (64 to a tile); the target tile must be empty, an "
     "open door or a portal"},
    {OpMove, "y",
     "Camera target y in world units, 0..2047 (64 to a tile); the target tile must be empty, an "
     "open door or a portal"},
    {OpMove, "ticks", kDuration},
    {OpTurn, "angle",
     "Target view angle 0..511, 512 to a turn: 0 looks along +x (right on the map), 128 along "
     "+y (down); the camera turns the shorter way"},
    {OpTurn, "ticks", kDuration},
    {OpCaption, "ticks (0 = until hidden)",
     "Ticks the caption stays, 0..3600 (60 is about a second); 0 = until hidden or replaced"},
    {OpFade, "level (16 black)",
     "The scene fade level to reach, 0..16: 0 clear, 16 black, each step 1/16 darker"},
    {OpFade, "ticks", kDuration},
    {OpPortal, "portal",
     "The number of a portal of this level: the scene ends and the player goes through it"},
};

} // namespace

const char* EventParameter(uint8_t opcode, const char* label) {
    for (const ParameterTip& tip : kParameterTips) {
        // Both labels must be non-null and terminated for strcmp. The text returned is a string
        // literal, so it outlives the call and nobody frees it.
        if (tip.opcode == opcode && std::strcmp(tip.label, label) == 0) return tip.text;
    }
    // A pair without a row is no error: Show draws nothing for null.
    return nullptr;
}

} // namespace field_tips
