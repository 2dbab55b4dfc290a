// SPDX-License-Identifier: MIT
// The browser backend's decisions that need no browser: when a frame is due on the
// wrapping tick, taps shorter than a frame, the base64url text of level links, and
// where a dropped file lands under assets/.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/web/web_logic.h"

namespace {

TEST(WebFramePacing, DueAfterTheIntervalOnTheWrappingTick) {
    const struct {
        const char* name;
        uint32_t now;
        uint32_t last;
        bool due;
    } cases[] = {
        {"15 ms after", 1015, 1000, false},
        {"16 ms after", 1016, 1000, true},
        {"late", 1100, 1000, true},
        {"just past the wrap", 5, 0xFFFFFFF5u, true}, // 16 ms later across 2^32
        {"short of it past the wrap", 2, 0xFFFFFFF5u, false},
        {"clock behind the last frame", 990, 1000, false},
    };
    for (const auto& c : cases) EXPECT_EQ(web::FrameDue(c.now, c.last, 16), c.due) << c.name;
}

TEST(WebKeyLatch, ATapBetweenSamplesIsSeenOnceAndAHeldKeyStays) {
    const uint32_t w = headless::KeyBit(platform::Key::W);
    const uint32_t e = headless::KeyBit(platform::Key::E);
    web::KeyLatch keys;
    web::KeyPressed(keys, e);
    web::KeyReleased(keys, e); // down and up again before the frame samples
    web::KeyPressed(keys, w);
    EXPECT_EQ(web::SampleKeys(keys), w | e);
    web::EndSample(keys);
    EXPECT_EQ(web::SampleKeys(keys), w) << "the tap is spent, the held key is not";
    web::KeyReleased(keys, w);
    EXPECT_EQ(web::SampleKeys(keys), 0u);

    web::KeyPressed(keys, w);
    web::ReleaseAll(keys); // the page lost the keyboard: no key-up will come
    EXPECT_EQ(web::SampleKeys(keys), 0u);
}

std::string Encode(const std::vector<uint8_t>& bytes) {
    std::string text(web::Base64UrlEncodedLength(bytes.size()) + 1, '\0');
    const size_t n = web::Base64UrlEncode(bytes.data(), bytes.size(), text.data(), text.size());
    text.resize(n);
    return text;
}

TEST(WebBase64Url, KnownTextsAndRoundTrips) {
    // RFC 4648's test vectors with the padding left off, and the two URL-safe letters.
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "-_8"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(Encode(bytes), c.text) << c.bytes;
        std::vector<uint8_t> back(bytes.size() + 1);
        size_t n = 0;
        ASSERT_TRUE(web::Base64UrlDecode(c.text, std::char_traits<char>::length(c.text),
                                         back.data(), back.size(), n))
            << c.text;
        back.resize(n);
        EXPECT_EQ(back, bytes) << c.text;
    }
    // Every length up to a few groups, every byte value.
    std::mt19937 random(7);
    for (size_t length = 0; length < 40; ++length) {
        std::vector<uint8_t> bytes(length);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        const std::string text = Encode(bytes);
        std::vector<uint8_t> back(length);
        size_t n = 0;
        ASSERT_TRUE(web::Base64UrlDecode(text.data(), text.size(), back.data(), back.size(), n));
        back.resize(n);
        EXPECT_EQ(back, bytes) << length;
    }
}

TEST(WebBase64Url, DamagedTextIsRefused) {
    const struct {
        const char* name;
        const char* text;
        size_t room;
    } cases[] = {
        {"padding", "Zg==", 8},
        {"the standard alphabet's plus", "+w", 8},
        {"a blank", "Zm 9v", 8},
        {"a length no byte count has", "Zm9vY", 8},
        {"bits left over", "Zh", 8}, // 'h' leaves bits set after the one byte
        {"too many bytes for the room", "Zm9vYmFy", 5},
    };
    for (const auto& c : cases) {
        uint8_t out[8];
        size_t n = 0;
        EXPECT_FALSE(
            web::Base64UrlDecode(c.text, std::char_traits<char>::length(c.text), out, c.room, n))
            << c.name;
    }
    char small[4];
    const uint8_t three[3] = {1, 2, 3};
    EXPECT_EQ(web::Base64UrlEncode(three, 3, small, sizeof small), 0u) << "no room for the zero";
}

TEST(WebDrop, WhereADroppedFileGoes) {
    using web::DropKind;
    const struct {
        const char* dropped;
        const char* destination; // nullptr: refused
        DropKind kind;
    } cases[] = {
        {"castle.dat", "assets/castle.dat", DropKind::Level},
        {"Door.WAV", "assets/sounds/Door.WAV", DropKind::Sound},
        {"stone.bin", "assets/textures/texturepack.bin", DropKind::TexturePack},
        {"notes.txt", "assets/notes.txt", DropKind::Other},
        // A folder: what lies in it goes under assets/, its loose sounds to sounds/.
        {"castle/castle.dat", "assets/castle.dat", DropKind::Level},
        {"castle/hum.wav", "assets/sounds/hum.wav", DropKind::Sound},
        {"castle/sounds/hum.wav", "assets/sounds/hum.wav", DropKind::Sound},
        {"/castle/keep.dat", "assets/keep.dat", DropKind::Level}, // a folder entry's full path
        // A folder holding an assets folder, in any letter case.
        {"game/Assets/map2.dat", "assets/map2.dat", DropKind::Level},
        {"game/assets/textures/texturepack.bin", "assets/textures/texturepack.bin",
         DropKind::TexturePack},
        // Names that could leave assets/ or that the engine's paths cannot hold.
        {"", nullptr, DropKind::Other},
        {"../map.dat", nullptr, DropKind::Other},
        {"castle/../../map.dat", nullptr, DropKind::Other},
        {"castle//map.dat", nullptr, DropKind::Other},
        {"c:\\map.dat", nullptr, DropKind::Other},
        {"map\n.dat", nullptr, DropKind::Other},
    };
    for (const auto& c : cases) {
        char out[64];
        DropKind kind = DropKind::Other;
        const bool ok = web::DropDestination(c.dropped, out, sizeof out, kind);
        if (c.destination == nullptr) {
            EXPECT_FALSE(ok) << c.dropped << " -> " << out;
            continue;
        }
        ASSERT_TRUE(ok) << c.dropped;
        EXPECT_STREQ(out, c.destination) << c.dropped;
        EXPECT_EQ(kind, c.kind) << c.dropped;
    }
    char tiny[12];
    DropKind kind = DropKind::Other;
    EXPECT_FALSE(web::DropDestination("castle.dat", tiny, sizeof tiny, kind)) << "does not fit";
}

} // namespace
