// The fixed layout of the editor's window and the palette's entries.
#include "edit_layout.h"

#include <algorithm>

namespace {

constexpr float kToolsWidth = 250;
constexpr float kRightWidth = 676; // the 640-pixel 3D view (2x) and its margins
constexpr float kLiveHeight = 566; // 480 of picture, the buttons and the key hint
constexpr float kStatusHeight = 26;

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

// The map takes what the side columns leave. At a width of 1600 the right column is 676 and the
// map 674; at 1000 the right column shrinks to 450 so that the map keeps 300. Below 750 both are
// at their minimum and overlap.
EditLayout ComputeLayout(ImVec2 display, float menuHeight) {
    EditLayout l;
    const float top = menuHeight;
    const float bottom = display.y - kStatusHeight;
    const float height = std::max(100.0f, bottom - top);
    const float right = std::min(kRightWidth, std::max(300.0f, display.x - kToolsWidth - 300));
    l.tools = {{0, top}, {kToolsWidth, height}};
    l.map = {{kToolsWidth, top}, {std::max(200.0f, display.x - kToolsWidth - right), height}};
    // The records keep at least 34% of the height, so the live view reaches its full 566 only when
    // about 858 is available.
    const float liveHeight = std::min(kLiveHeight, height * 0.66f);
    l.live = {{display.x - right, top}, {right, liveHeight}};
    l.records = {{display.x - right, top + liveHeight}, {right, height - liveHeight}};
    l.status = {{0, bottom}, {display.x, kStatusHeight}};
    return l;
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
