// SPDX-License-Identifier: MIT
// Fuzz target: saving an edit into a level source. An input that parses as a source is
// saved unchanged (which must give back every byte) and then with a few edits chosen by
// a hash of the input (tiles, records of each kind added, changed or removed, header
// fields); the saved text must be a rewrite in place, not the printer's text, and build
// exactly the edited level.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/level_document.h"
#include "common/level_source_rewrite.h"
#include "common/level_text.h"
#include "world/scene_script.h"

namespace {

// xorshift64, seeded by the input's FNV-1a hash, so that a saved input replays the same.
struct Random {
    uint64_t state;
    uint32_t Next(uint32_t n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return n == 0 ? 0 : static_cast<uint32_t>(state % n);
    }
};

uint64_t Hash(const uint8_t* data, size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h | 1;
}

template <typename Record>
void EditList(std::vector<Record>& list, Random& r, const Record& fresh) {
    const uint32_t what = r.Next(3);
    if (what == 0 || list.empty()) {
        list.insert(list.begin() + r.Next(static_cast<uint32_t>(list.size() + 1)), fresh);
    } else if (what == 1) {
        list.erase(list.begin() + r.Next(static_cast<uint32_t>(list.size())));
    } else {
        list[r.Next(static_cast<uint32_t>(list.size()))] = fresh;
    }
}

void Edit(LevelDocument& doc, Random& r) {
    const bool portals = doc.version >= kLevelPortalVersion;
    const bool scene = doc.version >= kLevelSceneVersion;
    switch (r.Next(8)) {
    case 0: doc.tiles[r.Next(kTileCount)] = static_cast<uint8_t>(r.Next(20)); break;
    case 1:
        EditList(doc.sprites, r,
                 SpriteRecord{static_cast<int32_t>(r.Next(2048)),
                              static_cast<int32_t>(r.Next(2048)), r.Next(16),
                              static_cast<int32_t>(r.Next(0x20000)), 0, r.Next(2) * r.Next(9)});
        break;
    case 2:
        if (portals) {
            PortalRecord p{};
            p.tileX = static_cast<uint8_t>(r.Next(32));
            p.tileY = static_cast<uint8_t>(r.Next(32));
            p.destName[0] = static_cast<char>('a' + r.Next(26));
            p.destX = static_cast<uint16_t>(r.Next(32));
            p.fade = static_cast<uint8_t>(r.Next(2));
            EditList(doc.portals, r, p);
        }
        break;
    case 3:
        if (scene) {
            const auto op = static_cast<uint8_t>(r.Next(10));
            EditList(doc.events, r,
                     SceneEvent{static_cast<uint16_t>(r.Next(1000)), op,
                                static_cast<uint8_t>(r.Next(3)), r.Next(40), r.Next(3), 0});
        }
        break;
    case 4:
        if (scene) {
            SceneMessage m{};
            for (uint32_t i = 0, n = r.Next(12); i < n; ++i) {
                m.text[i] = static_cast<char>(1 + r.Next(255));
            }
            EditList(doc.messages, r, m);
        }
        break;
    case 5:
        doc.startX = static_cast<uint16_t>(r.Next(32));
        doc.startAngle = static_cast<uint16_t>(r.Next(512));
        break;
    case 6:
        doc.ceilingColour = r.Next(0x1000000);
        doc.reserved = r.Next(3);
        break;
    default:
        doc.sceneFlags = static_cast<uint16_t>(r.Next(2));
        if (!portals) doc.portalCountField = static_cast<uint16_t>(r.Next(3));
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    LevelDocument doc;
    std::string error;
    if (!ParseLevelText(source, doc, error)) return 0;
    if (RewriteLevelSource(source, doc) != source) std::abort();

    Random random{Hash(data, size)};
    for (uint32_t k = 0, edits = 1 + random.Next(4); k < edits; ++k) Edit(doc, random);
    // Edits that keep the version can always be made in place.
    std::string saved;
    if (!RewriteLevelSourceInPlace(source, doc, saved)) std::abort();
    if (RewriteLevelSource(source, doc) != saved) std::abort();
    LevelDocument again;
    if (!ParseLevelText(saved, again, error)) std::abort();
    if (EncodeLevel(again) != EncodeLevel(doc)) std::abort();
    return 0;
}
