// SPDX-License-Identifier: MIT
// Small pieces the editor's panels share: the opcode names, list helpers, colour
// conversions and the rule that a widget held down edits as one undo step.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imgui.h"
#include "model/level_edit.h"

namespace edit_panels {

constexpr const char* kOpNames[] = {"end",         "wait",  "move", "turn",  "caption",
                                    "hidecaption", "sound", "fade", "portal"};
constexpr int kOpCount = 9;
constexpr uint32_t kStopSound = 0xFFFFFFFFu;
constexpr int kMaxTicks = 3600;

// The files in a directory whose names end in `extension` (any letter case), sorted.
std::vector<std::string> ListFiles(const std::string& dir, const char* extension);

inline std::string MessageBytes(const SceneMessage& m) {
    return std::string(m.text, strnlen(m.text, sizeof m.text));
}

inline ImVec4 ColourOf(uint32_t rgb) {
    auto channel = [](uint32_t v) { return static_cast<float>(v & 0xFF) / 255.0f; };
    return {channel(rgb >> 16), channel(rgb >> 8), channel(rgb), 1};
}
// Back to 0x00RRGGBB, keeping the top byte the level had.
inline uint32_t RgbOf(const float c[3], uint32_t keepTop) {
    auto channel = [](float v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return (keepTop & 0xFF000000u) | (channel(c[0]) << 16) | (channel(c[1]) << 8) | channel(c[2]);
}

// Applies the last widget's change; a widget held active (a drag, a text being typed)
// collects its changes in one step. `gesture` says whether such a step is open.
template <typename F> void Apply(LevelEdit& edit, bool& gesture, bool changed, F apply) {
    if (changed) {
        if (ImGui::IsItemActive() && !gesture) {
            edit.BeginGesture();
            gesture = true;
        }
        apply();
    }
    if (gesture && ImGui::IsItemDeactivated()) {
        edit.EndGesture();
        gesture = false;
    }
}

// Applies a text field's change: its edit from focus to blur (or Enter) is one step,
// which any other edit ends first. `field` names the field among all of them.
template <typename F>
void ApplyText(LevelEdit& edit, const std::string& field, bool changed, F apply) {
    if (changed) {
        edit.TextEdit(field);
        apply();
        edit.TextChangeDone();
    }
    if (ImGui::IsItemDeactivated()) edit.EndTextEdit(field);
}

// A 32-bit field as a drag box clamped to low..high.
inline bool InputU32(const char* label, uint32_t& v, int low, int high) {
    int x = static_cast<int>(std::min<uint32_t>(v, 0x7FFFFFFF));
    ImGui::SetNextItemWidth(90);
    if (!ImGui::DragInt(label, &x, 1.0f, low, high)) return false;
    v = static_cast<uint32_t>(std::clamp(x, low, high));
    return true;
}

} // namespace edit_panels
