// SPDX-License-Identifier: MIT
// Exact integer arithmetic shared by every subsystem: 32-bit two's complement that
// wraps, 64-bit products shifted arithmetically, and the pixel halving. Signed
// overflow is undefined in C++, so every wrapping form goes through uint32_t here.
#pragma once

#include <cstdint>

// Angles count 512 units to the turn, so they fit 9 bits.
constexpr int32_t kAngles = 512;

namespace fx {

// a + b, a - b and a * b modulo 2^32, read back as signed.
constexpr int32_t Add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t Mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Low 32 bits of the signed 64-bit product a * b shifted right arithmetically by
// `shift` (rounds towards minus infinity).
constexpr int32_t MulShift(int32_t a, int32_t b, int shift) {
    return static_cast<int32_t>(static_cast<uint64_t>((static_cast<int64_t>(a) * b) >> shift));
}

// A value times a Fixed16 factor: the 64-bit product shifted right by 16.
constexpr int32_t MulFixed16(int32_t a, int32_t fixed) {
    return MulShift(a, fixed, 16);
}

// Arithmetic and logical right shifts of a 32-bit value.
constexpr int32_t Sar(int32_t v, int shift) {
    return v >> shift;
}
constexpr uint32_t Shr(uint32_t v, int shift) {
    return v >> shift;
}

// v << shift modulo 2^32, well defined for negative v.
constexpr int32_t Shl(int32_t v, int shift) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) << shift);
}

// Each channel halved and rounded down, top byte cleared.
constexpr uint32_t HalvePixel(uint32_t p) {
    return (p & 0xFEFEFEu) >> 1;
}

// Each of the three channels scaled by k/16 (k = 0..16), top byte cleared: the
// darkening used by the level transition and the scene fade.
constexpr uint32_t ScalePixel16(uint32_t p, uint32_t k) {
    uint32_t b = ((p & 0xFFu) * k) >> 4;
    uint32_t g = (((p >> 8) & 0xFFu) * k) >> 4;
    uint32_t r = (((p >> 16) & 0xFFu) * k) >> 4;
    return (r << 16) | (g << 8) | b;
}

// Every sum or difference of angles is reduced with AND 511.
constexpr int32_t WrapAngle(int32_t a) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) & static_cast<uint32_t>(kAngles - 1));
}

// Little-endian loads and stores on byte buffers (file and shared-memory formats).
constexpr uint16_t LoadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
constexpr uint32_t LoadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
constexpr void StoreU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
constexpr void StoreU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

} // namespace fx
