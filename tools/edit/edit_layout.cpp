// SPDX-License-Identifier: MIT
// The layout of the editor's window, its splitters and their ini entry, and the
// palette's entries.
#include "edit_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imgui_internal.h"

namespace {

constexpr float kToolsWidth = 250;
constexpr float kRightWidth = 676; // the 640-pixel 3D view (2x) and its margins
constexpr float kLiveHeight = 566; // 480 of picture, the buttons and the key hint
constexpr float kStatusHeight = 26;
constexpr float kMinTile = 16;    // pixels a map tile at the least
constexpr float kMapMargins = 16; // the map panel's padding
constexpr float kMapMinWidth = 32 * kMinTile + kMapMargins;
constexpr float kRightMinWidth = 320 + kMapMargins; // the 3D view at its frame size
constexpr float kLiveMinHeight = 240 + 100;         // that picture, title, buttons and hint
constexpr float kRecordsMinHeight = 350;            // six scene rows, the tabs and messages
constexpr float kSplitterWidth = 6;

} // namespace

// An entry's index is not its tile code: index 5 holds code 7. Look entries up by their code
// field.
const PaletteEntry kPalette[16] = {
    {0, "empty", "0"},          {1, "wall 1", "1"},         {2, "wall 2", "2"},
    {3, "wall 3", "3"},         {4, "wall 4", "4"},         {7, "wall 7", "7"},
    {9, "wall 9", "9"},         {11, "pack 11", "Shift+1"}, {12, "pack 12", "Shift+2"},
    {13, "pack 13", "Shift+3"}, {14, "pack 14", "Shift+4"}, {15, "pack 15", "Shift+5"},
    {5, "door closed", "5"},    {6, "door open", "6"},      {8, "glass", "8"},
    {10, "portal", "Shift+0"},
};

EditLayout ComputeLayout(ImVec2 display, float menuHeight, const PanelSizes& sizes) {
    EditLayout l;
    const float top = menuHeight;
    const float bottom = display.y - kStatusHeight;
    const float height = std::max(100.0f, bottom - top);
    // The map keeps its 16 pixels a tile first; the right column gets the rest, up to
    // the 3D view at twice its size, unless the user made it wider.
    const float rightMax = std::max(kRightMinWidth, display.x - kToolsWidth - 200);
    const float rightDefault =
        std::clamp(display.x - kToolsWidth - kMapMinWidth, kRightMinWidth, kRightWidth);
    const float right = std::clamp(sizes.rightWidth > 0 ? sizes.rightWidth : rightDefault,
                                   kRightMinWidth, rightMax);
    l.tools = {{0, top}, {kToolsWidth, height}};
    l.map = {{kToolsWidth, top}, {std::max(200.0f, display.x - kToolsWidth - right), height}};
    const float liveMax = std::max(kLiveMinHeight, height - 120);
    const float liveDefault =
        std::clamp(height - kRecordsMinHeight, std::min(kLiveMinHeight, liveMax), kLiveHeight);
    const float liveHeight = std::clamp(sizes.liveHeight > 0 ? sizes.liveHeight : liveDefault,
                                        std::min(kLiveMinHeight, liveMax), liveMax);
    l.live = {{display.x - right, top}, {right, liveHeight}};
    l.records = {{display.x - right, top + liveHeight}, {right, height - liveHeight}};
    l.status = {{0, bottom}, {display.x, kStatusHeight}};
    return l;
}

namespace {

// One splitter: a thin window over an edge with a button the width of the edge.
bool Splitter(const char* name, ImVec2 pos, ImVec2 size, bool vertical, float& value, float current,
              float sign) {
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, {1, 1});
    ImGui::Begin(name, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    ImGui::InvisibleButton("edge", size);
    const bool hovered = ImGui::IsItemHovered(), active = ImGui::IsItemActive();
    if (hovered || active) {
        ImGui::SetMouseCursor(vertical ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
        ImGui::GetWindowDrawList()->AddRectFilled(
            pos, {pos.x + size.x, pos.y + size.y},
            ImGui::GetColorU32(active ? ImGuiCol_SeparatorActive : ImGuiCol_SeparatorHovered));
    }
    // The size at the press, kept by ImGui for this button: the drag is measured from the
    // press, so a mouse that moved before the press (between two frames) does not count.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID id = ImGui::GetItemID();
    if (ImGui::IsItemActivated()) storage->SetFloat(id, current);
    if (active) {
        const ImVec2 d = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0.0f);
        value = storage->GetFloat(id, current) + sign * (vertical ? d.x : d.y);
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    return active;
}

} // namespace

bool DrawSplitters(const EditLayout& layout, PanelSizes& sizes) {
    const float half = kSplitterWidth / 2;
    bool active = false;
    const PanelRect& live = layout.live;
    active |=
        Splitter("##split-right", {live.pos.x - half, layout.map.pos.y},
                 {kSplitterWidth, layout.map.size.y}, true, sizes.rightWidth, live.size.x, -1.0f);
    active |=
        Splitter("##split-live", {live.pos.x + half, live.pos.y + live.size.y - half},
                 {live.size.x - half, kSplitterWidth}, false, sizes.liveHeight, live.size.y, 1.0f);
    return active;
}

namespace {

void* OpenLayoutEntry(ImGuiContext*, ImGuiSettingsHandler* handler, const char* name) {
    return std::strcmp(name, "Layout") == 0 ? handler->UserData : nullptr;
}

void ReadLayoutLine(ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line) {
    auto* sizes = static_cast<PanelSizes*>(entry);
    float v = 0;
    if (std::sscanf(line, "RightWidth=%f", &v) == 1 && v > 0) sizes->rightWidth = v;
    if (std::sscanf(line, "LiveHeight=%f", &v) == 1 && v > 0) sizes->liveHeight = v;
}

void WriteLayout(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    const auto* sizes = static_cast<const PanelSizes*>(handler->UserData);
    out->appendf("[TarukEdit][Layout]\n");
    if (sizes->rightWidth > 0) out->appendf("RightWidth=%.0f\n", sizes->rightWidth);
    if (sizes->liveHeight > 0) out->appendf("LiveHeight=%.0f\n", sizes->liveHeight);
    out->appendf("\n");
}

} // namespace

void RegisterLayoutSettings(PanelSizes* sizes) {
    ImGuiSettingsHandler handler;
    handler.TypeName = "TarukEdit";
    handler.TypeHash = ImHashStr("TarukEdit");
    handler.ReadOpenFn = OpenLayoutEntry;
    handler.ReadLineFn = ReadLayoutLine;
    handler.WriteAllFn = WriteLayout;
    handler.UserData = sizes;
    ImGui::GetCurrentContext()->SettingsHandlers.push_back(handler);
}

// Position and size are set on every call, so panels follow the window when it is resized.
// ImGui::End must follow even when this returns false.
bool BeginPanel(const char* name, const PanelRect& rect, bool titleBar) {
    ImGui::SetNextWindowPos(rect.pos);
    ImGui::SetNextWindowSize(rect.size);
    return ImGui::Begin(name, nullptr,
                        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                            ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                            ImGuiWindowFlags_NoBringToFrontOnFocus |
                            (titleBar ? 0 : ImGuiWindowFlags_NoTitleBar));
}
