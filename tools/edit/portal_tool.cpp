// SPDX-License-Identifier: MIT
// Portals on the map: "select and move" takes a portal by its tile and drops it on
// another, tile code and record together as one undo step; a tile that cannot hold it
// is shown red under the mouse and the drop is refused with the reason. Also the
// check context the editor's live checks and the pop-up share, and the look once a
// second at the destination files, so that a destination saved elsewhere (or deleted)
// shows in the checks without a file read in every frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/utf8_path.h"
#include "edit_app.h"
#include "model/sprite_tool.h"

namespace {

constexpr auto kDestinationLookPeriod = std::chrono::seconds(1);
const ImU32 kDropColour = IM_COL32(90, 230, 120, 255);
const ImU32 kRefusedColour = IM_COL32(255, 60, 60, 255);

} // namespace

CheckContext EditApp::Checks() {
    CheckContext ctx;
    ctx.assetsDir = assetsDir_;
    ctx.packLoaded = packLoaded_;
    ctx.destinations = &destinations_;
    // A portal into the level being edited arrives in the document, not in its last save.
    if (!untitled_) {
        namespace fs = std::filesystem;
        const fs::path level = PathFromUtf8(paths_.dat);
        fs::path dir = level.parent_path();
        if (dir.empty()) dir = ".";
        std::error_code ec;
        if (fs::equivalent(dir, PathFromUtf8(assetsDir_), ec)) {
            ctx.selfName = Utf8FromPath(level.filename());
        }
    }
    return ctx;
}

void EditApp::LookAtDestinations(std::chrono::steady_clock::time_point now) {
    if (now < nextDestinationLook_) return;
    nextDestinationLook_ = now + kDestinationLookPeriod;
    if (!destinations_.Refresh()) return;
    checkedRevision_ = ~0ull; // the checks are due again
    redrawFrames_ = std::max(redrawFrames_, 1);
    if (arrival_.portal >= 0) ReadArrivalPick();
}

void EditApp::MovePortalTo(int32_t portal, int32_t column, int32_t row) {
    const std::string refusal = DescribePortalMove(edit_.doc(), portal, column, row);
    // The status line is drawn before the panels: the next build shows what it says now.
    redrawFrames_ = std::max(redrawFrames_, 1);
    if (!refusal.empty()) {
        SetStatus(refusal);
        return;
    }
    if (!edit_.MovePortal(portal, column, row)) return; // it stands there already
    Select({EditTarget::Portal, portal});
    char text[64];
    std::snprintf(text, sizeof text, "Portal %d moved to (%d, %d)", portal, column, row);
    SetStatus(text);
}

bool EditApp::PortalDragInput(const MapPointer& at, ImDrawList* draw, ImVec2 origin, float tile) {
    const LevelDocument& d = edit_.doc();
    if (!dragging_) portalDrag_ = {}; // a drag another tool ended
    if (at.pressed) {
        // A sprite over the tile is taken first, and Ctrl+click adds one, as before.
        if (ImGui::GetIO().KeyCtrl || SpriteAt(d, at.wx, at.wy) >= 0) return false;
        const int32_t portal = edit_.PortalOnTile(at.column, at.row);
        if (portal < 0) return false;
        Select({EditTarget::Portal, portal});
        portalDrag_ = {portal, at.column, at.row};
        dragging_ = true;
        return true;
    }
    if (portalDrag_.portal < 0 || portalDrag_.portal >= static_cast<int32_t>(d.portals.size())) {
        return false;
    }
    portalDrag_.column = std::clamp(at.column, 0, kMapSize - 1);
    portalDrag_.row = std::clamp(at.row, 0, kMapSize - 1);
    if (at.released) {
        const PortalDrag drop = portalDrag_;
        portalDrag_ = {};
        dragging_ = false;
        MovePortalTo(drop.portal, drop.column, drop.row);
        return true;
    }
    const PortalRecord& p = d.portals[portalDrag_.portal];
    if (portalDrag_.column != p.tileX || portalDrag_.row != p.tileY) {
        // Where it would land: green, or red when the tile cannot hold it.
        const bool refused =
            !DescribePortalMove(d, portalDrag_.portal, portalDrag_.column, portalDrag_.row).empty();
        const ImVec2 from = {origin.x + (static_cast<float>(p.tileX) + 0.5f) * tile,
                             origin.y + (static_cast<float>(p.tileY) + 0.5f) * tile};
        const ImVec2 a = {origin.x + static_cast<float>(portalDrag_.column) * tile,
                          origin.y + static_cast<float>(portalDrag_.row) * tile};
        const ImU32 colour = refused ? kRefusedColour : kDropColour;
        draw->AddLine(from, {a.x + tile / 2, a.y + tile / 2}, colour, 2);
        draw->AddRect(a, {a.x + tile, a.y + tile}, colour, 0, 0, 3);
    }
    return true;
}
