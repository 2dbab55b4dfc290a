// SPDX-License-Identifier: MIT
// The records tabs, and in them the level's colours, start pose, sprites and portals,
// each field an undoable edit with a tooltip on what it holds.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "edit_app.h"
#include "field_tips.h"
#include "imgui_stdlib.h"
#include "panel_widgets.h"

using namespace edit_panels;

// Rebuilds the records window from the document each time it is drawn. DrawRecords opens the
// window and hands its two tabs to DrawScene and DrawLevelPanel. DrawLevelPanel copies a value or
// a whole record out of edit_.doc(), lets a widget change the copy and writes it back through
// edit_, so the document itself is only read here. The rows share selection_ with the map and the
// timeline, while showTab_ and scrollToSelection_ are requests that are cleared once they are
// served.
void EditApp::DrawRecords() {
    if (!BeginPanel("Records", layout_.records)) {
        // The window is ended on this path too, since ImGui wants an End for each Begin even when
        // nothing is drawn. Tab bars and tab items differ: theirs is ended only where the Begin
        // call returned true.
        ImGui::End();
        return;
    }
    if (ImGui::BeginTabBar("records")) {
        // The request is taken and cleared at once, so a tab is forced to the front for a single
        // frame. Left standing, it would select that tab again on every frame and the user could
        // not change to the other.
        const RecordTab show = showTab_;
        showTab_ = RecordTab::None;
        auto flags = [&](RecordTab tab) {
            return show == tab ? ImGuiTabItemFlags_SetSelected : ImGuiTabItemFlags_None;
        };
        // Each tab's content scrolls in a child of its own, so the tab bar stays put.
        if (ImGui::BeginTabItem("Scene", nullptr, flags(RecordTab::Scene))) {
            ImGui::BeginChild("scene-tab");
            DrawScene();
            ImGui::EndChild();
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Colours, sprites, portals", nullptr, flags(RecordTab::Records))) {
            ImGui::BeginChild("records-tab");
            DrawLevelPanel();
            ImGui::EndChild();
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    ImGui::End();
}

// Every widget gets a local value filled from the document just before it. A setter that refuses
// or limits a value therefore needs no extra code here: the next frame shows what the document
// holds.
void EditApp::DrawLevelPanel() {
    const LevelDocument& d = edit_.doc();
    // Colours and start pose.
    float ceiling[3], floor[3];
    const ImVec4 c = ColourOf(d.ceilingColour), f = ColourOf(d.floorColour);
    ceiling[0] = c.x;
    ceiling[1] = c.y;
    ceiling[2] = c.z;
    floor[0] = f.x;
    floor[1] = f.y;
    floor[2] = f.z;
    ImGui::SetNextItemWidth(200);
    bool changed = ImGui::ColorEdit3("ceiling", ceiling);
    // SetColours takes both colours, so each of the two edits passes the other one on from the
    // document. Apply is called on idle frames as well, with changed telling it whether there is
    // something to write.
    Apply(edit_, widgetGesture_, changed,
          [&] { edit_.SetColours(RgbOf(ceiling, d.ceilingColour), d.floorColour); });
    field_tips::Show(field_tips::kCeiling);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200);
    changed = ImGui::ColorEdit3("floor", floor);
    Apply(edit_, widgetGesture_, changed,
          [&] { edit_.SetColours(d.ceilingColour, RgbOf(floor, d.floorColour)); });
    field_tips::Show(field_tips::kFloor);
    int start[3] = {d.startX, d.startY, d.startAngle};
    ImGui::SetNextItemWidth(240);
    // One range serves all three numbers and is wide enough for the angle. Column and row are cut
    // to 31 when they are written: a column dragged to 40 is handed on as 31.
    changed = ImGui::DragInt3("start column, row, angle", start, 0.2f, 0, 511);
    Apply(edit_, widgetGesture_, changed, [&] {
        edit_.SetStart(std::clamp(start[0], 0, 31), std::clamp(start[1], 0, 31), start[2]);
    });
    field_tips::Show(field_tips::kStart);
    ImGui::TextDisabled("version %u   texture pack: %s", d.version,
                        packLoaded_ ? packPath_.c_str() : "none (generated pictures)");
    ImGui::Separator();

    // Sprites.
    ImGui::Text("Sprites %zu/%d", d.sprites.size(), kMaxSprites);
    ImGui::SameLine();
    ImGui::BeginDisabled(d.sprites.size() >= static_cast<size_t>(kMaxSprites));
    if (ImGui::SmallButton("Add at the camera")) {
        Select({EditTarget::Sprite, edit_.AddSprite(camera_.x, camera_.y, 10, 0)});
    }
    ImGui::EndDisabled();
    // The size is read again on each pass because the delete button at the end of a row can
    // shorten the list while the loop runs.
    for (size_t i = 0; i < d.sprites.size(); ++i) {
        // All rows use the same widget labels, and the index keeps their ImGui ids apart. Portal
        // rows start at 1000 for the same reason: both lists have a "delete" button in this child,
        // so sprite rows must stay below that number.
        ImGui::PushID(static_cast<int>(i));
        // A copy: a widget changes one field of it and SetSprite writes the whole record back, the
        // other fields as they were.
        SpriteRecord s = d.sprites[i];
        const bool selected = selection_ == EditTarget{EditTarget::Sprite, static_cast<int32_t>(i)};
        char label[32];
        std::snprintf(label, sizeof label, "%zu", i);
        if (ImGui::Selectable(label, selected, 0, {24, 0}))
            Select({EditTarget::Sprite, static_cast<int32_t>(i)}, false);
        if (selected && scrollToSelection_) {
            // Puts the selected row about a third of the way down the visible part. The request is
            // cleared so that the user can scroll away afterwards.
            ImGui::SetScrollHereY(0.3f);
            scrollToSelection_ = false;
        }
        ImGui::SameLine();
        // The slot is checked before it is used as an index; a record with slot 16 or more gets a
        // row without a picture.
        if (s.texture < 16) ImGui::Image(pictures_.sprites[s.texture], {18, 18});
        ImGui::SameLine();
        int pos[2] = {s.x, s.y};
        ImGui::SetNextItemWidth(130);
        changed = ImGui::DragInt2("x, y", pos, 1.0f, 0, 2047);
        Apply(edit_, widgetGesture_, changed, [&] {
            s.x = pos[0];
            s.y = pos[1];
            edit_.SetSprite(static_cast<int32_t>(i), s);
        });
        field_tips::Show(field_tips::kSpritePosition);
        ImGui::SameLine();
        int slot = static_cast<int>(s.texture);
        ImGui::SetNextItemWidth(70);
        changed = ImGui::SliderInt("slot", &slot, 0, 15);
        Apply(edit_, widgetGesture_, changed, [&] {
            s.texture = static_cast<uint32_t>(slot);
            edit_.SetSprite(static_cast<int32_t>(i), s);
        });
        field_tips::Show(field_tips::kSpriteSlot);
        ImGui::SameLine();
        // The scale is stored in 65536ths: 98304 is shown as 1.50, and 1.51 is written back as
        // 98959, the fraction dropped. The clamp is needed because a number typed into a drag
        // field may lie outside its range.
        float scale = static_cast<float>(s.scale) / 65536.0f;
        ImGui::SetNextItemWidth(70);
        changed = ImGui::DragFloat("scale", &scale, 0.01f, 0.0f, 16.0f, "%.2f");
        Apply(edit_, widgetGesture_, changed, [&] {
            s.scale = static_cast<int32_t>(std::clamp(scale, 0.0f, 16.0f) * 65536.0f);
            edit_.SetSprite(static_cast<int32_t>(i), s);
        });
        field_tips::Show(field_tips::kSpriteScale);
        ImGui::SameLine();
        // Last in the row, as i no longer stands for this sprite once it is deleted.
        if (ImGui::SmallButton("delete")) edit_.DeleteSprite(static_cast<int32_t>(i));
        ImGui::PopID();
    }
    ImGui::Separator();

    // Portals.
    ImGui::Text("Portals %zu/%d", d.portals.size(), kMaxPortals);
    ImGui::SameLine();
    ImGui::TextDisabled("(paint the portal tile to add one)");
    // Listed once ahead of the loop, so that all portal rows offer the same names.
    const std::vector<std::string> levels = ListFiles(assetsDir_, ".dat");
    for (size_t i = 0; i < d.portals.size() && i < d.portals.size(); ++i) {
        ImGui::PushID(1000 + static_cast<int>(i));
        PortalRecord p = d.portals[i];
        const bool selected = selection_ == EditTarget{EditTarget::Portal, static_cast<int32_t>(i)};
        char label[48];
        std::snprintf(label, sizeof label, "P%zu", i);
        if (ImGui::Selectable(label, selected, 0, {30, 0}))
            Select({EditTarget::Portal, static_cast<int32_t>(i)}, false);
        if (selected && scrollToSelection_) {
            ImGui::SetScrollHereY(0.3f);
            scrollToSelection_ = false;
        }
        ImGui::SameLine();
        // The tile moves the portal as a drag on the map does: tile and record together.
        int tile[2] = {p.tileX, p.tileY};
        ImGui::SetNextItemWidth(80);
        changed = ImGui::DragInt2("##tile", tile, 0.1f, 0, kMapSize - 1);
        // MovePortalTo may refuse the tile. It then puts the reason in the status line and leaves
        // the portal alone, and the field falls back to the old tile on the next frame.
        Apply(edit_, widgetGesture_, changed, [&] {
            MovePortalTo(static_cast<int32_t>(i), std::clamp(tile[0], 0, kMapSize - 1),
                         std::clamp(tile[1], 0, kMapSize - 1));
        });
        field_tips::Show(field_tips::kPortalTile);
        ImGui::SameLine();
        // The name is a fixed array that may be full to its last byte, so the search for the
        // terminating zero stops at its size.
        std::string dest(p.destName, strnlen(p.destName, sizeof p.destName));
        ImGui::SetNextItemWidth(130);
        changed = ImGui::InputText("##dest", &dest);
        ApplyText(edit_, "portal " + std::to_string(i) + " destination", changed, [&] {
            // Cleared first so that nothing of a longer old name stays behind: "x" written over
            // "abc" would otherwise leave "xbc". At most one byte less than the array is copied,
            // which keeps a zero at the end; a longer name is cut.
            std::memset(p.destName, 0, sizeof p.destName);
            std::memcpy(p.destName, dest.data(), std::min(dest.size(), sizeof p.destName - 1));
            edit_.SetPortal(static_cast<int32_t>(i), p);
        });
        field_tips::Show(field_tips::kPortalDestination);
        ImGui::SameLine();
        if (ImGui::BeginCombo("##levels", "", ImGuiComboFlags_NoPreview)) {
            for (const std::string& name : levels) {
                // A file name is taken only if it fits with its terminating zero. Clicking a
                // longer one changes nothing, unlike typed text, which is cut.
                if (ImGui::Selectable(name.c_str()) && name.size() < sizeof p.destName) {
                    std::memset(p.destName, 0, sizeof p.destName);
                    std::memcpy(p.destName, name.data(), name.size());
                    edit_.SetPortal(static_cast<int32_t>(i), p);
                }
            }
            ImGui::EndCombo();
        }
        field_tips::Show(field_tips::kPortalLevels);
        ImGui::SameLine();
        int arrival[3] = {p.destX, p.destY, p.destAngle};
        ImGui::SetNextItemWidth(150);
        changed = ImGui::DragInt3("##arrival", arrival, 0.2f, 0, 511);
        Apply(edit_, widgetGesture_, changed, [&] {
            // Clamped before the cast: -1 would turn into 65535 in an unsigned 16-bit field.
            p.destX = static_cast<uint16_t>(std::clamp(arrival[0], 0, 31));
            p.destY = static_cast<uint16_t>(std::clamp(arrival[1], 0, 31));
            p.destAngle = static_cast<uint16_t>(std::clamp(arrival[2], 0, 511));
            edit_.SetPortal(static_cast<int32_t>(i), p);
        });
        field_tips::Show(field_tips::kPortalArrival);
        ImGui::SameLine();
        if (ImGui::SmallButton("pick...")) OpenArrivalPopup(static_cast<int32_t>(i));
        field_tips::Show(field_tips::kPortalPick);
        ImGui::SameLine();
        // Any value but 0 shows as ticked; a click writes 1 or 0.
        bool fade = p.fade != 0;
        if (ImGui::Checkbox("faded", &fade)) {
            p.fade = fade ? 1 : 0;
            edit_.SetPortal(static_cast<int32_t>(i), p);
        }
        field_tips::Show(field_tips::kPortalFade);
        ImGui::SameLine();
        if (ImGui::SmallButton("delete")) edit_.DeletePortal(static_cast<int32_t>(i));
        ImGui::PopID();
    }
}
