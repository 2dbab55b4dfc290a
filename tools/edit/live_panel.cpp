// SPDX-License-Identifier: MIT
// The 3D view: the preview program's frames at twice their size or more, what the
// preview program is doing when it is not answering, Play scene, and the camera keys.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "edit_app.h"
#include "panel_widgets.h"
#include "render/frame.h"

using namespace edit_panels;

namespace {

constexpr float kLiveScale = 2.0f; // from twice the frame's size up, whole multiples

} // namespace

void EditApp::DrawLiveView() {
    if (!BeginPanel("3D view", layout_.live)) {
        ImGui::End();
        return;
    }
    liveFocused_ = ImGui::IsWindowFocused();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // Whole pixels from twice the size up; between the frame's size and twice it, as
    // large as fits, so that the view is whole on a small screen.
    const float fits = std::min(avail.x / kScreenWidth, (avail.y - 60) / kScreenHeight);
    const float scale = fits >= kLiveScale ? std::floor(fits) : std::max(1.0f, fits);
    const ImVec2 size = {kScreenWidth * scale, kScreenHeight * scale};
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Image(frameTexture_, size);
    if (ImGui::IsItemClicked()) ImGui::SetWindowFocus();
    const LiveView::Status status = live_.status();
    if (status != LiveView::Status::Running) {
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const bool dead = status != LiveView::Status::Starting;
        draw->AddRectFilled(at, {at.x + size.x, at.y + 60}, IM_COL32(0, 0, 0, 200));
        const std::string text =
            dead ? live_.statusText() : "Waiting for the preview program to answer...";
        draw->AddText({at.x + 10, at.y + 10}, dead ? IM_COL32(255, 90, 90, 255) : IM_COL32_WHITE,
                      text.c_str());
        if (dead) {
            ImGui::SetCursorScreenPos({at.x + 10, at.y + 30});
            if (ImGui::Button("Restart the preview")) {
                live_.Start();
                requestDirty_ = true;
            }
        }
    }
    ImGui::SetCursorScreenPos({at.x, at.y + size.y + 4});
    if (playing_) {
        if (ImGui::Button("Stop scene")) {
            playing_ = false;
            playback_.Stop();
            requestDirty_ = true;
        }
        ImGui::SameLine();
        // The engine names files with '\\'; shown as this system writes paths.
        std::string sound = playView_.sound;
#ifndef _WIN32
        std::replace(sound.begin(), sound.end(), '\\', '/');
#endif
        ImGui::Text("tick %u  fade %u%s%s", ShownTick(playView_), playView_.fade,
                    sound.empty() ? "" : "  sound ", sound.c_str());
    } else {
        const bool hasScene = !edit_.doc().events.empty() && edit_.doc().version >= 4;
        ImGui::BeginDisabled(!hasScene || HasErrors(problems_));
        if (ImGui::Button("Play scene")) {
            if (playback_.Start(edit_.doc())) {
                playing_ = true;
                playView_ = playback_.view();
                nextTick_ = std::chrono::steady_clock::now();
                requestDirty_ = true;
            }
        }
        ImGui::EndDisabled();
        ImGui::SameLine();
        if (ImGui::Button("Camera to start")) {
            const LevelDocument& d = edit_.doc();
            camera_ = {d.startX * kTileUnits + kTileUnits / 2,
                       d.startY * kTileUnits + kTileUnits / 2, d.startAngle};
            requestDirty_ = true;
        }
        ImGui::SameLine();
        ImGui::Text("camera %d, %d  angle %d", camera_.x, camera_.y, camera_.angle);
    }
    ImGui::TextDisabled(liveFocused_
                            ? "W/S walk, A/D strafe, arrows turn, Shift runs, E uses a door"
                            : "Click the view to move the camera with the keys");
    // Keys move the camera only while this panel has the focus and nothing is typed.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    const SDL_Scancode moveKeys[] = {SDL_SCANCODE_W,    SDL_SCANCODE_A,    SDL_SCANCODE_S,
                                     SDL_SCANCODE_D,    SDL_SCANCODE_UP,   SDL_SCANCODE_DOWN,
                                     SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT};
    bool held = false;
    for (SDL_Scancode k : moveKeys) held = held || keys[k];
    cameraKeysHeld_ = liveFocused_ && !playing_ && held && !ImGui::GetIO().WantTextInput;
    ImGui::End();
}
