// SPDX-License-Identifier: MIT
// The generated texture bank: wall, door and glass pictures, the sprite pictures and
// the portal texture, each computed texel by texel from its row and column.
#include "world/textures.h"

#include <cstdint>

namespace {

// Computes pictures texel by texel: Paint walks a slot in row order and stores what a rule returns
// for that row and column, so a rule depends on nothing but its position. GenerateTextures
// blackens all slots, lets PaintSprites refill those from kFirstSpriteSlot on, then paints the
// wall slots and the portal texture. Both entry points end by moving the revisions, after the last
// texel is written.
constexpr uint32_t kMortar = 0x555555;
constexpr uint32_t kBrick = 0x852215;
constexpr uint32_t kBoardJoint = 0x201005;
constexpr uint32_t kBoard = 0x683A12;
constexpr uint32_t kStoneJoint = 0x222222;
constexpr uint32_t kStone = 0x555555;
constexpr uint32_t kRivet = 0xA0B0C0;
constexpr uint32_t kPlate = 0x606570;
constexpr uint32_t kFrameDark = 0x333333;
constexpr uint32_t kHandle = 0xFFD000;
constexpr uint32_t kDoorWood = 0x502D15;
constexpr uint32_t kStripeDark = 0x408090;
constexpr uint32_t kStripeLight = 0x70B0C0;
constexpr uint32_t kGlassFrame = 0x606060;
constexpr uint32_t kGlassBand = 0x907050;
constexpr uint32_t kGlassPane = 0x403020;
constexpr uint32_t kVein = 0x555555;
constexpr uint32_t kMarble = 0xD8D0C0;
constexpr uint32_t kLampPole = 0x404040;
constexpr uint32_t kLampShade = 0xFFC030;
constexpr uint32_t kLampFoot = 0x303030;
constexpr uint32_t kBarrelHoop = 0x555555;
constexpr uint32_t kBarrelLit = 0x8A5A2E;
constexpr uint32_t kBarrel = 0x6A401E;
constexpr uint32_t kPlinth = 0x606060;
constexpr uint32_t kPillarGrey = 0x8A; // one channel, repeated into all three
// Multiplying a value below 256 by this copies it into all three channels: 0x8A becomes 0x8A8A8A.
constexpr uint32_t kGreyScale = 0x010101;
constexpr uint32_t kPillarBall = 0x9A9A9A;
constexpr uint32_t kPortalFrame = 0x484852;
constexpr uint32_t kPortalField = 0x2A0835;
constexpr uint32_t kPortalPurple = 0xD030F0;
constexpr uint32_t kPortalYellow = 0xE0E040;

// The barrel is the ellipse (c-64)^2/34^2 + (r-70)^2/52^2 <= 1, scaled by 52^2 * 34^2.
constexpr int32_t kBarrelHalfWidth = 34;
constexpr int32_t kBarrelHalfHeight = 52;
constexpr int32_t kBarrelCentreColumn = 64;
// With the half sizes above, the barrel spans columns 30 to 98 and rows 18 to 122, inside the
// picture.
constexpr int32_t kBarrelCentreRow = 70;

// Glass frame width and the door and portal frame width, in texels.
constexpr int32_t kGlassFrameWidth = 6;
constexpr int32_t kDoorFrameWidth = 8;

constexpr int32_t Square(int32_t k) {
    return k * k;
}

using TexelRule = uint32_t (*)(int32_t r, int32_t c);

void Fill(uint32_t* texels, uint32_t value) {
    for (int32_t i = 0; i < kTexelsPerTexture; ++i) texels[i] = value;
}

// Rules take the row first; both arguments are int32_t, so a swapped pair would compile and
// transpose the picture.
void Paint(uint32_t* texels, TexelRule rule) {
    for (int32_t r = 0; r < kTextureSize; ++r) {
        for (int32_t c = 0; c < kTextureSize; ++c) texels[r * kTextureSize + c] = rule(r, c);
    }
}

uint32_t Brick(int32_t r, int32_t c) {
    if ((r & 15) <= 1) return kMortar;
    // c + 16 can reach 143, but only its low five bits are used. At row 20, column 16 gives 32,
    // whose low bits are 0: mortar.
    const int32_t c2 = (r & 16) != 0 ? c + 16 : c; // every other course shifted half a brick
    if ((c2 & 31) <= 1) return kMortar;
    // Adds at most 28 to a blue of 0x15, giving 0x31, so nothing carries into green.
    return kBrick + static_cast<uint32_t>((c ^ r) & 7) * 4;
}

uint32_t Boards(int32_t r, int32_t c) {
    if ((c & 31) == 0) return kBoardJoint;
    return kBoard + static_cast<uint32_t>(r & 3) * 8;
}

uint32_t StonePanels(int32_t r, int32_t c) {
    if ((c & 31) == 0 || (r & 31) == 0) return kStoneJoint;
    return kStone + static_cast<uint32_t>((c * 3 + r) & 15) * 4;
}

uint32_t RivetedPlate(int32_t r, int32_t c) {
    constexpr int32_t kRivetRadiusSq = 16;
    // Two rivets of radius 4, near the top left and bottom right corners; the other two corners
    // stay plain.
    if (Square(c - 10) + Square(r - 10) <= kRivetRadiusSq ||
        Square(c - 118) + Square(r - 118) <= kRivetRadiusSq) {
        return kRivet;
    }
    return kPlate;
}

uint32_t Door(int32_t r, int32_t c) {
    constexpr int32_t kHandleRadiusSq = 36;
    // The bottom edge has no frame, so the wood runs down to the last row.
    if (c < kDoorFrameWidth || c >= kTextureSize - kDoorFrameWidth || r < kDoorFrameWidth) {
        return kFrameDark;
    }
    if (Square(c - 100) + Square(r - 64) <= kHandleRadiusSq) return kHandle;
    return kDoorWood;
}

uint32_t Stripes(int32_t, int32_t c) {
    return (c & 15) >= 8 ? kStripeDark : kStripeLight;
}

uint32_t Glass(int32_t r, int32_t c) {
    if (c < kGlassFrameWidth || c >= kTextureSize - kGlassFrameWidth || r < kGlassFrameWidth ||
        r >= kTextureSize - kGlassFrameWidth) {
        return kGlassFrame;
    }
    // c + r is constant along a diagonal, so the bands slant. They are four texels wide and start
    // at 0 and 24 of every 64: column 30, row 60 gives 90, then 26, a band.
    const int32_t b = (c + r) & 63;
    if (b <= 3 || (b >= 24 && b <= 27)) return kGlassBand;
    return kGlassPane;
}

uint32_t Marble(int32_t r, int32_t c) {
    const int32_t a = c * 7 + r * 13;
    // The added eighth makes the sum skip a value at every eighth step of a, which keeps the veins
    // from being evenly spaced. Row 1, column 2 gives a = 27 and b = 30: marble.
    const int32_t b = (a + (a >> 3)) & 63;
    if (b <= 2 || b == 40) return kVein;
    return kMarble + static_cast<uint32_t>((c ^ r) & 3);
}

// Sprite rules: later lines paint over earlier ones.
uint32_t Lamp(int32_t r, int32_t c) {
    uint32_t t = kTransparentKey;
    if (c >= 60 && c < 68 && r >= 40 && r < 120) t = kLampPole;
    // Overlaps the pole in rows 40 to 43, so it must come after the pole to hide its top.
    if (c >= 48 && c < 80 && r >= 16 && r < 44) t = kLampShade;
    if (c >= 52 && c < 76 && r >= 120 && r < 126) t = kLampFoot;
    return t;
}

uint32_t Barrel(int32_t r, int32_t c) {
    constexpr int32_t kRowWeight = Square(kBarrelHalfWidth);     // 1156
    constexpr int32_t kColumnWeight = Square(kBarrelHalfHeight); // 2704
    constexpr int32_t kLimit = kRowWeight * kColumnWeight;       // 3125824
    // Stays in integers without division; the largest sum, at row 0 and column 0, is 16739984 and
    // fits int32_t. On row 70, column 98 equals the limit and is still barrel, while column 99
    // exceeds it.
    const int32_t e =
        Square(c - kBarrelCentreColumn) * kColumnWeight + Square(r - kBarrelCentreRow) * kRowWeight;
    if (e > kLimit) return kTransparentKey;
    // Distance from the centre row, so one test draws both hoops: rows 35 to 41 and 99 to 105.
    const int32_t d = r >= kBarrelCentreRow ? r - kBarrelCentreRow : kBarrelCentreRow - r;
    if (d >= 29 && d <= 35) return kBarrelHoop;
    if (c < 53 && d < 26) return kBarrelLit;
    return kBarrel;
}

uint32_t Pillar(int32_t r, int32_t c) {
    uint32_t t = kTransparentKey;
    if (c >= 44 && c < 84 && r >= 112 && r < 126) t = kPlinth;
    if (c >= 54 && c < 74 && r >= 40 && r < 112) {
        // The grey reaches at most 0x91, so the channels stay equal. Row 50, column 60 adds 6 and
        // gives 0x909090.
        t = (kPillarGrey + static_cast<uint32_t>((c ^ r) & 7)) * kGreyScale;
    }
    // The ball ends at row 38 and the shaft starts at row 40, so row 39 is see-through.
    if (Square(c - 64) + Square(r - 28) <= 100) t = kPillarBall;
    return t;
}

uint32_t Portal(int32_t r, int32_t c) {
    constexpr int32_t kDiscRadiusSq = 2500;
    if (c < kDoorFrameWidth || c >= kTextureSize - kDoorFrameWidth || r < kDoorFrameWidth) {
        return kPortalFrame;
    }
    const int32_t d = Square(c - 64) + Square(r - 64);
    if (d > kDiscRadiusSq) return kPortalField;
    // Squared distance grows faster further out, so the rings get thinner towards the rim. Six
    // texels right of the centre d is 36, m is 4: yellow.
    const int32_t m = d & 15; // rings of equal squared distance modulo 16
    if (m <= 3) return kPortalPurple;
    if (m <= 8) return kPortalYellow;
    return kPortalField;
}

void PaintSprites(TextureBank& bank) {
    for (int32_t slot = kFirstSpriteSlot; slot < kTextureSlots; ++slot) {
        // Slots 13 to 15 get no picture below, so this fill is what keeps them wholly see-through.
        Fill(bank.slots[slot], kTransparentKey);
    }
    Paint(bank.slots[kLampSlot], Lamp);
    Paint(bank.slots[kBarrelSlot], Barrel);
    Paint(bank.slots[kPillarSlot], Pillar);
}

} // namespace

void GenerateSpriteTextures(TextureBank& bank) {
    PaintSprites(bank);
    // Moves every revision, including those of the wall slots and the portal texture, whose texels
    // stay as they were.
    NoteAllTexelsChanged(bank);
}

void GenerateTextures(TextureBank& bank) {
    // Must come before the painting, which it would erase. Slots 0 and 6 are not painted later and
    // stay black.
    for (int32_t slot = 0; slot < kTextureSlots; ++slot) Fill(bank.slots[slot], 0);
    PaintSprites(bank);
    Paint(bank.slots[1], Brick);
    Paint(bank.slots[2], Boards);
    Paint(bank.slots[3], StonePanels);
    Paint(bank.slots[4], RivetedPlate);
    Paint(bank.slots[5], Door);
    Paint(bank.slots[7], Stripes);
    Paint(bank.slots[8], Glass);
    Paint(bank.slots[9], Marble);
    Paint(bank.portalTexture, Portal);
    NoteAllTexelsChanged(bank);
}
