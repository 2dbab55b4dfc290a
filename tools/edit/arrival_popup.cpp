// SPDX-License-Identifier: MIT
// The arrival pop-up: a small map of a portal's destination level (its tiles, its start
// pose and its portals) on which a click picks the arrival tile and a drag from it the
// angle; OK writes the pose as one undo step. A tile the game would not arrive on is not
// taken, and says why; a destination that is missing or rejected shows why instead of a map.
#include <algorithm>
#include <cstdio>

#include "edit_app.h"
#include "field_tips.h"

namespace {

constexpr float kPopupTile = 12.0f; // pixels a tile of the small map
// Compared squared with the pointer's distance; nearer than this the direction would jump with
// every pixel, so the angle is left as it was.
constexpr float kTurnPixels = 6.0f; // a drag this far from the tile's centre sets the angle
const ImU32 kEmptyTile = IM_COL32(20, 20, 24, 255);
const ImU32 kStartArrow = IM_COL32(60, 230, 90, 255);
const ImU32 kPortalFrame = IM_COL32(220, 80, 255, 255);
const ImU32 kPickColour = IM_COL32(255, 220, 0, 255);
const ImU32 kRefusedPick = IM_COL32(255, 60, 60, 255);
const ImVec4 kErrorText = {1, 0.45f, 0.4f, 1};
const ImVec4 kGoodText = {0.5f, 0.9f, 0.55f, 1};

// An arrow for a pose: from the tile's centre towards `angle`.
void PoseArrow(ImDrawList* draw, ImVec2 centre, int32_t angle, float length, ImU32 colour) {
    // A triangle around the centre: for a length of 10 the tip lies 10 pixels ahead, the base 6
    // behind, and the base's corners 5 to each side, along the direction turned by a right angle.
    const ImVec2 dir = MapDirection(angle);
    const ImVec2 tip = {centre.x + dir.x * length, centre.y + dir.y * length};
    const ImVec2 back = {centre.x - dir.x * length * 0.6f, centre.y - dir.y * length * 0.6f};
    const ImVec2 side = {-dir.y * length * 0.5f, dir.x * length * 0.5f};
    draw->AddTriangleFilled(tip, {back.x + side.x, back.y + side.y},
                            {back.x - side.x, back.y - side.y}, colour);
}

bool CancelKey() {
    // Without key repeat, so an Escape held down counts once.
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
}

} // namespace

void EditApp::OpenArrivalPopup(int32_t portal) {
    if (portal < 0 || portal >= static_cast<int32_t>(edit_.doc().portals.size())) return;
    const PortalRecord& p = edit_.doc().portals[portal];
    // Starts from a fresh state, so no refusal or drag of an earlier opening remains. The pop-up
    // itself is opened by DrawArrivalPopup, because ImGui wants OpenPopup and BeginPopupModal at
    // the same level of its ID stack.
    arrival_ = ArrivalPick{};
    arrival_.portal = portal;
    arrival_.opening = true;
    // A stored pose may lie outside the map or the circle; it is brought to the nearest end, so an
    // angle of 600 starts as 511.
    arrival_.column = std::min<int32_t>(p.destX, kMapSize - 1);
    arrival_.row = std::min<int32_t>(p.destY, kMapSize - 1);
    arrival_.angle = std::min<int32_t>(p.destAngle, 511);
    ReadArrivalPick();
}

PortalRecord EditApp::PickedArrival() const {
    // Copies the record, so all but the three arrival fields keep the document's values. The index
    // is not tested here: callers must know that the portal still exists.
    PortalRecord p = edit_.doc().portals[arrival_.portal];
    p.destX = static_cast<uint16_t>(arrival_.column);
    p.destY = static_cast<uint16_t>(arrival_.row);
    p.destAngle = static_cast<uint16_t>(arrival_.angle);
    return p;
}

void EditApp::ReadArrivalPick() {
    if (arrival_.portal >= static_cast<int32_t>(edit_.doc().portals.size())) return;
    // The map comes first, since the verdict is judged against it.
    arrival_.map = ReadArrivalMap(edit_.doc(), edit_.doc().portals[arrival_.portal], Checks());
    arrival_.verdict = ArrivalRefusal(arrival_.map, PickedArrival());
}

void EditApp::DrawArrivalMap() {
    const LevelDocument& dest = arrival_.map.level.doc;
    const float side = kPopupTile * kMapSize;
    const ImVec2 o = ImGui::GetCursorScreenPos();
    // Reserves the map's space in the layout and takes the mouse press, so that a drag on the map
    // does not move the pop-up window.
    ImGui::InvisibleButton("arrival-map", {side, side});
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    auto corner = [&](int32_t c, int32_t r) {
        return ImVec2(o.x + static_cast<float>(c) * kPopupTile,
                      o.y + static_cast<float>(r) * kPopupTile);
    };
    auto centre = [&](int32_t c, int32_t r) {
        const ImVec2 a = corner(c, r);
        return ImVec2(a.x + kPopupTile / 2, a.y + kPopupTile / 2);
    };
    for (int32_t r = 0; r < kMapSize; ++r) {
        for (int32_t c = 0; c < kMapSize; ++c) {
            const uint8_t code = dest.tiles[TileIndex(c, r)];
            const ImVec2 a = corner(c, r), b = {a.x + kPopupTile, a.y + kPopupTile};
            if (code == TileEmpty || code == TileDoorOpen) {
                Cell(draw, kAtlasWhite, a, b, kEmptyTile);
                // An open door is the empty tile with a faint closed door over it, so that it
                // differs from both.
                if (code == TileDoorOpen)
                    Cell(draw, TileDoorClosed, a, b, IM_COL32(255, 255, 255, 90));
            } else if (code == TilePortal) {
                Cell(draw, kAtlasPortal, a, b);
            } else if (code <= kMaxTileCode) {
                Cell(draw, code, a, b);
            }
        }
    }
    for (size_t p = 0; p < dest.portals.size(); ++p) {
        const ImVec2 a = corner(dest.portals[p].tileX, dest.portals[p].tileY);
        draw->AddRect(a, {a.x + kPopupTile, a.y + kPopupTile}, kPortalFrame, 0, 0, 2);
    }
    PoseArrow(draw, centre(dest.startX, dest.startY), dest.startAngle, kPopupTile * 0.45f,
              kStartArrow);
    const ImVec2 pick = corner(arrival_.column, arrival_.row);
    // The verdict is the one found in the previous pass or at opening; DrawArrivalChoice renews it
    // after the map is drawn.
    const ImU32 pickColour = arrival_.verdict.empty() ? kPickColour : kRefusedPick;
    // One pixel outside the tile, so that it can be told from the frame of a portal on the same
    // tile.
    draw->AddRect({pick.x - 1, pick.y - 1}, {pick.x + kPopupTile + 1, pick.y + kPopupTile + 1},
                  pickColour, 0, 0, 2);
    PoseArrow(draw, centre(arrival_.column, arrival_.row), arrival_.angle, kPopupTile * 0.8f,
              pickColour);

    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const int32_t column = static_cast<int32_t>((mouse.x - o.x) / kPopupTile);
    const int32_t row = static_cast<int32_t>((mouse.y - o.y) / kPopupTile);
    // The casts cut towards zero: a pointer 5 pixels left of the map gives -5 / 12 and so column
    // 0, which InsideMap would accept. Hence the pointer itself is compared with the corner too.
    const bool onMap = hovered && mouse.x >= o.x && mouse.y >= o.y && InsideMap(column, row);
    if (onMap && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) PickArrivalTile(column, row);
    // onMap is not asked here, so a drag goes on turning the arrow after the pointer has left the
    // map, until the button is released.
    if (arrival_.turning && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        const ImVec2 c = centre(arrival_.column, arrival_.row);
        const float dx = mouse.x - c.x, dy = mouse.y - c.y;
        // An offset of (5, 2) gives 29, not above 36, and keeps the angle; (8, 0) gives 64 and
        // sets it.
        if (dx * dx + dy * dy > kTurnPixels * kTurnPixels) {
            arrival_.angle = MapAngleTowards(dx, dy);
        }
    } else {
        arrival_.turning = false;
    }
    if (onMap) {
        const int32_t portal = [&] {
            for (size_t p = 0; p < dest.portals.size(); ++p) {
                if (dest.portals[p].tileX == column && dest.portals[p].tileY == row) {
                    return static_cast<int32_t>(p);
                }
            }
            return -1;
        }();
        ImGui::Text("tile (%d, %d): code %u%s", column, row, dest.tiles[TileIndex(column, row)],
                    portal >= 0 ? ", a portal" : "");
    } else {
        ImGui::TextDisabled("click: the arrival tile; drag from it: the angle");
    }
}

void EditApp::PickArrivalTile(int32_t column, int32_t row) {
    // The tile is tried on a copy, with the angle as it stands. Only an accepted tile starts
    // turning, so a drag after a refused click changes nothing, and the refusal stays shown until
    // a tile is accepted or the pop-up is opened anew.
    PortalRecord candidate = PickedArrival();
    candidate.destX = static_cast<uint16_t>(column);
    candidate.destY = static_cast<uint16_t>(row);
    const std::string refusal = ArrivalRefusal(arrival_.map, candidate);
    if (!refusal.empty()) {
        arrival_.refusedPick = refusal; // the pick stays where the game can arrive
        return;
    }
    arrival_.refusedPick.clear();
    arrival_.column = column;
    arrival_.row = row;
    arrival_.turning = true;
}

void EditApp::DrawArrivalPopup() {
    if (arrival_.portal < 0) return;
    if (arrival_.opening) {
        ImGui::OpenPopup("Arrival");
        arrival_.opening = false;
    }
    // Only when it appears, so the user can move the window afterwards.
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing,
                            {0.5f, 0.5f});
    if (!ImGui::BeginPopupModal("Arrival", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        // ImGui no longer has the pop-up open, so the state follows. EndPopup belongs only to a
        // BeginPopupModal that returned true, hence the return.
        arrival_.portal = -1;
        return;
    }
    // The portal may have gone from the document while the pop-up was open; this closes it before
    // anything below uses the index.
    bool close = arrival_.portal >= static_cast<int32_t>(edit_.doc().portals.size());
    if (!close) {
        ImGui::Text("Where portal %d puts the player in %s", arrival_.portal,
                    arrival_.map.shownName.c_str());
        if (!arrival_.map.unusable.empty()) {
            ImGui::PushTextWrapPos(ImGui::GetFontSize() * 32);
            ImGui::TextColored(kErrorText, "%s", arrival_.map.unusable.c_str());
            ImGui::TextWrapped("Choose another destination, or make this level first.");
            ImGui::PopTextWrapPos();
            // The button stands first because || skips its right side: the other way round, Escape
            // would leave the button undrawn in that pass.
            close = ImGui::Button("Close") || CancelKey();
        } else {
            close = DrawArrivalChoice();
        }
    }
    if (close) {
        arrival_.portal = -1;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

bool EditApp::DrawArrivalChoice() {
    // Returns true when the pop-up is to close. The map goes first, as a click or drag there
    // changes the pick that the fields and the verdict below show.
    DrawArrivalMap();
    ImGui::SetNextItemWidth(120);
    if (ImGui::DragInt("angle", &arrival_.angle, 1.0f, 0, 511)) {
        // DragInt keeps to its range while dragging, but a number typed into it after Ctrl+click
        // can pass it: 600 becomes 511.
        arrival_.angle = std::clamp(arrival_.angle, 0, 511);
    }
    field_tips::Show(field_tips::kArrivalAngle);
    ImGui::SameLine();
    ImGui::Text("tile (%d, %d)", arrival_.column, arrival_.row);
    arrival_.verdict = ArrivalRefusal(arrival_.map, PickedArrival());
    // Wrapped at the map's width, or a long reason would widen the window, which sizes itself to
    // its contents.
    ImGui::PushTextWrapPos(kPopupTile * kMapSize);
    // Two separate answers: this one is about the tile last clicked and refused, the verdict about
    // the pose now picked. Both may show.
    if (!arrival_.refusedPick.empty())
        ImGui::TextColored(kErrorText, "%s", arrival_.refusedPick.c_str());
    if (arrival_.verdict.empty()) {
        ImGui::TextColored(kGoodText, "The game arrives here.");
    } else {
        ImGui::TextColored(kErrorText, "%s", arrival_.verdict.c_str());
    }
    ImGui::PopTextWrapPos();
    if (ImGui::Button("OK")) {
        // Until here the choice lives in arrival_ alone, so Cancel has nothing to undo in the
        // document.
        edit_.SetPortal(arrival_.portal, PickedArrival()); // one undo step
        Select({EditTarget::Portal, arrival_.portal});
        return true;
    }
    ImGui::SameLine();
    return ImGui::Button("Cancel") || CancelKey();
}
