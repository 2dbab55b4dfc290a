// SPDX-License-Identifier: MIT
// The Help menu's windows: every key of every tool, and how a scene runs (ticks, waits,
// the operations, autoplay), so that neither needs the manual page.
#include "edit_app.h"

namespace {

// Draws the two help windows from constant tables that pair a key or an operation with its
// explanation. DrawHelp looks at one flag for each window, opens the window while the flag is set
// and hands the flag to ImGui, so that closing the window clears it. Each table passes through the
// KeyTable template, which takes the length from the array, to the overload that lays out the
// rows. The texts are display only: no key is bound here, so a changed shortcut or operation has
// to be changed in these tables as well.
struct KeyLine {
    const char* keys;
    const char* what;
};

const KeyLine kFileKeys[] = {
    {"Ctrl+N", "a new level (named at its first save)"},
    {"Ctrl+O", "open a level"},
    {"Ctrl+S", "save the source and the level file together"},
    {"Ctrl+Shift+S", "save as"},
    {"Ctrl+Z", "undo (without limit, also past a save)"},
    {"Ctrl+Y, Ctrl+Shift+Z", "redo"},
    {"Ctrl+Q", "quit (asks about unsaved changes)"},
    {"F5", "play the level in a window of its own"},
    {"F6", "the World panel: the folder's levels and portals; double-click a level to open "
           "it, an arrow to open its destination at the arrival"},
};

// Some keys stand here twice because the tool in hand decides what they do: R is the rectangle
// tool, but within the select tool it turns the stamp.
const KeyLine kMapKeys[] = {
    {"P", "pencil: paint tiles (a drag is one step)"},
    {"R", "rectangle, filled or outline"},
    {"L", "line"},
    {"G", "fill the area of one tile kind"},
    {"K", "pick the tile kind under the mouse"},
    {"E", "erase to empty"},
    {"V", "select and move: drag sprites and portals (a portal moves with its tile), "
          "Ctrl+click adds a sprite"},
    {"I", "sprite: click places the chosen picture at the tile's centre, Alt+click where "
          "the mouse is, drag moves"},
    {"C", "camera: click places the 3D camera, a drag turns it"},
    {"T", "start pose: click places it, a drag turns it"},
    {"[ and ]", "a smaller or larger brush for the pencil and the eraser (1..5 tiles)"},
    {"S", "select: drag a rectangle; a drag inside it moves what it holds (one step)"},
    {"Ctrl+C, Ctrl+X", "copy or cut the selection, also as map rows to the system clipboard"},
    {"Ctrl+V", "paste a floating stamp (or map rows another program copied); a click places "
               "it, Shift+click places it and keeps it"},
    {"X, Y, R", "select tool: flip the stamp (or the clipboard) left-right, top-bottom, turn "
                "it a quarter clockwise"},
    {"Delete (select tool)", "empty the selection, its sprites and portals removed"},
    {"0..9", "tile codes 0..9"},
    {"Shift+0", "the portal tile"},
    {"Shift+1..5", "texture-pack slots 11..15"},
    {"Delete", "remove the selected sprite, portal or event"},
    {"Escape", "drop the selection, close a menu or the arrival pop-up"},
    {"Wheel", "zoom the map"},
    {"Right or middle drag", "pan the map"},
};

// Kept apart from the map's keys because the same key differs by place: E is the eraser over the
// map and the door here.
const KeyLine kViewKeys[] = {
    {"Click", "give the 3D view the keys"},
    {"W/S, Up/Down", "walk"},
    {"A/D", "strafe"},
    {"Left/Right", "turn"},
    {"Shift", "run"},
    {"E", "open or close the door ahead, in the view only (the level is unchanged)"},
};

const KeyLine kTimelineKeys[] = {
    {"Click, drag", "the cursor: the 3D view shows the scene at its tick"},
    {"Drag an event", "change its tick (one step); the events stay in tick order"},
    {"Wheel", "zoom the ruler about the mouse"},
    {"Shift+wheel, right drag", "scroll the ruler"},
};

// Lays the lines out one to a row. The id must differ between the tables of one window, since
// ImGui keeps a table's state under it. EndTable may follow only a BeginTable that returned true,
// hence the early return.
void KeyTable(const char* id, const KeyLine* lines, size_t count) {
    if (!ImGui::BeginTable(id, 2, ImGuiTableFlags_RowBg)) return;
    // The keys as wide as the widest; the explanations wrap in the rest.
    ImGui::TableSetupColumn("keys", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("what", ImGuiTableColumnFlags_WidthStretch);
    for (size_t i = 0; i < count; ++i) {
        // TableNextColumn starts a new row by itself after the last column, so two calls for each
        // line make one row; a third call would push keys and explanations into each other's
        // columns.
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(lines[i].keys);
        ImGui::TableNextColumn();
        // TextWrapped reads its first argument as a format, so the text goes in through %s and a
        // percent sign in it stays plain text.
        ImGui::TextWrapped("%s", lines[i].what);
    }
    ImGui::EndTable();
}

// Deduces the count, so a row added to a table shows up with no number to change; kTimelineKeys
// gives N = 4. It takes real arrays only, as a pointer no longer knows its length.
template <size_t N> void KeyTable(const char* id, const KeyLine (&lines)[N]) {
    KeyTable(id, lines, N);
}

} // namespace

void EditApp::DrawHelp() {
    const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
    if (showShortcuts_) {
        // The last argument is the pivot: the window's middle, not its corner, lands on the
        // centre. The condition applies this only when the window appears, so it can be moved
        // afterwards.
        ImGui::SetNextWindowPos(centre, ImGuiCond_Appearing, {0.5f, 0.5f});
        ImGui::SetNextWindowSize({560, 520}, ImGuiCond_Appearing);
        // Begin returns false while the window is collapsed, and the tables are then skipped.
        // NoSavedSettings keeps the place and size out of ImGui's settings file, so a new run
        // starts from the values above.
        if (ImGui::Begin("Shortcuts", &showShortcuts_, ImGuiWindowFlags_NoSavedSettings)) {
            ImGui::Separator();
            ImGui::TextUnformatted("Files and steps");
            KeyTable("file-keys", kFileKeys);
            ImGui::Separator();
            ImGui::TextUnformatted("Over the map");
            KeyTable("map-keys", kMapKeys);
            ImGui::Separator();
            ImGui::TextUnformatted("In the 3D view");
            KeyTable("view-keys", kViewKeys);
            ImGui::Separator();
            ImGui::TextUnformatted("On the scene timeline");
            KeyTable("timeline-keys", kTimelineKeys);
        }
        ImGui::End();
    }
    if (showSceneHelp_) {
        // Beside the shortcuts rather than over them when both are open.
        ImGui::SetNextWindowPos({centre.x + 40, centre.y + 40}, ImGuiCond_Appearing, {0.5f, 0.5f});
        ImGui::SetNextWindowSize({560, 460}, ImGuiCond_Appearing);
        if (ImGui::Begin("How a scene works", &showSceneHelp_, ImGuiWindowFlags_NoSavedSettings)) {
            ImGui::TextWrapped(
                "A scene is the level's script: a list of events, each at a tick. The viewer "
                "runs one tick a frame (60 a second), and at each tick it runs, in order, "
                "every event whose tick has come.");
            ImGui::TextWrapped(
                "wait N holds the events after it back for N ticks without changing their "
                "ticks: when it runs out, every event that became due meanwhile runs at once.");
            ImGui::TextWrapped("The operations:");
            // A real array, so that the template can count its rows as it does for the key tables.
            const KeyLine ops[] = {
                {"move X Y T", "the camera glides to world position X, Y in T ticks"},
                {"turn A T", "the camera turns to angle A (512 a full turn) in T ticks"},
                {"caption M T", "message M is shown for T ticks (0: until hidden)"},
                {"hide", "the caption goes"},
                {"sound M", "plays the sound file named by message M, once or looped"},
                {"fade L T", "the picture fades to level L (16 is black) in T ticks"},
                {"wait N", "as above"},
                {"portal N", "the scene ends through portal N"},
                {"end", "the scene ends"},
            };
            KeyTable("opcodes", ops);
            ImGui::TextWrapped(
                "With autoplay the scene starts when the level is entered, and Tab skips "
                "it. Play scene runs it here with the viewer's own scene code.");
            ImGui::TextWrapped(
                "The timeline under the event table shows every event at its tick. Click or "
                "drag on its ruler: the 3D view shows the scene at that tick as the viewer "
                "would. Drag an event to change its tick; the events stay in tick order and "
                "none passes the end. The wheel zooms the ruler, Shift+wheel scrolls it.");
        }
        // Stands outside the if because ImGui wants an End for every Begin, whatever Begin
        // returned.
        ImGui::End();
    }
}
