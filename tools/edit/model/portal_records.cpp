// SPDX-License-Identifier: MIT
// Removing a portal record and keeping the scene's portal events honest.
#include "portal_records.h"

#include "world/level_file.h"
#include "world/scene_script.h"

bool PortalMayStandOn(uint8_t code) {
    return code == TileEmpty || code == TileDoorOpen || code == TilePortal;
}

void RemovePortalRecord(LevelDocument& doc, size_t index) {
    const size_t before = doc.portals.size();
    doc.portals.erase(doc.portals.begin() + static_cast<std::ptrdiff_t>(index));
    for (SceneEvent& e : doc.events) {
        if (e.opcode != OpPortal || e.p1 >= before) continue;
        if (e.p1 == index) {
            // No level has this many portals, whatever is added later.
            e.p1 = static_cast<uint32_t>(kMaxPortals);
        } else if (e.p1 > index) {
            e.p1 -= 1;
        }
    }
}
