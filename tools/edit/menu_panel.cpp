// SPDX-License-Identifier: MIT
// The menu, the status line, the keys, and the questions and path dialogs: open, save
// as, texture pack, and "save the changes?" before anything unsaved would be lost.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "edit_app.h"
#include "imgui_stdlib.h"
#include "model/edit_paths.h"
#include "model/stamp.h"
#include "panel_widgets.h"

using namespace edit_panels;

// Draws the menu bar, the status line and the modal dialogs on each frame, and turns key presses
// into the same actions the menus offer. Menu items and HandleShortcuts mostly set flags such as
// askOpen_ or question_, together with pathInput_; DrawModals and DrawQuestions read those flags,
// show the matching popup and clear them when it is answered. New, open and quit go through
// AskThen with a Pending value. The dialogs then either carry that action on with DoPending or
// drop it by setting pending_ to None.
void EditApp::DrawMenu() {
    // A held widget that went away without a release frame still ends its step.
    if (widgetGesture_ && !ImGui::IsAnyItemActive()) {
        edit_.EndGesture();
        widgetGesture_ = false;
    }
    // Typing ends as an edit on the first frame where no widget is active, so it does not stay
    // open after the field is left.
    if (edit_.inTextEdit() && !ImGui::IsAnyItemActive()) edit_.EndTextEdit();
    // Computed before anything is drawn, because DrawStatusLine takes its rectangle from layout_
    // and the window may have changed size since the last frame.
    layout_ = ComputeLayout(ImGui::GetIO().DisplaySize, ImGui::GetFrameHeight(), panelSizes_);
    if (ImGui::BeginMainMenuBar()) {
        DrawMenuBar();
        ImGui::EndMainMenuBar();
    }
    // Cleared after the menus have had one frame to see it. Left set, it would close each menu
    // again as soon as it was opened.
    closeMenus_ = false;
    DrawStatusLine();
}

// BeginMenu returns true only while its menu is open, so the code inside each block runs for open
// menus alone. CloseCurrentPopup acts on the popup being drawn, which is why each menu, the recent
// files submenu included, makes its own closeOnEscape call.
void EditApp::DrawMenuBar() {
    // Escape closes the menu that is open, as it does everywhere else.
    auto closeOnEscape = [&] {
        if (closeMenus_) ImGui::CloseCurrentPopup();
    };
    if (ImGui::BeginMenu("File")) {
        closeOnEscape();
        if (ImGui::MenuItem("New", "Ctrl+N")) AskThen(Pending::New);
        if (ImGui::MenuItem("Open...", "Ctrl+O")) {
            // Only a flag is set here. ImGui derives a popup's id from the window it is opened in,
            // so DrawModals opens the dialog right beside the BeginPopupModal that draws it.
            askOpen_ = true;
            pathInput_ = assetsDir_ + "/";
        }
        if (ImGui::BeginMenu("Open Recent")) {
            closeOnEscape();
            const std::vector<std::string> recent = ReadRecentFiles();
            if (recent.empty()) ImGui::TextDisabled("(none yet)");
            for (const std::string& path : recent) {
                if (ImGui::MenuItem(path.c_str())) {
                    // Stored before AskThen, because Pending::Open says only what kind of action
                    // waits, and the open may come after the unsaved changes question.
                    openTarget_ = path;
                    AskThen(Pending::Open);
                }
            }
            ImGui::EndMenu();
        }
        if (ImGui::MenuItem("Save", "Ctrl+S")) Save();
        if (ImGui::MenuItem("Save as...", "Ctrl+Shift+S")) {
            askSaveAs_ = true;
            // A level with a name offers its own .dat path, and an untitled one offers
            // untitled.dat in the assets folder.
            pathInput_ = untitled_ ? assetsDir_ + "/untitled.dat" : paths_.dat;
        }
        ImGui::Separator();
        if (ImGui::MenuItem("Load texture pack...")) {
            askPack_ = true;
            // The pack the game would load with this level.
            pathInput_ = packLoaded_ ? packPath_ : assetsDir_ + "/textures/texturepack.bin";
        }
        if (ImGui::MenuItem("Unload texture pack", nullptr, false, packLoaded_)) UnloadPack();
        ImGui::Separator();
        if (ImGui::MenuItem("Play-test", "F5")) PlayTest();
        ImGui::Separator();
        if (ImGui::MenuItem("Quit", "Ctrl+Q")) AskThen(Pending::Quit);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Edit")) {
        closeOnEscape();
        const std::string undo = "Undo " + edit_.undoName();
        const std::string redo = "Redo " + edit_.redoName();
        // The last argument greys the item out when the history is empty, so Undo is not called
        // with nothing to take back.
        if (ImGui::MenuItem(undo.c_str(), "Ctrl+Z", false, edit_.undoCount() > 0)) edit_.Undo();
        if (ImGui::MenuItem(redo.c_str(), "Ctrl+Y", false, edit_.redoCount() > 0)) edit_.Redo();
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("View")) {
        closeOnEscape();
        ImGui::MenuItem("Grid", nullptr, &showGrid_);
        ImGui::MenuItem("World: the levels and their portals", "F6", &showWorld_);
        if (ImGui::MenuItem("Fit the map")) {
            zoom_ = 1;
            panX_ = panY_ = 0;
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Help")) {
        closeOnEscape();
        ImGui::MenuItem("Shortcuts", nullptr, &showShortcuts_);
        ImGui::MenuItem("How a scene works", nullptr, &showSceneHelp_);
        ImGui::EndMenu();
    }
}

void EditApp::DrawStatusLine() {
    // The counters keep their place at the right; a long status is cut short before
    // them (and shown whole under the mouse).
    BeginPanel("##status", layout_.status, false);
    // The fixed text takes 32 characters and three 64-bit numbers at most 20 digits each, so the
    // longest line is 92 characters and its closing zero still fits.
    char counters[96];
    std::snprintf(counters, sizeof counters, "undo %zu  redo %zu  |  preview frames %llu",
                  edit_.undoCount(), edit_.redoCount(),
                  static_cast<unsigned long long>(live_.frames()));
    // Right-aligned by the width of the text, but at least 20 pixels past the cursor, so a very
    // narrow window does not push the counters off to the left.
    const float countersX =
        std::max(ImGui::GetCursorPosX() + 20,
                 ImGui::GetWindowContentRegionMax().x - ImGui::CalcTextSize(counters).x);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // countersX counts from the window's left edge and `at` is in screen coordinates, so the
    // window's position is added first. With the window at 100, the cursor at 108 and countersX
    // 700, the room is 100 + 700 - 16 - 108 = 676 pixels.
    const float room = ImGui::GetWindowPos().x + countersX - 16 - at.x;
    ImGui::PushClipRect(at, {at.x + room, at.y + ImGui::GetTextLineHeightWithSpacing()}, true);
    ImGui::TextUnformatted(status_.c_str());
    ImGui::PopClipRect();
    // The tooltip appears only when the text was really cut; a status that fits is already
    // readable.
    if (ImGui::IsItemHovered() && ImGui::CalcTextSize(status_.c_str()).x > room) {
        ImGui::SetTooltip("%s", status_.c_str());
    }
    ImGui::SameLine(countersX);
    ImGui::TextDisabled("%s", counters);
    ImGui::End();
}

// Keys act on their SDL events: a press and its release can arrive between two frames,
// and a frame-by-frame look at the keys would miss it.
void EditApp::HandleShortcuts(const SDL_KeyboardEvent& key) {
    // Held keys send repeats, which are dropped: holding Ctrl+Z undoes one step, not many.
    if (key.repeat != 0) return;
    ImGuiIO& io = ImGui::GetIO();
    const SDL_Scancode pressed = key.keysym.scancode;
    // Set ahead of the early returns below, so Escape reaches an open menu whatever else is
    // showing. The next DrawMenu acts on it.
    if (pressed == SDL_SCANCODE_ESCAPE) closeMenus_ = true;
    // The questions answer to their keys (the letter underlined in each button's text).
    if (question_ == Question::Recovery && !askSave_) {
        if (pressed == SDL_SCANCODE_R) RestoreRecovery();
        if (pressed == SDL_SCANCODE_C) {
            recoveryDiff_ = CompareLevels(edit_.doc(), recovery_.doc);
            showRecoveryDiff_ = true;
        }
        if (pressed == SDL_SCANCODE_D) {
            // Only the state changes here, since no popup is being drawn during an event.
            // DrawQuestions sees the changed question_ and closes the window.
            DiscardChanges();
            question_ = Question::None;
        }
        // While the recovery question stands it takes every key, so no shortcut can edit or save
        // the level behind it.
        return;
    }
    // Recovery can still be set at this point when the unsaved changes dialog lies over it. Escape
    // must not drop that question without an answer.
    if (pressed == SDL_SCANCODE_ESCAPE && question_ != Question::Recovery) {
        question_ = Question::None; // a new level, or the level as it was
    }
    if (question_ != Question::None) return;
    // An open dialog keeps the keys to itself; without this, letters typed into a path would go on
    // to the shortcuts below.
    if (askSave_ || askOpen_ || askSaveAs_ || askPack_) return;
    if (arrival_.portal >= 0) return; // the arrival pop-up answers to its own keys
    const SDL_Scancode k = key.keysym.scancode;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    if (ctrl) {
        // While a text is typed, its field has its own undo.
        if (!io.WantTextInput && SelectToolKey(*this, k, true)) return;
        // Undo and redo leave a text field alone, but the save, open, new and quit keys below work
        // even while typing.
        if (!io.WantTextInput) {
            if (k == SDL_SCANCODE_Z) shift ? edit_.Redo() : edit_.Undo();
            if (k == SDL_SCANCODE_Y) edit_.Redo();
        }
        if (k == SDL_SCANCODE_S) {
            if (shift) {
                askSaveAs_ = true;
                pathInput_ = untitled_ ? assetsDir_ + "/untitled.dat" : paths_.dat;
            } else {
                Save();
            }
        }
        if (k == SDL_SCANCODE_O) {
            askOpen_ = true;
            pathInput_ = assetsDir_ + "/";
        }
        if (k == SDL_SCANCODE_N) AskThen(Pending::New);
        if (k == SDL_SCANCODE_Q) AskThen(Pending::Quit);
        // Control combinations end here, so Ctrl+S saves without also choosing the tool that plain
        // S stands for.
        return;
    }
    if (k == SDL_SCANCODE_F5) PlayTest();
    if (k == SDL_SCANCODE_F6) showWorld_ = !showWorld_;
    // E has two meanings: with the preview focused it uses the door ahead, otherwise it picks the
    // eraser from the table below. The return on the next line keeps the two apart.
    if (liveFocused_ && !io.WantTextInput && !playing_ && k == SDL_SCANCODE_E) UseDoorAhead();
    if (io.WantTextInput || liveFocused_) return;
    if (SelectToolKey(*this, k, false)) return;
    // Over the map: tools and palette.
    const struct {
        SDL_Scancode key;
        Tool tool;
    } tools[] = {{SDL_SCANCODE_P, Tool::Pencil},  {SDL_SCANCODE_R, Tool::Rect},
                 {SDL_SCANCODE_L, Tool::Line},    {SDL_SCANCODE_G, Tool::Fill},
                 {SDL_SCANCODE_K, Tool::Pick},    {SDL_SCANCODE_E, Tool::Erase},
                 {SDL_SCANCODE_V, Tool::Records}, {SDL_SCANCODE_C, Tool::Camera},
                 {SDL_SCANCODE_T, Tool::Start},   {SDL_SCANCODE_I, Tool::Sprite},
                 {SDL_SCANCODE_S, Tool::Select}};
    for (const auto& t : tools) {
        if (k == t.key) tool_ = t.tool;
    }
    // SDL numbers the digit keys 1..9 then 0.
    if (k >= SDL_SCANCODE_1 && k <= SDL_SCANCODE_0) {
        // The subtraction works because the scancodes 1 to 9 are consecutive: key 7 gives 1 + 6 =
        // 7. The 0 key comes after 9 and needs its own case.
        const int digit = k == SDL_SCANCODE_0 ? 0 : 1 + (k - SDL_SCANCODE_1);
        if (shift) {
            // Shift reaches the codes 10 to 15, so Shift+3 chooses 13. Shift with 6 to 9 leaves
            // the code as it was.
            if (digit <= 5) paletteCode_ = static_cast<uint8_t>(10 + digit);
        } else {
            paletteCode_ = static_cast<uint8_t>(digit);
        }
        // Choosing a code means painting is next, so tools that do not paint with it give way to
        // the pencil. Pencil, Rect, Line and Fill stay selected.
        if (tool_ == Tool::Erase || tool_ == Tool::Pick || tool_ == Tool::Records ||
            tool_ == Tool::Sprite || tool_ == Tool::Camera || tool_ == Tool::Start ||
            tool_ == Tool::Select) {
            tool_ = Tool::Pencil;
        }
    }
    if (k == SDL_SCANCODE_LEFTBRACKET || k == SDL_SCANCODE_RIGHTBRACKET) {
        brush_ =
            std::clamp(brush_ + (k == SDL_SCANCODE_RIGHTBRACKET ? 1 : -1), kMinBrush, kMaxBrush);
        SetStatus("Brush " + std::to_string(brush_) + " x " + std::to_string(brush_));
    }
    if (k == SDL_SCANCODE_DELETE) DeleteSelection();
    if (k == SDL_SCANCODE_ESCAPE) {
        selection_ = {};
    }
}

// The selection is cleared whatever its kind was, because after a deletion the stored index may
// name another record or none.
void EditApp::DeleteSelection() {
    if (selection_.kind == EditTarget::Sprite) edit_.DeleteSprite(selection_.index);
    if (selection_.kind == EditTarget::Portal) edit_.DeletePortal(selection_.index);
    if (selection_.kind == EditTarget::Event) edit_.DeleteEvent(selection_.index);
    selection_ = {};
}

// Each dialog has a flag that stays true while it should be on screen, and OpenPopup is called on
// every such frame. A button that closes a dialog must therefore clear the flag as well as close
// the popup, or the next frame would open it again.
void EditApp::DrawModals() {
    DrawQuestions();
    // SetNextWindowPos holds only for the next window begun, so this is called again right before
    // each dialog.
    auto centre = [] {
        ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always,
                                {0.5f, 0.5f});
    };
    if (askSave_) ImGui::OpenPopup("Unsaved changes");
    centre();
    if (ImGui::BeginPopupModal("Unsaved changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::Text("%s has changes that are not saved.",
                    untitled_ ? "This new level" : paths_.dat.c_str());
        if (HasErrors(problems_)) {
            ImGui::TextColored({1, 0.6f, 0.3f, 1},
                               "The game would reject it: Save keeps only the .txt source.");
        }
        if (ImGui::Button("Save")) {
            askSave_ = false;
            ImGui::CloseCurrentPopup();
            if (untitled_) {
                // pending_ is kept on purpose: the Save as dialog opens next, and carries out the
                // waiting action once the level has been saved there.
                askSaveAs_ = true;
                pathInput_ = assetsDir_ + "/untitled.dat";
            } else if (Save()) {
                DoPending();
            } else {
                pending_ = Pending::None; // not saved in full: stay
            }
        }
        ImGui::SameLine();
        if (ImGui::Button("Discard the changes")) {
            askSave_ = false;
            ImGui::CloseCurrentPopup();
            DiscardChanges();
            DoPending();
        }
        ImGui::SameLine();
        if (ImGui::Button("Cancel")) {
            askSave_ = false;
            pending_ = Pending::None;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }

    // Shared by the three path dialogs. `open` is the caller's flag, taken by reference so the
    // dialog can clear it, and onAccept returns true when the dialog may close. Otherwise it stays
    // up and shows lastError_, and the path can be corrected.
    auto pathDialog = [&](const char* title, bool& open, const char* action,
                          const std::vector<std::string>& choices, auto onAccept) {
        if (open) ImGui::OpenPopup(title);
        centre();
        if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
        ImGui::SetNextItemWidth(420);
        // Focus is given only on the frame the dialog appears; giving it on every frame would pull
        // the cursor back from the list and the buttons.
        if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
        const bool entered =
            ImGui::InputText("path", &pathInput_, ImGuiInputTextFlags_EnterReturnsTrue);
        if (!choices.empty()) {
            ImGui::BeginChild("choices", {420, 160}, true);
            for (const std::string& c : choices) {
                if (ImGui::Selectable(c.c_str(), pathInput_ == c)) pathInput_ = c;
            }
            ImGui::EndChild();
        }
        if (!lastError_.empty()) ImGui::TextColored({1, 0.4f, 0.4f, 1}, "%s", lastError_.c_str());
        if (ImGui::Button(action) || entered) {
            // Cleared before onAccept, because two of the callbacks judge success by lastError_
            // being empty, and an old message would count as a new failure.
            lastError_.clear();
            if (onAccept()) {
                open = false;
                ImGui::CloseCurrentPopup();
            }
        }
        ImGui::SameLine();
        if (ImGui::Button("Cancel")) {
            open = false;
            // Save as may have been reached from the unsaved changes dialog, so cancelling it must
            // also drop the quit, open or new that was waiting.
            pending_ = Pending::None;
            lastError_.clear();
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    };
    std::vector<std::string> levels;
    if (askOpen_ || askSaveAs_) {
        for (const std::string& n : ListFiles(assetsDir_, ".dat"))
            levels.push_back(assetsDir_ + "/" + n);
        for (const std::string& n : ListFiles(assetsDir_, ".txt")) {
            // A source is listed only when its level file is not: with both lake.dat and lake.txt
            // in the folder, only lake.dat is shown. Cutting 4 characters removes the ".txt".
            const std::string dat = assetsDir_ + "/" + n.substr(0, n.size() - 4) + ".dat";
            if (std::find(levels.begin(), levels.end(), dat) == levels.end()) {
                levels.push_back(assetsDir_ + "/" + n);
            }
        }
    }
    pathDialog("Open level", askOpen_, "Open", levels, [&] {
        openTarget_ = pathInput_;
        AskThen(Pending::Open);
        return lastError_.empty();
    });
    pathDialog("Save as", askSaveAs_, "Save", levels, [&] {
        const bool saved = SaveAs(pathInput_);
        if (saved) {
            DoPending();
        } else {
            pending_ = Pending::None; // not saved in full: quit, open or new waits
        }
        // The dialog closes when there is no error text, whatever `saved` says. A save that
        // returned false without a message closes it too, but the waiting action has already been
        // dropped.
        return lastError_.empty();
    });
    pathDialog("Texture pack", askPack_, "Load", {}, [&] { return LoadPack(pathInput_); });
}

void EditApp::DrawQuestions() {
    // The title is also the popup's id, so one string both opens the window and later finds it
    // again to close it.
    const char* title = question_ == Question::Start      ? "taruk-edit"
                        : question_ == Question::Which    ? "Which file?"
                        : question_ == Question::Recovery ? "Recovered work"
                                                          : nullptr;
    // A question answered by a key closes its window at the next frame.
    if (shownQuestion_ != nullptr && shownQuestion_ != title) {
        // ImGui can close a popup this way only from inside it, so the old window is begun once
        // more just to be closed. shownQuestion_ remembers which one that was.
        if (ImGui::BeginPopupModal(shownQuestion_, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
    }
    shownQuestion_ = title;
    if (title == nullptr) return;
    ImGui::OpenPopup(title);
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, {0.5f, 0.5f});
    if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    // Handlers call this before they open anything. OpenPath can lead to a new question, and
    // calling done() afterwards would wipe it out.
    auto done = [&] {
        question_ = Question::None;
        ImGui::CloseCurrentPopup();
    };
    if (question_ == Question::Start) {
        ImGui::Text("Make a new level, or open one.");
        if (ImGui::Button("New level")) done();
        ImGui::SameLine();
        if (ImGui::Button("Open...")) {
            done();
            askOpen_ = true;
            pathInput_ = assetsDir_ + "/";
        }
        for (size_t i = 0; i < untitledRecoveries_.size(); ++i) {
            const FoundRecovery& r = untitledRecoveries_[i];
            // Each row has buttons with the same labels, so the row's index is pushed to give them
            // different ids.
            ImGui::PushID(static_cast<int>(i));
            if (i == 0) {
                ImGui::Separator();
                ImGui::Text("New levels not saved before the editor ended");
            }
            ImGui::Text("  from %s", r.time.c_str());
            ImGui::SameLine();
            if (ImGui::SmallButton("Restore")) {
                done();
                session_.AdoptRecoveredNew(r);
                SetStatus("Restored a new level from " + r.time + " (not saved yet)");
            }
            ImGui::SameLine();
            if (ImGui::SmallButton("Discard")) {
                RemoveFile(r.path);
                untitledRecoveries_.erase(untitledRecoveries_.begin() + static_cast<long>(i));
                ImGui::PopID();
                // The erase has shifted the list and left `r` invalid, so the loop stops here,
                // after its PopID. The remaining rows are drawn on the next frame.
                break;
            }
            ImGui::PopID();
        }
        if (!recent_.empty()) {
            ImGui::Separator();
            ImGui::Text("Recent levels");
            for (const std::string& path : recent_) {
                if (ImGui::Selectable(path.c_str())) {
                    done();
                    OpenPath(path);
                }
            }
        }
    } else if (question_ == Question::Which) {
        ImGui::Text("%s.", whichAsk_.message.c_str());
        const LevelPaths paths = PathsForLevel(whichPath_, assetsDir_);
        ImGui::Text("  %s   written %s", paths.txt.c_str(), whichAsk_.txtTime.c_str());
        ImGui::Text("  %s   written %s", paths.dat.c_str(), whichAsk_.datTime.c_str());
        ImGui::Text("Which one holds the work to edit? Saving then writes both from it.");
        if (ImGui::Button("Open the source (.txt)")) {
            done();
            // The explicit pick settles which of the two files is read, where the plain OpenPath
            // call leaves the choice open.
            OpenPath(whichPath_, OpenPick::Source);
        }
        ImGui::SameLine();
        if (ImGui::Button("Open the level file (.dat)")) {
            done();
            OpenPath(whichPath_, OpenPick::Level);
        }
        ImGui::SameLine();
        if (ImGui::Button("Cancel")) done();
    } else {
        ImGui::Text("%s has unsaved work from %s that was not saved before the editor ended.",
                    paths_.txt.c_str(), recovery_.time.c_str());
        if (ImGui::Button("Restore (R)")) RestoreRecovery();
        ImGui::SameLine();
        if (ImGui::Button("Compare (C)")) {
            // Compared once on the click and kept, so the list below is not worked out again on
            // every frame.
            recoveryDiff_ = CompareLevels(edit_.doc(), recovery_.doc);
            showRecoveryDiff_ = true;
        }
        ImGui::SameLine();
        if (ImGui::Button("Discard (D)")) {
            DiscardChanges();
            done();
        }
        // Restore does not call done(), so the popup closes here if question_ has become None, and
        // stays up if the question still stands.
        if (question_ == Question::None) ImGui::CloseCurrentPopup();
        if (showRecoveryDiff_) {
            ImGui::Text("- as saved, + as recovered:");
            ImGui::BeginChild("differences", {640, 300}, true);
            for (const std::string& line : recoveryDiff_) {
                // The first character decides the colour: green for '+', red for anything else.
                ImGui::TextColored(line[0] == '+' ? ImVec4(0.5f, 1, 0.5f, 1)
                                                  : ImVec4(1, 0.55f, 0.55f, 1),
                                   "%s", line.c_str());
            }
            ImGui::EndChild();
        }
    }
    ImGui::EndPopup();
}
