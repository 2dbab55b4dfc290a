// SPDX-License-Identifier: MIT
// edit.ini through the tools' reader and atomic writer.
#include "edit_settings.h"

#include <string>

#include "common/file_io.h"
#include "imgui.h"
#include "model/edit_paths.h"

namespace {

std::string gSettingsPath; // empty: no settings folder, nothing is kept

} // namespace

void LoadEditorSettings() {
    ImGui::GetIO().IniFilename = nullptr;
    const std::string dir = EditorConfigDirectory();
    if (dir.empty() || !MakeDirectories(dir)) return;
    gSettingsPath = dir + "/edit.ini";
    std::string text, error;
    if (ReadWholeText(gSettingsPath, kMaxTextFileBytes, "bytes of settings", text, error)) {
        ImGui::LoadIniSettingsFromMemory(text.data(), text.size());
    }
}

void SaveEditorSettings(bool now) {
    if (gSettingsPath.empty() || (!now && !ImGui::GetIO().WantSaveIniSettings)) return;
    size_t size = 0;
    const char* text = ImGui::SaveIniSettingsToMemory(&size); // and no longer wanted
    // Panel sizes not kept are not worth interrupting the author for.
    std::string ignored;
    WriteWholeFile(gSettingsPath, text, size, ignored);
}
