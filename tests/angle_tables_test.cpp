// SPDX-License-Identifier: MIT
// Sine, cosine and per-column tables: the exact entries other code depends on.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "render/angle_tables.h"

namespace {

// Checks the tables that BuildAngleTables fills, each test that reads entries working on a fresh
// set from Built. Fixed entries pin the scale and rounding, symmetry loops cover the rest of the
// sine and cosine tables, and the column tests tie each screen column to an angle and its cosine.
// One test looks only at the memory layout of the struct.
std::unique_ptr<AngleTables> Built() {
    auto t = std::make_unique<AngleTables>();
    BuildAngleTables(*t);
    return t;
}

} // namespace

// A turn has 512 steps and 1.0 is 65536. Entry 64 is 45 degrees: 0.70711 * 65536 is 46340.95,
// rounded to 46341.
TEST(AngleTables, SineAndCosineCheckValues) {
    auto t = Built();
    struct Case {
        const char* name;
        int32_t actual;
        int32_t expected;
    } cases[] = {
        {"sin 0", t->sineTable[0], 0},
        {"sin 1", t->sineTable[1], 804},
        {"sin 128", t->sineTable[128], 65536},
        {"sin 256", t->sineTable[256], 0},
        {"sin 384", t->sineTable[384], -65536},
        {"sin 511", t->sineTable[511], -804},
        {"cos 0", t->cosineTable[0], 65536},
        {"cos 128", t->cosineTable[128], 0},
        {"cos 256", t->cosineTable[256], -65536},
        {"cos 384", t->cosineTable[384], 0},
        {"sin 64", t->sineTable[64], 46341},
        {"cos 64", t->cosineTable[64], 46341},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(AngleTables, SineAndCosineAreSymmetric) {
    auto t = Built();
    // Starts at 1 because the mirror of entry 0 would lie one past the end.
    for (int32_t i = 1; i < kAngles; ++i) {
        EXPECT_EQ(t->sineTable[i], -t->sineTable[kAngles - i]) << "sin " << i;
        EXPECT_EQ(t->cosineTable[i], t->cosineTable[kAngles - i]) << "cos " << i;
        // The mask wraps the quarter turn: for i = 400, 528 becomes 16.
        EXPECT_EQ(t->sineTable[(i + 128) & 511], t->cosineTable[i]) << "quarter turn " << i;
    }
}

TEST(AngleTables, CosineFollowsSineAsOneBlock) {
    EXPECT_EQ(offsetof(AngleTables, cosineTable), offsetof(AngleTables, sineTable) + 512 * 4);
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
            EXPECT_EQ(t->columnAngleTable[x], c.angle) << "column " << x;
        }
    }
    // The list above would also pass if the -47 run were one column too long.
    EXPECT_NE(t->columnAngleTable[7], -47) << "column 7 leaves the -47 run";
    // Column 160 is the axis; column 0 would pair with 320, off the table.
    for (int32_t x = 1; x < 320; ++x) {
        EXPECT_EQ(t->columnAngleTable[x], -t->columnAngleTable[320 - x]) << "symmetry at " << x;
        EXPECT_GE(t->columnAngleTable[x], t->columnAngleTable[x - 1]) << "monotone at " << x;
    }
}

TEST(AngleTables, ColumnCosineCheckValues) {
    auto t = Built();
    // Negative angles wrap modulo 512: -48 is entry 464, and -26, the angle of column 80, is entry
    // 486.
    EXPECT_EQ(t->cosineTable[464], t->cosineTable[48]);
    EXPECT_EQ(t->columnCosineTable[0], t->cosineTable[464]);
    EXPECT_EQ(t->columnCosineTable[319], t->cosineTable[464]);
    EXPECT_EQ(t->columnCosineTable[80], t->cosineTable[486]);
    for (int32_t x = 159; x <= 161; ++x) EXPECT_EQ(t->columnCosineTable[x], 65536) << x;
}
