// The panels around the map: menu, tools and palette, the live 3D view, the record
// tabs (checks, sprites, portals, scene, level), the status line and the questions.
// Every widget edits through LevelEdit, so each change is one undo step; a widget
// held down (a drag, a text being typed) is one step for the whole hold.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "edit_app.h"
#include "imgui_stdlib.h"
#include "model/caption_text.h"
#include "render/frame.h"
#include "world/scene_script.h"

namespace {

// Draws the editor's windows anew from the document on each frame and sends changes back through
// LevelEdit. A row works on a local copy of its record, a widget alters the copy, and the whole
// record is then stored. The helpers below share one gesture flag, so a held widget opens an undo
// step on its first change and closes it on release. DrawMenu computes the layout the other panels
// are placed by, so it has to run before them in a frame. Menus and shortcuts only raise the ask
// flags and pathInput_; DrawModals turns these into dialogs and, once they are answered, carries
// out the pending action.
constexpr const char* kOpNames[] = {"end",         "wait",  "move", "turn",  "caption",
                                    "hidecaption", "sound", "fade", "portal"};
constexpr int kOpCount = 9;
// The p1 value of a sound event that means "stop" instead of a message slot. It lies far above any
// slot index, so slotCombo can tell the two apart by comparison alone.
constexpr uint32_t kStopSound = 0xFFFFFFFFu;
constexpr int kMaxTicks = 3600;
// Side of a palette picture in pixels, before the button's padding.
constexpr float kSwatch = 30.0f;
constexpr float kLiveScale = 2.0f; // the 3D view at least at twice the frame's size

const char* ToolName(Tool t) {
    switch (t) {
    case Tool::Pencil: return "Pencil (P)";
    case Tool::Rect: return "Rectangle (R)";
    case Tool::Line: return "Line (L)";
    case Tool::Fill: return "Fill (G)";
    case Tool::Pick: return "Pick (K)";
    case Tool::Erase: return "Erase (E)";
    case Tool::Records: return "Select and move (V)";
    case Tool::Camera: return "Camera (C)";
    case Tool::Start: return "Start pose (T)";
    }
    // Reached only by a value outside the enumerators above. The switch has no default, so a
    // compiler that warns about unhandled enumerators can point here when a tool is added.
    return "";
}

// The files in a directory whose names end in `extension`, sorted.
std::vector<std::string> ListFiles(const std::string& dir, const char* extension) {
    // A directory that can't be opened gives an empty list, not an error, so the callers simply
    // offer no choices.
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    const size_t n = std::strlen(extension);
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // The name must be longer than the extension, so a file called just ".dat" is left out and
        // callers may cut the extension off and still have a stem. For "Cave.DAT" and ".dat", n is
        // 4 and the comparison starts at offset 4, which matches because case is ignored.
        if (name.size() > n && strcasecmp(name.c_str() + name.size() - n, extension) == 0) {
            names.push_back(name);
        }
    }
    closedir(d);
    // readdir promises no order, and without the sort the choices could change places between
    // frames. The order is by byte value, so upper-case names come before lower-case ones.
    std::sort(names.begin(), names.end());
    return names;
}

// The text may fill its array with no terminating zero, so the length is bounded by the array
// size. Building the string from the bare pointer could read past the record.
std::string MessageBytes(const SceneMessage& m) {
    return std::string(m.text, strnlen(m.text, sizeof m.text));
}

// Splits 0x00RRGGBB into the 0..1 floats that ImGui's colour widgets use, so 0xFF8000 gives 1.0,
// about 0.502 and 0. The top byte is dropped here; RgbOf takes it back from the old value.
ImVec4 ColourOf(uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1};
}
uint32_t RgbOf(const float c[3], uint32_t keepTop) {
    auto channel = [](float v) {
        // The cast cuts off the fraction, so adding 0.5 first rounds to the nearest step: 0.5
        // gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255. The clamp keeps a channel
        // within 8 bits, so it can't spill into its neighbour when shifted.
        return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
    };
    // The widget edits three channels only, so the top byte comes from the stored colour.
    // Otherwise touching a colour would also clear those bits.
    return (keepTop & 0xFF000000u) | (channel(c[0]) << 16) | (channel(c[1]) << 8) | channel(c[2]);
}

// True while an undo step opened by Apply is still collecting changes. One flag serves all widgets
// because ImGui has at most one active item at a time.
bool widgetGesture = false;

// Applies a widget's change; a widget held active collects its changes in one step.
template <typename F> void Apply(LevelEdit& edit, bool changed, F apply) {
    // IsItemActive and IsItemDeactivated speak of the last widget drawn, so Apply has to follow
    // its widget directly, before SameLine is followed by another item. A change from a widget
    // that is not held skips the gesture and goes to LevelEdit by itself.
    if (changed) {
        if (ImGui::IsItemActive() && !widgetGesture) {
            // The step is opened before the first change is applied, so that change belongs to it
            // too. Later frames of the same hold find the flag set and add to the open step.
            edit.BeginGesture();
            widgetGesture = true;
        }
        apply();
    }
    // Tested after apply, so a change that arrives on the very frame of the release still lands in
    // the step. It also stands outside the changed test, because a release often comes without a
    // new value.
    if (widgetGesture && ImGui::IsItemDeactivated()) {
        edit.EndGesture();
        widgetGesture = false;
    }
}

bool InputU32(const char* label, uint32_t& v, int low, int high) {
    // DragInt works on a signed int, so larger values are capped first: 0xFFFFFFFF would otherwise
    // show as -1. The cap touches only the local x; v keeps its stored value until the user
    // changes the box.
    int x = static_cast<int>(std::min<uint32_t>(v, 0x7FFFFFFF));
    ImGui::SetNextItemWidth(90);
    if (!ImGui::DragInt(label, &x, 1.0f, low, high)) return false;
    // The limits given to DragInt bound the dragging, but a number typed into the box can lie
    // outside them. With 0..511, a typed 900 is stored as 511.
    v = static_cast<uint32_t>(std::clamp(x, low, high));
    return true;
}

} // namespace

void EditApp::DrawMenu() {
    // Closes a step whose widget disappeared while it was held, for instance because its tab was
    // switched or its row deleted. Such a widget is not drawn again and so never reports its
    // release to Apply, and later edits would run on into the same undo step. While some item is
    // still active the step stays open.
    if (!widgetGesture || !ImGui::IsAnyItemActive()) {
        if (widgetGesture) {
            edit_.EndGesture();
            widgetGesture = false;
        }
    }
    // Computed ahead of the early return below, so the panels get places that fit the current
    // window size even when the menu bar is not drawn.
    layout_ = ComputeLayout(ImGui::GetIO().DisplaySize, ImGui::GetFrameHeight());
    if (!ImGui::BeginMainMenuBar()) return;
    if (ImGui::BeginMenu("File")) {
        // New and Quit go through AskThen because they would drop the current document. When the
        // question about unsaved changes is shown, DrawModals finishes the action with DoPending.
        if (ImGui::MenuItem("New", "Ctrl+N")) AskThen(Pending::New);
        if (ImGui::MenuItem("Open...", "Ctrl+O")) {
            askOpen_ = true;
            pathInput_ = assetsDir_ + "/";
        }
        if (ImGui::MenuItem("Save", "Ctrl+S")) Save();
        if (ImGui::MenuItem("Save as...", "Ctrl+Shift+S")) {
            askSaveAs_ = true;
            // A level that has never been saved has no path of its own yet, so the dialog starts
            // with a suggested name in the assets directory.
            pathInput_ = untitled_ ? assetsDir_ + "/untitled.dat" : paths_.dat;
        }
        ImGui::Separator();
        if (ImGui::MenuItem("Load texture pack...")) {
            askPack_ = true;
            pathInput_ = packPath_;
        }
        if (ImGui::MenuItem("Unload texture pack", nullptr, false, packLoaded_)) UnloadPack();
        ImGui::Separator();
        if (ImGui::MenuItem("Play-test", "F5")) PlayTest();
        ImGui::Separator();
        if (ImGui::MenuItem("Quit", "Ctrl+Q")) AskThen(Pending::Quit);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Edit")) {
        const std::string undo = "Undo " + edit_.undoName();
        const std::string redo = "Redo " + edit_.redoName();
        // The item is greyed when there is nothing to undo. The name in its label comes from
        // LevelEdit, so the user sees which change would go.
        if (ImGui::MenuItem(undo.c_str(), "Ctrl+Z", false, edit_.undoCount() > 0)) edit_.Undo();
        if (ImGui::MenuItem(redo.c_str(), "Ctrl+Y", false, edit_.redoCount() > 0)) edit_.Redo();
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("View")) {
        ImGui::MenuItem("Grid", nullptr, &showGrid_);
        if (ImGui::MenuItem("Fit the map")) {
            zoom_ = 1;
            panX_ = panY_ = 0;
        }
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();

    // The status line.
    BeginPanel("##status", layout_.status, false);
    // The text goes through "%s" and not as the format itself, since a status can hold a path or a
    // message with a percent sign in it.
    ImGui::Text("%s", status_.c_str());
    ImGui::SameLine(std::max(ImGui::GetWindowWidth() - 330, ImGui::GetCursorPosX() + 20));
    ImGui::TextDisabled("undo %zu  redo %zu  |  preview frames %llu", edit_.undoCount(),
                        edit_.redoCount(), static_cast<unsigned long long>(live_.frames()));
    ImGui::End();
}

// Keys act on their SDL events: a press and its release can arrive between two frames,
// and a frame-by-frame look at the keys would miss it.
void EditApp::HandleShortcuts(const SDL_KeyboardEvent& key) {
    // Key repeats are dropped, so holding Ctrl+Z undoes one step and holding a palette key does
    // nothing more.
    if (key.repeat != 0) return;
    ImGuiIO& io = ImGui::GetIO();
    // While a dialog is wanted its flag is set, and the shortcuts rest. Otherwise Ctrl+Z or Delete
    // would change the level behind the question.
    if (askSave_ || askOpen_ || askSaveAs_ || askPack_) return;
    // Scancodes stand for the key's place on the keyboard, not its letter, so the shortcuts keep
    // their positions on other keyboard layouts.
    const SDL_Scancode k = key.keysym.scancode;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    // The branch returns for any key pressed with Ctrl, known or not. Without that, Ctrl+C or
    // Ctrl+R would fall through and switch the tool.
    if (ctrl) {
        if (k == SDL_SCANCODE_Z) shift ? edit_.Redo() : edit_.Undo();
        if (k == SDL_SCANCODE_Y) edit_.Redo();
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
        return;
    }
    // Placed before the text test, so play-testing also starts while a text field has the
    // keyboard.
    if (k == SDL_SCANCODE_F5) PlayTest();
    // Plain letters and digits belong to a text field being typed in, or to the camera when the 3D
    // view has the focus. Delete and Escape come after this line too, so Delete in a text field
    // erases a character and not the selected record.
    if (io.WantTextInput || liveFocused_) return;
    // Over the map: tools and palette.
    const struct {
        SDL_Scancode key;
        Tool tool;
    } tools[] = {{SDL_SCANCODE_P, Tool::Pencil},  {SDL_SCANCODE_R, Tool::Rect},
                 {SDL_SCANCODE_L, Tool::Line},    {SDL_SCANCODE_G, Tool::Fill},
                 {SDL_SCANCODE_K, Tool::Pick},    {SDL_SCANCODE_E, Tool::Erase},
                 {SDL_SCANCODE_V, Tool::Records}, {SDL_SCANCODE_C, Tool::Camera},
                 {SDL_SCANCODE_T, Tool::Start}};
    for (const auto& t : tools) {
        if (k == t.key) tool_ = t.tool;
    }
    // SDL numbers the digit keys 1..9 then 0.
    if (k >= SDL_SCANCODE_1 && k <= SDL_SCANCODE_0) {
        // The 0 key comes after 9 in SDL's numbering, so it needs its own case. The 7 key lies six
        // places after the 1 key and gives 1 + 6 = 7.
        const int digit = k == SDL_SCANCODE_0 ? 0 : 1 + (k - SDL_SCANCODE_1);
        if (shift) {
            // Shift reaches the codes above nine: Shift+0 gives 10 and Shift+5 gives 15. Shift
            // with 6 to 9 leaves the palette as it was, though the tool may still change below.
            if (digit <= 5) paletteCode_ = static_cast<uint8_t>(10 + digit);
        } else {
            paletteCode_ = static_cast<uint8_t>(digit);
        }
        // These tools don't paint the chosen code, so picking a code moves on to the pencil.
        // Rectangle, line and fill stay as they are, since they can use the new code at once.
        if (tool_ == Tool::Erase || tool_ == Tool::Pick || tool_ == Tool::Records ||
            tool_ == Tool::Camera || tool_ == Tool::Start) {
            tool_ = Tool::Pencil;
        }
    }
    if (k == SDL_SCANCODE_DELETE) DeleteSelection();
    if (k == SDL_SCANCODE_ESCAPE) {
        // Escape drops both the selection and a portal's wait for a map click; -1 means that no
        // portal is waiting.
        selection_ = {};
        pickArrival_ = -1;
    }
}

// Deletes the selected sprite, portal or event. For other kinds, such as a message, nothing is
// deleted and only the selection goes. It is cleared after a delete because the index would then
// name the following record or none at all.
void EditApp::DeleteSelection() {
    if (selection_.kind == EditTarget::Sprite) edit_.DeleteSprite(selection_.index);
    if (selection_.kind == EditTarget::Portal) edit_.DeletePortal(selection_.index);
    if (selection_.kind == EditTarget::Event) edit_.DeleteEvent(selection_.index);
    selection_ = {};
}

void EditApp::DrawToolsPanel() {
    // ImGui wants End for each Begin, even when the window is collapsed and Begin returns false.
    // The early returns of the panels therefore call End first.
    if (!BeginPanel("Tools", layout_.tools)) {
        ImGui::End();
        return;
    }
    for (Tool t : {Tool::Pencil, Tool::Rect, Tool::Line, Tool::Fill, Tool::Pick, Tool::Erase,
                   Tool::Records, Tool::Camera, Tool::Start}) {
        if (ImGui::RadioButton(ToolName(t), tool_ == t)) tool_ = t;
    }
    if (tool_ == Tool::Rect) ImGui::Checkbox("filled", &rectFilled_);
    if (tool_ == Tool::Records) ImGui::TextDisabled("Ctrl+click adds a sprite");
    ImGui::Separator();
    ImGui::Text("Palette");
    if (ImGui::BeginTable("palette", 2)) {
        for (const PaletteEntry& p : kPalette) {
            ImGui::TableNextColumn();
            // The tile code serves as the ID, so the "##empty" button and picture buttons that
            // share a texture remain distinct widgets.
            ImGui::PushID(p.code);
            // The empty tile has no picture and gets a plain button. An open door borrows the
            // closed door's picture, which is drawn below at 0.4 opacity to tell the two apart.
            // The remaining codes index the wall pictures directly.
            SDL_Texture* picture = p.code == TilePortal     ? pictures_.portal
                                   : p.code == TileEmpty    ? nullptr
                                   : p.code == TileDoorOpen ? pictures_.walls[TileDoorClosed]
                                                            : pictures_.walls[p.code];
            // Taken once, before the click is handled, so the push and the pop of the button
            // colour agree. Testing paletteCode_ again for the pop could unbalance ImGui's style
            // stack.
            const bool selected = paletteCode_ == p.code;
            if (selected) ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(230, 190, 0, 255));
            bool clicked = false;
            if (picture != nullptr) {
                clicked =
                    ImGui::ImageButton(picture, {kSwatch, kSwatch}, {0, 0}, {1, 1}, 2, {0, 0, 0, 1},
                                       {1, 1, 1, p.code == TileDoorOpen ? 0.4f : 1.0f});
            } else {
                // A picture button adds a padding of 2 on each side, 30 + 2 * 2 = 34, so the plain
                // button is made 4 larger than the swatch to line up with its neighbours.
                clicked = ImGui::Button("##empty", {kSwatch + 4, kSwatch + 4});
            }
            if (selected) ImGui::PopStyleColor();
            if (clicked) {
                paletteCode_ = p.code;
                if (tool_ != Tool::Rect && tool_ != Tool::Line && tool_ != Tool::Fill) {
                    tool_ = Tool::Pencil;
                }
            }
            ImGui::SameLine();
            ImGui::Text("%s\n%s", p.name, p.key);
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::Separator();
    int errors = 0;
    // Only errors are counted; the warnings are the rest. Five problems with two errors read as "2
    // errors, 3 warnings".
    for (const LevelProblem& p : problems_) errors += p.error ? 1 : 0;
    ImGui::Text("Checks: %d error%s, %zu warning%s", errors, errors == 1 ? "" : "s",
                problems_.size() - errors, problems_.size() - errors == 1 ? "" : "s");
    ImGui::BeginChild("checks", {0, 0}, true);
    DrawChecks();
    ImGui::EndChild();
    ImGui::End();
}

void EditApp::DrawLiveView() {
    if (!BeginPanel("3D view", layout_.live)) {
        ImGui::End();
        return;
    }
    // Kept for HandleShortcuts, which leaves plain keys alone while the view has the focus, and
    // used below to decide whether held keys move the camera.
    liveFocused_ = ImGui::IsWindowFocused();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // Whole multiples keep the frame's pixels evenly sized, and 60 pixels of height are set aside
    // for the controls beneath. Room for 3.7 frames gives a scale of 3, while room for 1.4 still
    // gives 2, so in a small panel the picture is larger than the space.
    float scale = std::max(
        kLiveScale, std::floor(std::min(avail.x / kScreenWidth, (avail.y - 60) / kScreenHeight)));
    const ImVec2 size = {kScreenWidth * scale, kScreenHeight * scale};
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Image(frameTexture_, size);
    if (ImGui::IsItemClicked()) ImGui::SetWindowFocus();
    const LiveView::Status status = live_.status();
    if (status != LiveView::Status::Running) {
        ImDrawList* draw = ImGui::GetWindowDrawList();
        // Starting counts as waiting; any other state that is not Running counts as dead and gets
        // the red status text and the restart button.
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
                // Marks the view as out of date, so that the restarted preview is asked for a
                // frame even though neither the level nor the camera has changed.
                requestDirty_ = true;
            }
        }
    }
    // The restart button above may have moved ImGui's cursor into the picture, so the cursor is
    // put back explicitly, 4 pixels below the image.
    ImGui::SetCursorScreenPos({at.x, at.y + size.y + 4});
    if (playing_) {
        if (ImGui::Button("Stop scene")) {
            playing_ = false;
            playback_.Stop();
            requestDirty_ = true;
        }
        ImGui::SameLine();
        ImGui::Text("tick %u  fade %u%s%s", playView_.tick, playView_.fade,
                    playView_.sound.empty() ? "" : "  sound ", playView_.sound.c_str());
    } else {
        const bool hasScene = !edit_.doc().events.empty() && edit_.doc().version >= 4;
        // Errors block the button because ScenePlayback::Start copies the document straight into
        // an engine and expects a level that has passed the checks.
        ImGui::BeginDisabled(!hasScene || HasErrors(problems_));
        if (ImGui::Button("Play scene")) {
            // Start returns false when no scene began; the panel then stays in its camera mode. On
            // success the first view is taken before any Step, so the start pose is what shows
            // first.
            if (playback_.Start(edit_.doc())) {
                playing_ = true;
                playView_ = playback_.view();
                // The tick clock starts from this press, so time spent since an earlier play is
                // not counted as ticks to catch up on.
                nextTick_ = std::chrono::steady_clock::now();
                requestDirty_ = true;
            }
        }
        ImGui::EndDisabled();
        ImGui::SameLine();
        if (ImGui::Button("Camera to start")) {
            const LevelDocument& d = edit_.doc();
            // The start is stored in tiles and the camera in world units, so half a tile is added
            // to stand in the middle: column 3 becomes 3.5 tiles. ScenePlayback::Start uses the
            // same sum for its camera.
            camera_ = {d.startX * kTileUnits + kTileUnits / 2,
                       d.startY * kTileUnits + kTileUnits / 2, d.startAngle};
            requestDirty_ = true;
        }
        ImGui::SameLine();
        ImGui::Text("camera %d, %d  angle %d", camera_.x, camera_.y, camera_.angle);
    }
    ImGui::TextDisabled(liveFocused_
                            ? "W/S or Up/Down walk, A/D strafe, Left/Right turn, Shift runs"
                            : "Click the view to move the camera with the keys");
    // Keys move the camera only while this panel has the focus and nothing is typed.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    const SDL_Scancode moveKeys[] = {SDL_SCANCODE_W,    SDL_SCANCODE_A,    SDL_SCANCODE_S,
                                     SDL_SCANCODE_D,    SDL_SCANCODE_UP,   SDL_SCANCODE_DOWN,
                                     SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT};
    bool held = false;
    for (SDL_Scancode k : moveKeys) held = held || keys[k];
    // Takes the keys' state and not their events, since walking lasts as long as a key is down. A
    // playing scene drives the view itself, so the keys are ignored until it stops.
    cameraKeysHeld_ = liveFocused_ && !playing_ && held && !ImGui::GetIO().WantTextInput;
    ImGui::End();
}

void EditApp::DrawRecords() {
    if (!BeginPanel("Records", layout_.records)) {
        ImGui::End();
        return;
    }
    if (ImGui::BeginTabBar("records")) {
        const RecordTab show = showTab_;
        // The request is used up at once. If it stayed set, SetSelected would be passed on each
        // frame and the user could not switch to the other tab.
        showTab_ = RecordTab::None;
        auto flags = [&](RecordTab tab) {
            return show == tab ? ImGuiTabItemFlags_SetSelected : ImGuiTabItemFlags_None;
        };
        if (ImGui::BeginTabItem("Scene", nullptr, flags(RecordTab::Scene))) {
            DrawScene();
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Colours, sprites, portals", nullptr, flags(RecordTab::Records))) {
            DrawLevelPanel();
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    ImGui::End();
}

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
        // The message is passed as an argument and not as the format, so a percent sign in a
        // rule's text is printed as it stands.
        ImGui::TextWrapped("%s %s", selected ? ">" : "-", p.text.c_str());
        if (ImGui::IsItemClicked()) Select(p.target);
        if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::PopStyleColor();
        ImGui::PopID();
    }
    if (HasErrors(problems_)) {
        ImGui::TextWrapped("Until the errors are fixed, Save writes only the .txt source.");
    }
}

void EditApp::DrawLevelPanel() {
    const LevelDocument& d = edit_.doc();
    // Colours and start pose.
    float ceiling[3], floor[3];
    const ImVec4 c = ColourOf(d.ceilingColour), f = ColourOf(d.floorColour);
    // ColorEdit3 writes into a float array, so the colours are unpacked to locals each frame.
    // Nothing reaches the level unless Apply runs its lambda.
    ceiling[0] = c.x, ceiling[1] = c.y, ceiling[2] = c.z;
    floor[0] = f.x, floor[1] = f.y, floor[2] = f.z;
    ImGui::SetNextItemWidth(200);
    bool changed = ImGui::ColorEdit3("ceiling", ceiling);
    Apply(edit_, changed,
          [&] { edit_.SetColours(RgbOf(ceiling, d.ceilingColour), d.floorColour); });
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200);
    changed = ImGui::ColorEdit3("floor", floor);
    Apply(edit_, changed, [&] { edit_.SetColours(d.ceilingColour, RgbOf(floor, d.floorColour)); });
    int start[3] = {d.startX, d.startY, d.startAngle};
    ImGui::SetNextItemWidth(240);
    // The three boxes share one range, which has to reach 511 for the angle. Column and row are
    // therefore narrowed to the map's 0..31 when stored, so a column dragged to 40 becomes 31.
    changed = ImGui::DragInt3("start column, row, angle", start, 0.2f, 0, 511);
    Apply(edit_, changed, [&] {
        edit_.SetStart(std::clamp(start[0], 0, 31), std::clamp(start[1], 0, 31), start[2]);
    });
    ImGui::TextDisabled("version %u   texture pack: %s", d.version,
                        packLoaded_ ? packPath_.c_str() : "none (generated pictures)");
    ImGui::Separator();

    // Sprites.
    ImGui::Text("Sprites %zu/%d", d.sprites.size(), kMaxSprites);
    ImGui::SameLine();
    // The button is disabled once the list is full, so AddSprite is not called from here for a
    // level that has no room left.
    ImGui::BeginDisabled(d.sprites.size() >= static_cast<size_t>(kMaxSprites));
    if (ImGui::SmallButton("Add at the camera")) {
        Select({EditTarget::Sprite, edit_.AddSprite(camera_.x, camera_.y, 10, 0)});
    }
    ImGui::EndDisabled();
    for (size_t i = 0; i < d.sprites.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        // The row edits this copy, and each widget stores the whole record back. A change
        // therefore carries the untouched fields with it.
        SpriteRecord s = d.sprites[i];
        const bool selected = selection_ == EditTarget{EditTarget::Sprite, static_cast<int32_t>(i)};
        char label[32];
        std::snprintf(label, sizeof label, "%zu", i);
        if (ImGui::Selectable(label, selected, 0, {24, 0}))
            Select({EditTarget::Sprite, static_cast<int32_t>(i)}, false);
        // A one-time request: the selected row is scrolled to about a third of the way down and
        // the flag is cleared. Left set, it would pull the list back on each frame and the user
        // could not scroll away.
        if (selected && scrollToSelection_) {
            ImGui::SetScrollHereY(0.3f);
            scrollToSelection_ = false;
        }
        ImGui::SameLine();
        // Guards the picture array, since a level may hold a slot number beyond it. Such a sprite
        // gets no picture, but its slider can still bring it back into 0..15.
        if (s.texture < 16) ImGui::Image(pictures_.sprites[s.texture], {18, 18});
        ImGui::SameLine();
        int pos[2] = {s.x, s.y};
        ImGui::SetNextItemWidth(130);
        changed = ImGui::DragInt2("x, y", pos, 1.0f, 0, 2047);
        Apply(edit_, changed, [&] {
            s.x = pos[0];
            s.y = pos[1];
            edit_.SetSprite(static_cast<int32_t>(i), s);
        });
        ImGui::SameLine();
        int slot = static_cast<int>(s.texture);
        ImGui::SetNextItemWidth(70);
        changed = ImGui::SliderInt("slot", &slot, 0, 15);
        Apply(edit_, changed, [&] {
            s.texture = static_cast<uint32_t>(slot);
            edit_.SetSprite(static_cast<int32_t>(i), s);
        });
        ImGui::SameLine();
        // The scale is fixed point with 16 fraction bits: 65536 is 1.0 and 32768 is 0.5. A typed
        // 1.25 is stored as 81920, and the upper limit of 16 as 1048576.
        float scale = s.scale / 65536.0f;
        ImGui::SetNextItemWidth(70);
        changed = ImGui::DragFloat("scale", &scale, 0.01f, 0.0f, 16.0f, "%.2f");
        Apply(edit_, changed, [&] {
            s.scale = static_cast<int32_t>(std::clamp(scale, 0.0f, 16.0f) * 65536.0f);
            edit_.SetSprite(static_cast<int32_t>(i), s);
        });
        ImGui::SameLine();
        if (ImGui::SmallButton("delete")) edit_.DeleteSprite(static_cast<int32_t>(i));
        ImGui::PopID();
    }
    ImGui::Separator();

    // Portals.
    ImGui::Text("Portals %zu/%d", d.portals.size(), kMaxPortals);
    ImGui::SameLine();
    ImGui::TextDisabled("(paint the portal tile to add one)");
    // The directory is read on each frame this tab is drawn, so a level saved meanwhile appears
    // among the choices without a refresh.
    const std::vector<std::string> levels = ListFiles(assetsDir_, ".dat");
    for (size_t i = 0; i < d.portals.size() && i < d.portals.size(); ++i) {
        // Sprite rows in the same window use IDs from 0 up, and both kinds have a "delete" button.
        // The offset keeps portal 0 from sharing its widgets' identity with sprite 0.
        ImGui::PushID(1000 + static_cast<int>(i));
        PortalRecord p = d.portals[i];
        const bool selected = selection_ == EditTarget{EditTarget::Portal, static_cast<int32_t>(i)};
        char label[48];
        std::snprintf(label, sizeof label, "P%zu (%u, %u)", i, p.tileX, p.tileY);
        if (ImGui::Selectable(label, selected, 0, {90, 0}))
            Select({EditTarget::Portal, static_cast<int32_t>(i)}, false);
        if (selected && scrollToSelection_) {
            ImGui::SetScrollHereY(0.3f);
            scrollToSelection_ = false;
        }
        ImGui::SameLine();
        std::string dest(p.destName, strnlen(p.destName, sizeof p.destName));
        ImGui::SetNextItemWidth(130);
        changed = ImGui::InputText("##dest", &dest);
        Apply(edit_, changed, [&] {
            // Clearing the whole field first leaves no remains of a longer old name behind the new
            // one. At most one byte less than the array is copied, so a zero always ends the name
            // and a longer one is cut.
            std::memset(p.destName, 0, sizeof p.destName);
            std::memcpy(p.destName, dest.data(), std::min(dest.size(), sizeof p.destName - 1));
            edit_.SetPortal(static_cast<int32_t>(i), p);
        });
        ImGui::SameLine();
        if (ImGui::BeginCombo("##levels", "", ImGuiComboFlags_NoPreview)) {
            for (const std::string& name : levels) {
                // A name is taken only if it fits with its closing zero. Unlike typed text, a
                // longer file name is not cut, since a cut name would point to another file;
                // clicking it changes nothing.
                if (ImGui::Selectable(name.c_str()) && name.size() < sizeof p.destName) {
                    std::memset(p.destName, 0, sizeof p.destName);
                    std::memcpy(p.destName, name.data(), name.size());
                    edit_.SetPortal(static_cast<int32_t>(i), p);
                }
            }
            ImGui::EndCombo();
        }
        ImGui::SameLine();
        int arrival[3] = {p.destX, p.destY, p.destAngle};
        ImGui::SetNextItemWidth(150);
        changed = ImGui::DragInt3("##arrival", arrival, 0.2f, 0, 511);
        Apply(edit_, changed, [&] {
            // The clamp comes before the cast to 16 bits, because a negative typed number would
            // otherwise wrap to a large one.
            p.destX = static_cast<uint16_t>(std::clamp(arrival[0], 0, 31));
            p.destY = static_cast<uint16_t>(std::clamp(arrival[1], 0, 31));
            p.destAngle = static_cast<uint16_t>(std::clamp(arrival[2], 0, 511));
            edit_.SetPortal(static_cast<int32_t>(i), p);
        });
        ImGui::SameLine();
        if (ImGui::SmallButton(pickArrival_ == static_cast<int32_t>(i) ? "click the map"
                                                                       : "pick")) {
            // Arms the pick: the portal with this index waits for a click on the map, and its
            // button says so. Escape sets it back to -1.
            pickArrival_ = static_cast<int32_t>(i);
        }
        ImGui::SameLine();
        bool fade = p.fade != 0;
        // A checkbox changes in a single click and is not held over several values, so it stores
        // directly without Apply. The buttons and combos of these rows do the same.
        if (ImGui::Checkbox("faded", &fade)) {
            p.fade = fade ? 1 : 0;
            edit_.SetPortal(static_cast<int32_t>(i), p);
        }
        ImGui::SameLine();
        if (ImGui::SmallButton("delete")) edit_.DeletePortal(static_cast<int32_t>(i));
        ImGui::PopID();
    }
}

void EditApp::DrawScene() {
    const LevelDocument& d = edit_.doc();
    // Autoplay is the lowest bit of the scene flags; the others are ignored here.
    bool autoplay = (d.sceneFlags & 1) != 0;
    if (ImGui::Checkbox("autoplay (starts when the level is entered)", &autoplay)) {
        edit_.SetAutoplay(autoplay);
    }
    ImGui::SameLine();
    ImGui::Text("   events %zu/%d, messages %zu/%d", d.events.size(), kMaxEvents, d.messages.size(),
                kMaxMessages);
    const std::vector<std::string> sounds = ListFiles(assetsDir_ + "/sounds", ".wav");

    // Events take 62 percent of the height that is left, and the messages below get what remains.
    ImGui::BeginChild("events", {0, ImGui::GetContentRegionAvail().y * 0.62f}, true);
    for (size_t i = 0; i < d.events.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        SceneEvent e = d.events[i];
        const int32_t index = static_cast<int32_t>(i);
        const bool selected = selection_ == EditTarget{EditTarget::Event, index};
        char label[32];
        std::snprintf(label, sizeof label, "%zu", i);
        if (ImGui::Selectable(label, selected, 0, {22, 0}))
            Select({EditTarget::Event, index}, false);
        if (selected && scrollToSelection_) {
            ImGui::SetScrollHereY(0.3f);
            scrollToSelection_ = false;
        }
        ImGui::SameLine();
        int tick = e.tick;
        ImGui::SetNextItemWidth(70);
        bool changed = ImGui::DragInt("##tick", &tick, 1.0f, 0, 65535);
        Apply(edit_, changed, [&] {
            e.tick = static_cast<uint16_t>(std::clamp(tick, 0, 65535));
            edit_.SetEvent(index, e);
        });
        ImGui::SameLine();
        // An opcode past the end of the name table would index outside it, so it is shown as
        // "end". The stored value stays until the user chooses another.
        int op = e.opcode < kOpCount ? e.opcode : 0;
        ImGui::SetNextItemWidth(100);
        if (ImGui::Combo("##op", &op, kOpNames, kOpCount)) {
            // The parameters mean different things for each opcode: p1 is a time for a wait but a
            // coordinate for a move. A new opcode therefore starts with them at zero, and only the
            // tick is kept.
            SceneEvent next{};
            next.tick = e.tick;
            next.opcode = static_cast<uint8_t>(op);
            edit_.SetEvent(index, next);
            // The rest of the row is drawn from e, so it must take the new opcode now. The fields
            // below then match the choice within the same frame.
            e = next;
        }
        // Chooses the message slot in p1, for captions and sounds alike. allowStop marks the sound
        // case, which adds "stop" and the sound files. A slot beyond the list is shown with a
        // question mark, such as "slot 7?" with five messages, so that a broken reference stays
        // visible.
        auto slotCombo = [&](const char* id, bool allowStop) {
            std::string preview =
                e.p1 == kStopSound && allowStop ? "stop"
                : e.p1 < d.messages.size()
                    ? std::to_string(e.p1) + ": " +
                          CaptionToUtf8(MessageBytes(d.messages[e.p1])).substr(0, 24)
                    : "slot " + std::to_string(e.p1) + "?";
            ImGui::SetNextItemWidth(180);
            if (ImGui::BeginCombo(id, preview.c_str())) {
                if (allowStop && ImGui::Selectable("stop")) {
                    e.p1 = kStopSound;
                    edit_.SetEvent(index, e);
                }
                for (size_t m = 0; m < d.messages.size(); ++m) {
                    const std::string text =
                        std::to_string(m) + ": " + CaptionToUtf8(MessageBytes(d.messages[m]));
                    if (ImGui::Selectable(text.c_str(), e.p1 == m)) {
                        e.p1 = static_cast<uint32_t>(m);
                        edit_.SetEvent(index, e);
                    }
                }
                // A sound from assets/sounds/ becomes a new message slot.
                for (const std::string& s : sounds) {
                    if (!allowStop) break;
                    const std::string text = "new slot: " + s;
                    if (ImGui::Selectable(text.c_str())) {
                        const int32_t slot = edit_.AddMessage(s);
                        // A negative slot means that no message was added. The event then keeps
                        // the slot it had, since the cast would turn -1 into the stop value.
                        if (slot >= 0) {
                            e.p1 = static_cast<uint32_t>(slot);
                            edit_.SetEvent(index, e);
                        }
                    }
                }
                ImGui::EndCombo();
            }
        };
        // v has to be a member of the row's e: InputU32 changes it in place and the lambda then
        // stores e as a whole. A variable outside e would be edited but never saved.
        auto field = [&](const char* name, uint32_t& v, int high) {
            ImGui::SameLine();
            const bool changedField = InputU32(name, v, 0, high);
            Apply(edit_, changedField, [&] { edit_.SetEvent(index, e); });
        };
        switch (e.opcode) {
        case OpWait: field("ticks", e.p1, kMaxTicks); break;
        case OpMove:
            field("x", e.p1, 2047);
            field("y", e.p2, 2047);
            field("ticks", e.p3, kMaxTicks);
            break;
        case OpTurn:
            field("angle", e.p1, 511);
            field("ticks", e.p2, kMaxTicks);
            break;
        case OpCaption:
            ImGui::SameLine();
            slotCombo("##caption", false);
            // A time of 0 is a valid choice here and leaves the caption up until a later event
            // hides it.
            field("ticks (0 = until hidden)", e.p2, kMaxTicks);
            break;
        case OpSound: {
            ImGui::SameLine();
            slotCombo("##sound", true);
            ImGui::SameLine();
            bool loop = e.flag != 0;
            if (ImGui::Checkbox("loop", &loop)) {
                e.flag = loop ? 1 : 0;
                edit_.SetEvent(index, e);
            }
            break;
        }
        case OpFade:
            field("level (16 black)", e.p1, 16);
            field("ticks", e.p2, kMaxTicks);
            break;
        case OpPortal: field("portal", e.p1, kMaxPortals - 1); break;
        default: break;
        }
        ImGui::SameLine();
        // The first row passes -1 here and the last row's "v" passes the number of events, so the
        // range check is left to SwapEvents.
        if (ImGui::SmallButton("^")) edit_.SwapEvents(index, index - 1);
        ImGui::SameLine();
        if (ImGui::SmallButton("v")) edit_.SwapEvents(index, index + 1);
        ImGui::SameLine();
        if (ImGui::SmallButton("x")) edit_.DeleteEvent(index);
        // The caption as the viewer will break and cut it.
        if (e.opcode == OpCaption && e.p1 < d.messages.size()) {
            const CaptionLayout layout = LayoutCaptionText(MessageBytes(d.messages[e.p1]));
            ImGui::Indent(30);
            for (const std::string& line : layout.lines) {
                ImGui::TextColored({0.85f, 0.85f, 1, 1}, "| %s", line.c_str());
            }
            if (layout.cut) ImGui::TextColored({1, 0.6f, 0.2f, 1}, "(the rest is cut)");
            ImGui::Unindent(30);
        }
        ImGui::PopID();
    }
    ImGui::BeginDisabled(d.events.size() >= static_cast<size_t>(kMaxEvents));
    if (ImGui::Button("Add event")) {
        // A new event goes right behind the selected one, otherwise at the end. With event 2
        // selected it goes in at 3 and takes the tick of event 2, so the ticks stay in order if
        // they were before.
        const int32_t at = selection_.kind == EditTarget::Event
                               ? selection_.index + 1
                               : static_cast<int32_t>(d.events.size());
        SceneEvent e{};
        // The first event of an empty scene is an "end" at tick 0. Later ones start as a wait of
        // 60 ticks, which does nothing visible until it is edited.
        e.opcode = d.events.empty() ? OpEnd : OpWait;
        e.tick = d.events.empty() ? 0 : d.events[std::max(0, at - 1)].tick;
        if (e.opcode == OpWait) e.p1 = 60;
        Select({EditTarget::Event, edit_.InsertEvent(at, e)});
    }
    ImGui::EndDisabled();
    ImGui::EndChild();

    ImGui::Text("Messages (captions in UTF-8, sound file names)");
    ImGui::SameLine();
    ImGui::BeginDisabled(d.messages.size() >= static_cast<size_t>(kMaxMessages));
    if (ImGui::SmallButton("Add message")) Select({EditTarget::Message, edit_.AddMessage("")});
    ImGui::EndDisabled();
    ImGui::BeginChild("messages", {0, 0}, true);
    // Static, because the error arises on the frame of a keystroke but has to stay readable on the
    // frames after it. There is room for one error, so a new one in another slot replaces it.
    static std::string messageError;
    static int messageErrorSlot = -1;
    for (size_t m = 0; m < d.messages.size(); ++m) {
        ImGui::PushID(5000 + static_cast<int>(m));
        const int32_t index = static_cast<int32_t>(m);
        const bool selected = selection_ == EditTarget{EditTarget::Message, index};
        char label[32];
        std::snprintf(label, sizeof label, "%zu", m);
        if (ImGui::Selectable(label, selected, 0, {22, 0}))
            Select({EditTarget::Message, index}, false);
        if (selected && scrollToSelection_) {
            ImGui::SetScrollHereY(0.3f);
            scrollToSelection_ = false;
        }
        ImGui::SameLine();
        const std::string bytes = MessageBytes(d.messages[m]);
        // Converted from the stored bytes on each frame. While the box is being typed in, ImGui
        // keeps its own text, so characters that can't be stored stay visible there; after that
        // the stored message shows again.
        std::string text = CaptionToUtf8(bytes);
        const bool changed = ImGui::InputTextMultiline("##text", &text, {340, 44});
        Apply(edit_, changed, [&] {
            std::string converted, error;
            // Only text that converts in full reaches the level. On failure the message keeps its
            // last good bytes and the reason appears beside the box.
            if (CaptionFromUtf8(text, converted, error)) {
                edit_.SetMessage(index, converted);
                if (messageErrorSlot == index) messageErrorSlot = -1;
            } else {
                messageError = error;
                messageErrorSlot = index;
            }
        });
        ImGui::SameLine();
        // Counts the stored bytes, not the UTF-8 ones, so a letter that takes two bytes in UTF-8
        // can count as one.
        ImGui::Text("%zu/95", bytes.size());
        ImGui::SameLine();
        if (ImGui::SmallButton("x")) edit_.DeleteMessage(index);
        if (messageErrorSlot == index)
            ImGui::TextColored({1, 0.4f, 0.4f, 1}, "%s", messageError.c_str());
        ImGui::PopID();
    }
    ImGui::EndChild();
}

void EditApp::DrawModals() {
    auto centre = [] {
        ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always,
                                {0.5f, 0.5f});
    };
    // The flag and ImGui's popup are separate states. Each way out must clear the flag as well as
    // close the popup, or the next frame would open it again and HandleShortcuts would stay
    // blocked.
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
                // A new level needs a name first, so the question hands over to the Save as
                // dialog. pending_ is left set on purpose: that dialog completes the quit, new or
                // open once the save succeeds.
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
            // Goes on without saving, so the pending action may now replace the document or end
            // the program.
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

    // Shared by the three path dialogs, which also share pathInput_ and lastError_. open refers to
    // the caller's ask flag. onAccept returns whether the dialog may close, and on false it stays
    // up with the error and the typed path.
    auto pathDialog = [&](const char* title, bool& open, const char* action,
                          const std::vector<std::string>& choices, auto onAccept) {
        if (open) ImGui::OpenPopup(title);
        centre();
        if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
        ImGui::SetNextItemWidth(420);
        // Only on the frame the dialog appears; setting the focus on each frame would make the
        // list and the buttons hard to use.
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
            // The old error is cleared before the attempt, because two of the callbacks judge
            // success by lastError_ still being empty afterwards.
            lastError_.clear();
            if (onAccept()) {
                open = false;
                ImGui::CloseCurrentPopup();
            }
        }
        ImGui::SameLine();
        if (ImGui::Button("Cancel")) {
            open = false;
            pending_ = Pending::None;
            lastError_.clear();
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    };
    std::vector<std::string> levels;
    // The directory is read only while a dialog that shows the list is wanted, not on each frame
    // of normal editing.
    if (askOpen_ || askSaveAs_) {
        for (const std::string& n : ListFiles(assetsDir_, ".dat"))
            levels.push_back(assetsDir_ + "/" + n);
        for (const std::string& n : ListFiles(assetsDir_, ".txt")) {
            const std::string dat = assetsDir_ + "/" + n.substr(0, n.size() - 4) + ".dat";
            // A source is listed only when its level file is not, since opening either name leads
            // to the same pair. With cave.dat, cave.txt and draft.txt the list shows cave.dat and
            // draft.txt.
            if (std::find(levels.begin(), levels.end(), dat) == levels.end()) {
                levels.push_back(assetsDir_ + "/" + n);
            }
        }
    }
    pathDialog("Open level", askOpen_, "Open", levels, [&] {
        // The path is kept apart from pathInput_, because the question about unsaved changes can
        // come in between and its Save as dialog writes a new path there.
        openTarget_ = pathInput_;
        AskThen(Pending::Open);
        return lastError_.empty();
    });
    pathDialog("Save as", askSaveAs_, "Save", levels, [&] {
        // SaveAs can return false with no error, as when the game's rules reject the level and
        // only the source is written. The dialog then closes, but the pending action is dropped so
        // the level stays open. With an error the dialog stays up as well.
        const bool saved = SaveAs(pathInput_);
        if (saved) {
            DoPending();
        } else {
            pending_ = Pending::None; // not saved in full: quit, open or new waits
        }
        return lastError_.empty();
    });
    pathDialog("Texture pack", askPack_, "Load", {}, [&] { return LoadPack(pathInput_); });
}
