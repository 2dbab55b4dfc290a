// SPDX-License-Identifier: MIT
// The texture pack: all-or-nothing replacement of the first slots, and every way a
// pack file can be wrong.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/engine.h"
#include "level_fixture.h"
#include "world/level_file.h"
#include "world/texture_pack.h"

namespace {

// Checks how texture pack files reach an engine's slots. Two tests put a pack at this path and
// call LoadTexturePack on an engine whose texels were marked beforehand, so a changed texel shows
// up against its marker. The third hands bytes straight to ReadTexturePack and looks at which
// error comes back. The path is relative, so a test that writes it creates its ScopedTempDir
// first.
constexpr char kPackPath[] = "assets/textures/texturepack.bin";

// Every slot and the portal texture hold values no pack below uses.
std::unique_ptr<Engine> EngineWithMarkedTextures() {
    // Adding the slot number makes each slot's marker different, so one slot copied over another
    // is noticed too.
    auto e = std::make_unique<Engine>();
    for (int32_t s = 0; s < kTextureSlots; ++s) {
        for (int32_t i = 0; i < kTexelsPerTexture; ++i) e->textures.slots[s][i] = 0xAA000000u + s;
    }
    for (int32_t i = 0; i < kTexelsPerTexture; ++i) e->textures.portalTexture[i] = 0xBB000000u;
    return e;
}

// The expected texel encodes both slot and position, so swapped slots or shifted texels fail. The
// sum is unsigned and may wrap: with base 0xFFFF00FF, texel 0 of slot 1 is 0xFFFF00FF + 0x10000 =
// 0x000000FF.
bool SlotIsPack(const Engine& e, int32_t slot, uint32_t base) {
    for (int32_t i = 0; i < kTexelsPerTexture; ++i) {
        if (e.textures.slots[slot][i] != base + static_cast<uint32_t>(slot) * 65536u + i) {
            return false;
        }
    }
    return true;
}

bool SlotIsUntouched(const Engine& e, int32_t slot) {
    for (int32_t i = 0; i < kTexelsPerTexture; ++i) {
        if (e.textures.slots[slot][i] != 0xAA000000u + static_cast<uint32_t>(slot)) return false;
    }
    return true;
}

bool PortalUntouched(const Engine& e) {
    for (int32_t i = 0; i < kTexelsPerTexture; ++i) {
        if (e.textures.portalTexture[i] != 0xBB000000u) return false;
    }
    return true;
}

} // namespace

TEST(TexturePack, ReplacesTheFirstCountSlots) {
    ScopedTempDir dir;
    for (uint16_t count : {1, 3, 16}) {
        // A new engine for each count, or slots filled by an earlier round would pass for loaded
        // ones.
        auto e = EngineWithMarkedTextures();
        // Texels are copied with their top byte: 0xFFFF00FF stays as it is.
        const uint32_t base = 0xFFFF00FFu;
        WriteFileBytes(kPackPath, TexturePackBytes(count, base));
        // The result is 1 for counts 3 and 16 as well: it tells success, not the number of slots
        // replaced.
        EXPECT_EQ(1u, LoadTexturePack(*e)) << "count " << count;
        for (int32_t s = 0; s < kTextureSlots; ++s) {
            if (s < count) {
                EXPECT_TRUE(SlotIsPack(*e, s, base)) << "count " << count << " slot " << s;
            } else {
                EXPECT_TRUE(SlotIsUntouched(*e, s)) << "count " << count << " slot " << s;
            }
        }
        EXPECT_TRUE(PortalUntouched(*e)) << "count " << count;
    }
}

TEST(TexturePack, WrongFilesChangeNothing) {
    ScopedTempDir dir;
    struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"magic only", {'T', 'K', 'T', 'X'}},
        {"magic TKTY",
         [] {
             // Only the fourth magic byte is changed; the length still fits the header, so the
             // magic alone must cause the refusal.
             auto b = TexturePackBytes(1);
             b[3] = 'Y';
             return b;
         }()},
        {"no count", {'T', 'K', 'T', 'X', 1, 0}},
        {"version 2", TexturePackBytes(1, 0x102030, 2)},
        {"version 0", TexturePackBytes(1, 0x102030, 0)},
        {"count 0 with no texels", TexturePackBytes(0)},
        {"count 17 with 17 slots", TexturePackBytes(17)},
        {"one byte short",
         [] {
             // The header stays valid and only the length is off by one, here and in the next
             // case.
             auto b = TexturePackBytes(2);
             b.pop_back();
             return b;
         }()},
        {"one byte long",
         [] {
             auto b = TexturePackBytes(2);
             b.push_back(0);
             return b;
         }()},
        {"count 3 with 2 slots", TexturePackBytes(3, 0x102030, 1, 2)},
    };
    for (const auto& c : cases) {
        auto e = EngineWithMarkedTextures();
        WriteFileBytes(kPackPath, c.bytes);
        EXPECT_EQ(0u, LoadTexturePack(*e)) << c.name;
        // All slots are compared, so a load that copied some texels before it met the fault would
        // fail here.
        for (int32_t s = 0; s < kTextureSlots; ++s) {
            EXPECT_TRUE(SlotIsUntouched(*e, s)) << c.name << " slot " << s;
        }
    }
    {
        auto e = EngineWithMarkedTextures();
        // The last case's file is still there and has to go first, both for the missing-file check
        // and to free the name for the directory.
        std::filesystem::remove(kPackPath);
        EXPECT_EQ(0u, LoadTexturePack(*e)) << "no file";
        std::filesystem::create_directories(kPackPath);
        EXPECT_EQ(0u, LoadTexturePack(*e)) << "a directory in its place";
        // One look covers both failed loads, since they share this engine.
        EXPECT_TRUE(SlotIsUntouched(*e, 0));
    }
}

// Each case is valid up to the field it tests: four magic bytes, then version and count with the
// low byte first. Count 17 must give BadCount although no texels follow, so the count is judged
// before the size.
TEST(TexturePack, ReaderNamesTheFault) {
    auto staging = std::make_unique<LoaderStaging>();
    struct {
        std::vector<uint8_t> bytes;
        TexturePackError error;
    } cases[] = {
        {{'T', 'K'}, TexturePackError::ShortMagic},
        {{'T', 'K', 'T', 'x', 1, 0, 1, 0}, TexturePackError::BadMagic},
        {{'T', 'K', 'T', 'X', 1}, TexturePackError::ShortVersion},
        {{'T', 'K', 'T', 'X', 2, 0, 1, 0}, TexturePackError::BadVersion},
        {{'T', 'K', 'T', 'X', 1, 0, 1}, TexturePackError::ShortCount},
        {{'T', 'K', 'T', 'X', 1, 0, 17, 0}, TexturePackError::BadCount},
        {{'T', 'K', 'T', 'X', 1, 0, 1, 0, 0}, TexturePackError::SizeMismatch},
        {TexturePackBytes(1), TexturePackError::None},
    };
    for (const auto& c : cases) {
        ByteSource source = MemorySource(c.bytes.data(), c.bytes.size());
        uint32_t count = 0;
        // Cast to int so that a failure prints the error's number.
        EXPECT_EQ(
            static_cast<int>(c.error),
            static_cast<int>(ReadTexturePack(source, staging->texturePackStaging, count).error))
            << c.bytes.size() << " bytes";
    }
    // Measured at full size, but the texels run out: a file that shrank.
    const std::vector<uint8_t> pack = TexturePackBytes(1);
    ByteSource source = MemorySource(pack.data(), pack.size() - 1);
    // Raising the size afterwards lets the length check pass, so the missing byte is met only
    // while the texels are read.
    source.size = pack.size();
    uint32_t count = 0;
    EXPECT_EQ(TexturePackError::ShortTexels,
              ReadTexturePack(source, staging->texturePackStaging, count).error);
}
