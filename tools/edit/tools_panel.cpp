// SPDX-License-Identifier: MIT
// The left column: the tools, the palette of tile kinds with their pictures and keys,
// and the live checks, each a click away from what it is about.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "edit_app.h"
#include "model/stamp.h"
#include "panel_widgets.h"
#include "world/world_state.h"

using namespace edit_panels;

namespace {

// In pixels. The image buttons add 2 of padding on each side, so a swatch takes up 34.
constexpr float kSwatch = 30.0f;
constexpr float kNamedPaletteHeight = 800; // the tools panel's height for the named palette

// These strings are also the ids of the radio buttons in DrawToolsPanel, so no two may be equal.
// The key in brackets is only text here, and changing it binds nothing.
const char* ToolName(Tool t) {
    switch (t) {
    case Tool::Pencil: return "Pencil (P)";
    case Tool::Rect: return "Rectangle (R)";
    case Tool::Line: return "Line (L)";
    case Tool::Fill: return "Fill (G)";
    case Tool::Pick: return "Pick (K)";
    case Tool::Erase: return "Erase (E)";
    case Tool::Records: return "Select and move (V)";
    case Tool::Sprite: return "Sprite (I)";
    case Tool::Camera: return "Camera (C)";
    case Tool::Start: return "Start pose (T)";
    case Tool::Select: return "Select (S)";
    }
    // Reached only by a value without a case above. The switch has no default, so compilers that
    // check enum switches can point out a tool that was left out.
    return "";
}

// What each tool does, for its tooltip.
const char* ToolHint(Tool t) {
    switch (t) {
    case Tool::Pencil: return "Paints the chosen tile kind; a drag is one undo step";
    case Tool::Rect: return "Drag a rectangle of the chosen kind, filled or as an outline";
    case Tool::Line: return "Drag a straight line of the chosen kind";
    case Tool::Fill: return "Fills the area of one tile kind that the click is in";
    case Tool::Pick: return "Takes the tile kind under the mouse as the chosen one";
    case Tool::Erase: return "Paints empty floor";
    case Tool::Records:
        return "Selects sprites, portals, the start or a tile; drags sprites and portals; "
               "Ctrl+click adds a sprite";
    case Tool::Sprite:
        return "Places the chosen sprite picture at the tile's centre (Alt: where the mouse "
               "is); drag moves, Delete removes";
    case Tool::Camera: return "Click places the 3D view's camera; a drag turns it";
    case Tool::Start: return "Click places the level's start; a drag turns it";
    case Tool::Select:
        return "Drag a rectangle; a drag inside it moves what it holds. Ctrl+C / Ctrl+X copy or "
               "cut it (also as map rows to the system clipboard), Ctrl+V pastes a stamp to place "
               "with a click, X/Y flip and R turns it, Delete empties the rectangle";
    }
    return "";
}

// The files in a directory whose names end in `extension`, sorted.

} // namespace

// Works from top to bottom on the state it edits: a tool clicked in the list is already in tool_
// when the options and the palette below are chosen, so they match it in the same frame.
void EditApp::DrawToolsPanel() {
    if (!BeginPanel("Tools", layout_.tools)) {
        // End is called on this path too, since ImGui wants it after every Begin, whatever that
        // returned.
        ImGui::End();
        return;
    }
    // Written out by hand, in the order shown on screen. A new tool needs its place here as well
    // as its cases in ToolName and ToolHint.
    for (Tool t : {Tool::Pencil, Tool::Rect, Tool::Line, Tool::Fill, Tool::Pick, Tool::Erase,
                   Tool::Records, Tool::Sprite, Tool::Camera, Tool::Start, Tool::Select}) {
        if (ImGui::RadioButton(ToolName(t), tool_ == t)) tool_ = t;
        // Asks about the item drawn last, so it has to follow the radio button directly.
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", ToolHint(t));
    }
    if (tool_ == Tool::Rect) ImGui::Checkbox("filled", &rectFilled_);
    if (tool_ == Tool::Pencil || tool_ == Tool::Erase) {
        ImGui::SetNextItemWidth(100);
        ImGui::SliderInt("brush ([ ])", &brush_, kMinBrush, kMaxBrush);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("The square the pencil and eraser paint");
    }
    if (tool_ == Tool::Records) ImGui::TextDisabled("Ctrl+click adds a sprite");
    if (tool_ == Tool::Select) DrawSelectToolOptions(*this);
    ImGui::Separator();
    // Every tool but the sprite tool shows the tile kinds, even those that paint none; picking a
    // kind there can change the tool.
    if (tool_ == Tool::Sprite) {
        DrawSpritePalette();
    } else {
        DrawTilePalette();
    }
    ImGui::Separator();
    int errors = 0;
    // Whatever is not an error counts as a warning: three problems with one error read "1 error, 2
    // warnings". The errors are part of the list, so the subtraction cannot go below zero.
    for (const LevelProblem& p : problems_) errors += p.error ? 1 : 0;
    ImGui::Text("Checks: %d error%s, %zu warning%s", errors, errors == 1 ? "" : "s",
                problems_.size() - errors, problems_.size() - errors == 1 ? "" : "s");
    // A size of 0, 0 takes all the room left in the panel, so this list comes last; a long one
    // scrolls by itself. EndChild is due whatever BeginChild returns.
    ImGui::BeginChild("checks", {0, 0}, true);
    DrawChecks();
    ImGui::EndChild();
    ImGui::End();
}

void EditApp::DrawTilePalette() {
    ImGui::Text("Palette");
    // On a low window the palette is pictures only, four a row (names and keys in their
    // tooltips), so that the checks below keep their rows.
    const bool compact = layout_.tools.size.y < kNamedPaletteHeight;
    // Unlike EndChild, EndTable may be called only when BeginTable returned true, hence its place
    // inside the if.
    if (ImGui::BeginTable("palette", compact ? 4 : 2)) {
        for (const PaletteEntry& p : kPalette) {
            ImGui::TableNextColumn();
            // An image button of this form takes its id from its texture, and the open and closed
            // door share one. The tile code keeps the two apart.
            ImGui::PushID(p.code);
            // An open door borrows the closed door's picture and is drawn at 0.4 opacity to tell
            // them apart. Kinds not named here use their code as the index into the wall pictures,
            // so a new palette entry needs a picture there or a case of its own.
            SDL_Texture* picture = p.code == TilePortal     ? pictures_.portal
                                   : p.code == TileEmpty    ? nullptr
                                   : p.code == TileDoorOpen ? pictures_.walls[TileDoorClosed]
                                                            : pictures_.walls[p.code];
            const bool selected = paletteCode_ == p.code;
            if (selected) ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(230, 190, 0, 255));
            bool clicked = false;
            if (picture != nullptr) {
                clicked =
                    ImGui::ImageButton(picture, {kSwatch, kSwatch}, {0, 0}, {1, 1}, 2, {0, 0, 0, 1},
                                       {1, 1, 1, p.code == TileDoorOpen ? 0.4f : 1.0f});
            } else {
                // 30 + 4 matches an image button with its padding, so the grid stays even. The ##
                // hides the label and leaves it as the id.
                clicked = ImGui::Button("##empty", {kSwatch + 4, kSwatch + 4});
            }
            if (selected) ImGui::PopStyleColor();
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s (key %s)", p.name, p.key);
            if (clicked) {
                paletteCode_ = p.code;
                // Rectangle, line and fill paint the chosen kind themselves and stay on. Any other
                // tool, the eraser and the pick included, gives way to the pencil, so that the
                // next click on the map paints the kind.
                if (tool_ != Tool::Rect && tool_ != Tool::Line && tool_ != Tool::Fill) {
                    tool_ = Tool::Pencil;
                }
            }
            if (!compact) {
                ImGui::SameLine();
                ImGui::Text("%s\n%s", p.name, p.key);
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
}

// The sprite tool's palette: the sixteen pictures as sprites show them, and the size
// the next sprite gets.
void EditApp::DrawSpritePalette() {
    ImGui::Text("Sprite pictures");
    if (ImGui::BeginTable("sprite-palette", 4)) {
        for (uint32_t slot = 0; slot < 16; ++slot) {
            ImGui::TableNextColumn();
            ImGui::PushID(static_cast<int>(slot) + 100);
            // Kept in a variable because a click changes spriteSlot_ between the push and the pop
            // of the colour. Testing the slot again at the pop would leave the two unbalanced.
            const bool selected = spriteSlot_ == slot;
            if (selected) ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(230, 190, 0, 255));
            if (ImGui::ImageButton(pictures_.sprites[slot], {kSwatch, kSwatch}, {0, 0}, {1, 1}, 2,
                                   {0, 0, 0, 1})) {
                spriteSlot_ = slot;
            }
            if (selected) ImGui::PopStyleColor();
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("slot %u", slot);
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::SetNextItemWidth(100);
    ImGui::DragFloat("scale", &spriteScale_, 0.01f, 0.05f, 16.0f, "%.2f");
    // The limits of DragFloat hold for dragging, but a value typed in after Ctrl+click can pass
    // them: 20 becomes 16 here, and 0 becomes 0.05.
    spriteScale_ = std::clamp(spriteScale_, 0.05f, 16.0f);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("The size of the next sprite (1 = a tile)");
    ImGui::TextDisabled("Click places (Alt: off the tile's centre),\ndrag moves, Delete removes");
}

// Fills the "checks" child that DrawToolsPanel opens, with the problems in the order of problems_,
// errors and warnings mixed as they come.
void EditApp::DrawChecks() {
    if (problems_.empty()) {
        ImGui::TextColored({0.4f, 0.9f, 0.4f, 1}, "ok: the viewer accepts\nthis level");
        return;
    }
    for (size_t i = 0; i < problems_.size(); ++i) {
        const LevelProblem& p = problems_[i];
        ImGui::PushID(static_cast<int>(i));
        ImGui::PushStyleColor(ImGuiCol_Text,
                              p.error ? ImVec4(1, 0.4f, 0.4f, 1) : ImVec4(1, 0.85f, 0.3f, 1));
        // Wrapped, so a long rule reads whole in the narrow column; a click selects.
        const bool selected = selection_ == p.target;
        // The ">" marks each problem about the selected thing, so several lines can carry it at
        // once. The text goes through "%s" so that a percent sign in it is not read as a format.
        ImGui::TextWrapped("%s %s", selected ? ">" : "-", p.text.c_str());
        // Plain text is no button, but ImGui still reports a click within the last item's
        // rectangle, here the whole wrapped block.
        if (ImGui::IsItemClicked()) Select(p.target);
        if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::PopStyleColor();
        ImGui::PopID();
    }
    // Warnings alone do not bring up this line.
    if (HasErrors(problems_)) {
        ImGui::TextWrapped("Until the errors are fixed, Save writes only the .txt source.");
    }
}
