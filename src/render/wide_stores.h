// SPDX-License-Identifier: MIT
// Loops that write runs of pixels with plain stores are built in several versions where
// the toolchain can pick one when the program starts: for processors with 64-byte or
// 32-byte vector stores, and for any x86-64. The stores, not their count of pixels,
// are what such a loop costs, and a build for every processor of the family would
// otherwise write 16 bytes at a time. The versions compute the same pixels; only the
// width of their stores differs. Elsewhere (other processors, Windows, whose loader
// has no way to pick among versions) the one portable version is built.
#pragma once

#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__)) &&        \
    !defined(TARUK_NO_CLONES)
#define TARUK_WIDE_STORES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define TARUK_WIDE_STORES
#endif
