// SPDX-License-Identifier: MIT
// The generated texture bank: texels on the edges of every rule and the facts about
// whole slots that walls and sprites rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "render/derived_textures.h"
#include "world/textures.h"

namespace {

// Generates the texture bank and compares it with known texels, whole-slot facts and the barrel's
// outline, then checks the opaque spans derived from a bank. The first three tests start from a
// bank filled by GenerateTextures. The last one paints its own rows and passes them to
// RefreshDerivedTextures, so it does not depend on the generated pictures. Throughout, a texel is
// found at row * kTextureSize + column, and a texel equal to kTransparentKey counts as not opaque.
std::unique_ptr<TextureBank> Generated() {
    auto bank = std::make_unique<TextureBank>();
    GenerateTextures(*bank);
    return bank;
}

constexpr int32_t kPortal = -1; // stands for the portal texture in the table below

// Row comes before column, the reverse of the usual x, y order; swapping them would test another
// texel.
struct TexelCase {
    const char* name;
    int32_t slot;
    int32_t row;
    int32_t column;
    uint32_t expected;
};

// Many cases sit on both sides of an edge: the door handle still covers column 106 and ends before
// 107. Sums show the shading: brick (5,31) has (31 ^ 5) & 7 = 2, so 8 is added to 0x852215. In the
// barrel names d is the distance in rows from row 70 (99 - 70 = 29); in the portal names it is the
// squared distance from (64,64), so column 14 gives 50 * 50 = 2500. In the glass names b is row
// plus column, wrapped: 6 + 20 = 26, while 30 + 34 = 64 counts as 0.
const TexelCase kTexelCases[] = {
    {"brick (2,0) vertical mortar, c2 = 0", 1, 2, 0, 0x555555},
    {"brick (16,0) horizontal mortar", 1, 16, 0, 0x555555},
    {"brick (18,0) shifted course, c2 = 16", 1, 18, 0, 0x852215 + 8},
    {"brick (18,16) shifted mortar, c2 = 32", 1, 18, 16, 0x555555},
    {"brick (2,2) plain", 1, 2, 2, 0x852215},
    {"brick (5,31) last brick column", 1, 5, 31, 0x852215 + ((31 ^ 5) & 7) * 4},
    {"brick (18,17) shifted mortar, c2 = 33", 1, 18, 17, 0x555555},
    {"brick (18,18) shifted brick, c2 = 34", 1, 18, 18, 0x852215},
    {"boards (0,0) joint", 2, 0, 0, 0x201005},
    {"boards (3,1) grain", 2, 3, 1, 0x683A12 + 24},
    {"boards (0,32) joint", 2, 0, 32, 0x201005},
    {"stone (0,5) joint row", 3, 0, 5, 0x222222},
    {"stone (5,64) joint column", 3, 5, 64, 0x222222},
    {"stone (1,1) panel", 3, 1, 1, 0x555555 + 4 * 4},
    {"stone (127,127) panel", 3, 127, 127, 0x555555 + ((127 * 3 + 127) & 15) * 4},
    {"plate (10,10) rivet centre", 4, 10, 10, 0xA0B0C0},
    {"plate (14,10) rivet rim", 4, 14, 10, 0xA0B0C0},
    {"plate (15,10) outside rivet", 4, 15, 10, 0x606570},
    {"plate (118,122) second rivet rim", 4, 118, 122, 0xA0B0C0},
    {"plate (64,64) plate", 4, 64, 64, 0x606570},
    {"door (7,64) top frame", 5, 7, 64, 0x333333},
    {"door (64,7) left frame", 5, 64, 7, 0x333333},
    {"door (64,120) right frame", 5, 64, 120, 0x333333},
    {"door (64,8) wood", 5, 64, 8, 0x502D15},
    {"door (127,64) no bottom frame", 5, 127, 64, 0x502D15},
    {"door (64,100) handle", 5, 64, 100, 0xFFD000},
    {"door (64,106) handle rim", 5, 64, 106, 0xFFD000},
    {"door (64,107) beside handle", 5, 64, 107, 0x502D15},
    {"stripes (0,7) light", 7, 0, 7, 0x70B0C0},
    {"stripes (0,8) dark", 7, 0, 8, 0x408090},
    {"stripes (9,16) light again", 7, 9, 16, 0x70B0C0},
    {"glass (6,6) pane", 8, 6, 6, 0x403020},
    {"glass (121,121) pane", 8, 121, 121, 0x403020},
    {"glass (5,64) frame", 8, 5, 64, 0x606060},
    {"glass (122,64) frame", 8, 122, 64, 0x606060},
    {"glass (64,5) frame", 8, 64, 5, 0x606060},
    {"glass (64,122) frame", 8, 64, 122, 0x606060},
    {"glass (6,20) band b = 26", 8, 6, 20, 0x907050},
    {"glass (6,22) after band b = 28", 8, 6, 22, 0x403020},
    {"glass (30,34) band b = 0", 8, 30, 34, 0x907050},
    {"marble (0,0) vein a = 0", 9, 0, 0, 0x555555},
    {"marble (0,1) a = 7, b = 7", 9, 0, 1, 0xD8D0C0 + 1},
    {"lamp (40,60) shade over pole", 10, 40, 60, 0xFFC030},
    {"lamp (44,60) pole", 10, 44, 60, 0x404040},
    {"lamp (120,60) foot over pole", 10, 120, 60, 0x303030},
    {"lamp (126,52) below foot", 10, 126, 52, kTransparentKey},
    {"lamp (0,0) empty", 10, 0, 0, kTransparentKey},
    {"barrel (70,64) centre", 11, 70, 64, 0x6A401E},
    {"barrel (70,30) left tip, lit", 11, 70, 30, 0x8A5A2E},
    {"barrel (70,29) outside", 11, 70, 29, kTransparentKey},
    {"barrel (70,98) right tip", 11, 70, 98, 0x6A401E},
    {"barrel (70,99) outside", 11, 70, 99, kTransparentKey},
    {"barrel (18,64) top", 11, 18, 64, 0x6A401E},
    {"barrel (17,64) above", 11, 17, 64, kTransparentKey},
    {"barrel (99,64) hoop d = 29", 11, 99, 64, 0x555555},
    {"barrel (35,64) hoop d = 35", 11, 35, 64, 0x555555},
    {"barrel (70,52) lit side", 11, 70, 52, 0x8A5A2E},
    {"barrel (70,53) unlit", 11, 70, 53, 0x6A401E},
    {"barrel (96,40) d = 26 unlit", 11, 96, 40, 0x6A401E},
    {"pillar (28,64) ball centre", 12, 28, 64, 0x9A9A9A},
    {"pillar (38,64) ball rim", 12, 38, 64, 0x9A9A9A},
    {"pillar (39,64) between ball and shaft", 12, 39, 64, kTransparentKey},
    {"pillar (40,54) shaft", 12, 40, 54, 0x909090},
    {"pillar (112,44) plinth", 12, 112, 44, 0x606060},
    {"pillar (126,44) below plinth", 12, 126, 44, kTransparentKey},
    {"portal (64,64) centre d = 0", kPortal, 64, 64, 0xD030F0},
    {"portal (64,14) d = 2500", kPortal, 64, 14, 0xE0E040},
    {"portal (64,13) d = 2601", kPortal, 64, 13, 0x2A0835},
    {"portal (64,66) d = 4", kPortal, 64, 66, 0xE0E040},
    {"portal (67,64) d = 9", kPortal, 67, 64, 0x2A0835},
    {"portal (7,64) top frame", kPortal, 7, 64, 0x484852},
    {"portal (64,120) right frame", kPortal, 64, 120, 0x484852},
    {"portal (127,64) no bottom frame", kPortal, 127, 64, 0x2A0835},
};

} // namespace

TEST(Textures, EdgeTexels) {
    auto bank = Generated();
    for (const TexelCase& c : kTexelCases) {
        // The portal texture is a separate member, so kPortal must be caught before it is used as
        // an index into slots.
        const uint32_t* texels = c.slot == kPortal ? bank->portalTexture : bank->slots[c.slot];
        EXPECT_EQ(texels[c.row * kTextureSize + c.column], c.expected) << c.name;
    }
}

TEST(Textures, WholeSlotFacts) {
    auto bank = std::make_unique<TextureBank>();
    // Whatever the bank held before, generating it again gives the same pictures.
    for (auto& slot : bank->slots) std::fill(std::begin(slot), std::end(slot), 0xA5A5A5A5u);
    // The portal texture is outside slots and needs its own fill.
    std::fill(std::begin(bank->portalTexture), std::end(bank->portalTexture), 0xA5A5A5A5u);
    GenerateTextures(*bank);
    auto fresh = Generated();
    // A texel the generator left unwritten would still hold 0xA5A5A5A5 here and differ from the
    // fresh bank.
    EXPECT_EQ(std::memcmp(bank.get(), fresh.get(), sizeof(TextureBank)), 0);

    // ASSERT ends the test at the first wrong texel; EXPECT could report thousands from one bad
    // slot.
    for (int32_t i = 0; i < kTexelsPerTexture; ++i) {
        // Slots 0 and 6 hold zero, not the key. The two are not interchangeable: zero counts as
        // opaque in DerivedOpaqueSpans below.
        ASSERT_EQ(bank->slots[0][i], 0u) << "slot 0 texel " << i;
        ASSERT_EQ(bank->slots[6][i], 0u) << "slot 6 texel " << i;
        for (int32_t slot = 13; slot <= 15; ++slot) {
            ASSERT_EQ(bank->slots[slot][i], kTransparentKey) << "slot " << slot << " texel " << i;
        }
    }
    // The wall and glass pictures never use the sprite key; the portal texture is
    // its own picture, not slot 10's lamp.
    for (int32_t slot : {1, 2, 3, 4, 5, 7, 8, 9}) {
        for (int32_t i = 0; i < kTexelsPerTexture; ++i) {
            ASSERT_NE(bank->slots[slot][i], kTransparentKey) << "slot " << slot << " texel " << i;
        }
    }
    // portalTexture is an array member, so sizeof covers the whole picture and not just a pointer.
    EXPECT_NE(std::memcmp(bank->portalTexture, bank->slots[10], sizeof(bank->portalTexture)), 0);
}

TEST(Textures, BarrelSilhouetteSize) {
    auto bank = Generated();
    // The bounds start inverted, so the first opaque texel sets all four. A slot of key alone
    // would leave 128 and -1 and fail below.
    int32_t minC = 128, maxC = -1, minR = 128, maxR = -1;
    for (int32_t r = 0; r < kTextureSize; ++r) {
        for (int32_t c = 0; c < kTextureSize; ++c) {
            if (bank->slots[11][r * kTextureSize + c] == kTransparentKey) continue;
            minC = std::min(minC, c);
            maxC = std::max(maxC, c);
            minR = std::min(minR, r);
            maxR = std::max(maxR, r);
        }
    }
    // The box is centred on row 70, column 64: 64 - 34 = 30 and 64 + 34 = 98 across, 70 - 52 = 18
    // and 70 + 52 = 122 down.
    EXPECT_EQ(minC, 30);
    EXPECT_EQ(maxC, 98);
    EXPECT_EQ(minR, 18);
    EXPECT_EQ(maxR, 122);
}

namespace {

// A texture row given by up to two opaque ranges of columns (an empty range has
// from > to), and what the derived spans must say of it.
struct RowSpanCase {
    const char* name;
    // Both ends of a range are included, so from == to is a single texel.
    int32_t from1, to1, from2, to2;
    int32_t first, last; // first > last: no opaque texel
    // True when no key lies between first and last. Key outside the span does not matter, and a
    // row without opaque texels is not solid.
    bool solid;
};

// A case's position in the table is also its row in the texture. In "a hole after the first texel"
// the ranges 40..40 and 42..80 leave only column 41 as key: the span is still 40..80, but not
// solid.
const RowSpanCase kRowSpanCases[] = {
    {"all key", 1, 0, 1, 0, 1, 0, false},
    {"one texel at column 0", 0, 0, 1, 0, 0, 0, true},
    {"one texel at column 127", 127, 127, 1, 0, 127, 127, true},
    {"the whole row", 0, 127, 1, 0, 0, 127, true},
    {"key in the last column only", 0, 126, 1, 0, 0, 126, true},
    {"one run inside", 40, 80, 1, 0, 40, 80, true},
    {"a hole after the first texel", 40, 40, 42, 80, 40, 80, false},
    {"a hole before the last texel", 40, 78, 80, 80, 40, 80, false},
    {"two texels apart", 5, 5, 7, 7, 5, 7, false},
    {"two runs across the row", 0, 60, 62, 127, 0, 127, false},
};

} // namespace

TEST(Textures, DerivedOpaqueSpans) {
    auto bank = std::make_unique<TextureBank>();
    constexpr int32_t kSlot = 12;
    uint32_t* rows = bank->slots[kSlot];
    // The whole slot starts as key, so the rows below the table's last case add nothing to the
    // column bounds checked later.
    std::fill(rows, rows + kTexelsPerTexture, kTransparentKey);
    int32_t v = 0;
    for (const RowSpanCase& c : kRowSpanCases) {
        for (int32_t u = 0; u < kTextureSize; ++u) {
            // The empty range 1..0 matches no column, so a case with one run needs no special
            // handling.
            const bool opaque = (u >= c.from1 && u <= c.to1) || (u >= c.from2 && u <= c.to2);
            // The colour varies by column, so a run counts as opaque by not being the key rather
            // than by being uniform.
            if (opaque) rows[v * kTextureSize + u] = 0x102030u + static_cast<uint32_t>(u);
        }
        ++v;
    }
    // Slot 13 keeps only the key; slot 14 is opaque in columns 33..90 of two rows.
    std::fill(std::begin(bank->slots[13]), std::end(bank->slots[13]), kTransparentKey);
    std::fill(std::begin(bank->slots[14]), std::end(bank->slots[14]), kTransparentKey);
    // Painted with zero on purpose: a zero texel is opaque, because only the key is transparent.
    for (int32_t u = 33; u <= 60; ++u) bank->slots[14][5 * kTextureSize + u] = 0;
    // Neither row spans 33..90 alone. Row 5 supplies the left bound and row 100 the right one, so
    // the slot's column bounds have to combine rows.
    for (int32_t u = 50; u <= 90; ++u) bank->slots[14][100 * kTextureSize + u] = 0;
    auto derived = std::make_unique<DerivedTextures>();
    // Runs after all the painting, since the spans have to describe the finished rows.
    RefreshDerivedTextures(*bank, *derived);

    // The second pass restarts at row 0 and walks the table in the same order, which pairs each
    // case with the row it painted.
    v = 0;
    for (const RowSpanCase& c : kRowSpanCases) {
        // For the row of key alone the table fixes the exact values, first 1 and last 0, and not
        // just their order.
        EXPECT_EQ(derived->opaqueFirst[kSlot][v], c.first) << c.name;
        EXPECT_EQ(derived->opaqueLast[kSlot][v], c.last) << c.name;
        EXPECT_EQ(derived->opaqueSolid[kSlot][v] != 0, c.solid) << c.name;
        ++v;
    }
    // The bounds reach both edges because the table has rows that are opaque at column 0 and at
    // column 127.
    EXPECT_EQ(derived->opaqueColumnFirst[kSlot], 0);
    EXPECT_EQ(derived->opaqueColumnLast[kSlot], 127);
    // An empty slot is marked by first being greater than last; the exact values are left open
    // here.
    EXPECT_GT(derived->opaqueColumnFirst[13], derived->opaqueColumnLast[13])
        << "a slot of key alone";
    EXPECT_EQ(derived->opaqueColumnFirst[14], 33);
    EXPECT_EQ(derived->opaqueColumnLast[14], 90);
    // The rows of key alone: no span, so nothing to draw without the test.
    EXPECT_GT(derived->opaqueFirst[14][0], derived->opaqueLast[14][0]);
    // Solid has to be 0 for an empty row, the same rule as the "all key" case.
    EXPECT_EQ(derived->opaqueSolid[14][0], 0);
}
