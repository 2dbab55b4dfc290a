// SPDX-License-Identifier: MIT
// Builds the sine and cosine tables and the per-column ray offsets and fisheye
// corrections. This is the one place where floating point is used; everything that
// reads the tables afterwards is integer.
#include "render/angle_tables.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "render/frame.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFixedOne = 65536.0;
constexpr int32_t kHalfTurn = 256; // angle units in pi radians

// Both field-of-view constants are single-precision values, widened exactly, so the
// column table comes out the same on every compiler and FPU.
// tan(48 * 2pi / 512) = tan(33.75 degrees): the tangent of half the field of view.
const double kHalfFovTangent = std::bit_cast<float>(0x3F2B0DC1u);
// 256 / pi: radians to angle units.
const double kRadiansToAngle = std::bit_cast<float>(0x42A2F983u);

int32_t RoundToInt(double v) {
    return static_cast<int32_t>(std::lround(v));
}

// Ray distances are in 1/256 world units. One tile is 64 * 256 of them, so the ray
// length per tile is (64 * 256) / |dir| with dir in Fixed16: 2^30 / |dir|.
constexpr uint32_t kTileRayLength = 0x40000000u;

int32_t Increment(int32_t dir) {
    if (dir == 0) return kNeverCrossed;
    const uint32_t magnitude =
        dir < 0 ? 0u - static_cast<uint32_t>(dir) : static_cast<uint32_t>(dir);
    return static_cast<int32_t>(kTileRayLength / magnitude);
}

} // namespace

void BuildAngleTables(AngleTables& tables) {
    for (int32_t i = 0; i < kAngles; ++i) {
        const double theta = kPi * i / kHalfTurn;
        tables.sineTable[i] = RoundToInt(std::sin(theta) * kFixedOne);
        tables.cosineTable[i] = RoundToInt(std::cos(theta) * kFixedOne);
        tables.rayIncrementX[i] = Increment(tables.cosineTable[i]);
        tables.rayIncrementY[i] = Increment(tables.sineTable[i]);
    }
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const double t = (static_cast<double>(x - kCentreColumn) / kCentreColumn) * kHalfFovTangent;
        tables.columnAngleTable[x] = RoundToInt(std::atan(t) * kRadiansToAngle);
        tables.columnCosineTable[x] =
            tables.cosineTable[static_cast<uint32_t>(tables.columnAngleTable[x]) & (kAngles - 1)];
    }
}
