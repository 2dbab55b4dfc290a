// Sine, cosine and per-column tables: the exact entries other code depends on.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "render/angle_tables.h"

namespace {

std::unique_ptr<AngleTables> Built() {
    auto t = std::make_unique<AngleTables>();
    BuildAngleTables(*t);
    return t;
}

} // namespace

// A full turn is 512 steps and 65536 stands for 1.0. Step 1 gives 65536 * sin(2 pi / 512) = 804.2,
// stored as 804. Step 64 gives 46340.95, stored as 46341, so cutting off the fraction instead of
// rounding would fail here.
TEST(AngleTables, SineAndCosineCheckValues) {
    auto t = Built();
    struct Case {
        const char* name;
        int32_t actual;
        int32_t expected;
    } cases[] = {
        {"sin 0", t->SineTable[0], 0},
        {"sin 1", t->SineTable[1], 804},
        {"sin 128", t->SineTable[128], 65536},
        {"sin 256", t->SineTable[256], 0},
        {"sin 384", t->SineTable[384], -65536},
        {"sin 511", t->SineTable[511], -804},
        {"cos 0", t->CosineTable[0], 65536},
        {"cos 128", t->CosineTable[128], 0},
        {"cos 256", t->CosineTable[256], -65536},
        {"cos 384", t->CosineTable[384], 0},
        {"sin 64", t->SineTable[64], 46341},
        {"cos 64", t->CosineTable[64], 46341},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(AngleTables, SineAndCosineAreSymmetric) {
    auto t = Built();
    // Index 0 is left out because its mirror, kAngles - 0, lies one past the last angle.
    for (int32_t i = 1; i < kAngles; ++i) {
        EXPECT_EQ(t->SineTable[i], -t->SineTable[kAngles - i]) << "sin " << i;
        EXPECT_EQ(t->CosineTable[i], t->CosineTable[kAngles - i]) << "cos " << i;
        // The mask wraps the quarter turn: i = 400 reads sine entry 528 & 511 = 16.
        EXPECT_EQ(t->SineTable[(i + 128) & 511], t->CosineTable[i]) << "quarter turn " << i;
    }
}

TEST(AngleTables, CosineFollowsSineAsOneBlock) {
    // 512 sine entries of four bytes, then cosine at once: a field put between the two tables
    // would break this.
    EXPECT_EQ(offsetof(AngleTables, CosineTable), offsetof(AngleTables, SineTable) + 512 * 4);
}

TEST(AngleTables, ColumnAngleCheckValues) {
    auto t = Built();
    struct Case {
        int32_t first;
        int32_t last;
        int32_t angle;
    } cases[] = {
        {0, 2, -48},   {3, 6, -47},   {80, 80, -26},  {120, 120, -13}, {156, 158, -1},
        {159, 161, 0}, {162, 164, 1}, {240, 240, 26}, {318, 319, 48},
    };
    for (const Case& c : cases) {
        for (int32_t x = c.first; x <= c.last; ++x) {
            EXPECT_EQ(t->ColumnAngleTable[x], c.angle) << "column " << x;
        }
    }
    EXPECT_NE(t->ColumnAngleTable[7], -47) << "column 7 leaves the -47 run";
    // Column 0 has no partner, since 320 - 0 is past the last column; column 160 is its own, which
    // forces its angle to 0.
    for (int32_t x = 1; x < 320; ++x) {
        EXPECT_EQ(t->ColumnAngleTable[x], -t->ColumnAngleTable[320 - x]) << "symmetry at " << x;
        EXPECT_GE(t->ColumnAngleTable[x], t->ColumnAngleTable[x - 1]) << "monotone at " << x;
    }
}

TEST(AngleTables, ColumnCosineCheckValues) {
    auto t = Built();
    // Negative angles wrap into the table: -48 becomes 512 - 48 = 464 and -26 becomes 486. Cosine
    // is even, so columns 0 and 319, at -48 and 48, share one value.
    EXPECT_EQ(t->CosineTable[464], t->CosineTable[48]);
    EXPECT_EQ(t->ColumnCosineTable[0], t->CosineTable[464]);
    EXPECT_EQ(t->ColumnCosineTable[319], t->CosineTable[464]);
    EXPECT_EQ(t->ColumnCosineTable[80], t->CosineTable[486]);
    for (int32_t x = 159; x <= 161; ++x) EXPECT_EQ(t->ColumnCosineTable[x], 65536) << x;
}
