// SPDX-License-Identifier: MIT
// The rectangle-select tool: marking a rectangle, moving what it holds, copying and
// cutting it to the editor's clipboard and the system's (as map rows), pasting a
// floating stamp placed with a click, flipping and turning it, and emptying the
// rectangle. Every change of the level is one undo step.
#include "select_tool.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "edit_app.h"

namespace {

// Opaque for outlines and label text; the fill below has the same hue at alpha 40, so the tiles
// under it can still be read.
const ImU32 kSelectionColour = IM_COL32(90, 200, 255, 255);
const ImU32 kSelectionFill = IM_COL32(90, 200, 255, 40);
const ImU32 kLiftedColour = IM_COL32(20, 20, 24, 170);   // over the tiles a move lifts
const ImU32 kOutsideColour = IM_COL32(255, 60, 60, 110); // a stamp's tiles off the map
constexpr int kStampAlpha = 150;                         // the floating stamp's pictures

// Adds a bare "s" for any count but one, zero included: Plural(0, "tile") gives "0 tiles". Words
// with another plural form don't fit here.
std::string Plural(size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string Size(int32_t width, int32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Both corners belong to the selection, hence the + 1: c0 = 3 and c1 = 5 is three columns.
int32_t Width(const SelectState& s) {
    return s.c1 - s.c0 + 1;
}
int32_t Height(const SelectState& s) {
    return s.r1 - s.r0 + 1;
}

// The active flag is tested too because Escape only clears that flag and leaves the old corners in
// place.
bool Holds(const SelectState& s, int32_t column, int32_t row) {
    return s.active && column >= s.c0 && column <= s.c1 && row >= s.r0 && row <= s.r1;
}

// A label with a dark backing at the top-left corner of the rectangle a-b.
void RectLabel(ImDrawList* draw, ImVec2 a, const std::string& text) {
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    const ImVec2 at = {a.x + 2, a.y - size.y - 2};
    draw->AddRectFilled({at.x - 2, at.y - 1}, {at.x + size.x + 2, at.y + size.y + 1},
                        IM_COL32(0, 0, 0, 190));
    draw->AddText(at, kSelectionColour, text.c_str());
}

// The stamp's tiles, sprites and portals drawn see-through with its corner on (column, row);
// what would fall outside the map is shown red.
void DrawStamp(const EditApp& app, ImDrawList* draw, const MapGeometry& map, const Stamp& stamp,
               int32_t column, int32_t row) {
    // White as a tint keeps the pictures' own colours; only the alpha makes them see-through.
    const ImU32 tint = IM_COL32(255, 255, 255, kStampAlpha);
    for (int32_t r = 0; r < stamp.height; ++r) {
        for (int32_t c = 0; c < stamp.width; ++c) {
            const ImVec2 a = map.TileMin(column + c, row + r);
            const ImVec2 b = {a.x + map.tile, a.y + map.tile};
            const uint8_t code = stamp.TileAt(c, r);
            // This test comes first, so even an empty tile of the stamp shows red when it hangs
            // over the edge.
            if (!InsideMap(column + c, row + r)) {
                draw->AddRectFilled(a, b, kOutsideColour);
            } else if (code == TileEmpty || code == TileDoorOpen || code > kMaxTileCode) {
                // These codes get a plain dark cell instead of a picture. The white cell takes on
                // the tint's colour, and a code above kMaxTileCode is never used as an atlas
                // index.
                app.Cell(draw, kAtlasWhite, a, b, IM_COL32(20, 20, 24, kStampAlpha));
            } else {
                app.Cell(draw, code == TilePortal ? kAtlasPortal : code, a, b, tint);
            }
        }
    }
    for (const SpriteRecord& s : stamp.sprites) {
        // Sprite positions count from the stamp's corner, kTileUnits to a tile. With 32-pixel
        // tiles, an x of one and a half tiles lands 48 pixels right of the corner; the cast to
        // float keeps the fraction.
        const ImVec2 corner = map.TileMin(column, row);
        const ImVec2 centre = {corner.x + static_cast<float>(s.x) * map.tile / kTileUnits,
                               corner.y + static_cast<float>(s.y) * map.tile / kTileUnits};
        // Four tenths of a tile to each side, but at least 3 pixels so that sprites stay visible
        // when zoomed out: a tile of 20 gives 8, a tile of 5 gives 3 instead of 2.
        const float half = std::max(3.0f, map.tile * 0.4f);
        // A sprite with a higher texture number gets no picture in the preview, though it is still
        // in the stamp.
        if (s.texture < 16) {
            app.Cell(draw, kAtlasSprites + static_cast<int32_t>(s.texture),
                     {centre.x - half, centre.y - half}, {centre.x + half, centre.y + half}, tint);
        }
    }
    for (const PortalRecord& p : stamp.portals) {
        const ImVec2 a = map.TileMin(column + p.tileX, row + p.tileY);
        draw->AddRect(a, {a.x + map.tile, a.y + map.tile}, IM_COL32(220, 80, 255, 200), 0, 0, 2);
    }
    const ImVec2 a = map.TileMin(column, row);
    const ImVec2 b = map.TileMin(column + stamp.width, row + stamp.height);
    draw->AddRect(a, b, kSelectionColour, 0, 0, 2);
    RectLabel(draw, a, Size(stamp.width, stamp.height));
}

void DrawSelection(const EditApp& app, ImDrawList* draw, const MapGeometry& map) {
    const SelectState& s = app.select_;
    if (!s.active) return;
    // The document doesn't change until the button is released, so the old place is only darkened
    // here and the lifted copy is drawn over the map at the current offset.
    if (s.drag == SelectState::Drag::Moving) {
        // The place it leaves, and its content where it would land.
        draw->AddRectFilled(map.TileMin(s.c0, s.r0), map.TileMin(s.c1 + 1, s.r1 + 1),
                            kLiftedColour);
        DrawStamp(app, draw, map, s.lifted, s.c0 + s.moveColumns, s.r0 + s.moveRows);
        return;
    }
    // TileMin gives a tile's top-left corner, so the far edge of the last selected tile is the
    // corner of the tile after it.
    const ImVec2 a = map.TileMin(s.c0, s.r0), b = map.TileMin(s.c1 + 1, s.r1 + 1);
    draw->AddRectFilled(a, b, kSelectionFill);
    draw->AddRect(a, b, kSelectionColour, 0, 0, 2);
    RectLabel(draw, a, Size(Width(s), Height(s)));
}

// The selection is the rectangle between the drag's first tile and (column, row).
void Mark(SelectState& s, int32_t column, int32_t row) {
    // Sorting against the anchor lets the drag run in any direction: an anchor at column 7 and the
    // mouse at 4 give c0 = 4 and c1 = 7. The anchor itself stays put, so the mouse can cross back
    // over it.
    s.c0 = std::min(s.anchorColumn, column);
    s.c1 = std::max(s.anchorColumn, column);
    s.r0 = std::min(s.anchorRow, row);
    s.r1 = std::max(s.anchorRow, row);
}

// A move keeps the whole selection on the map.
void Carry(SelectState& s, int32_t column, int32_t row) {
    // With columns 2 to 4 selected and pressed at 3, the mouse at column 0 asks for -3 but gets
    // -2, which puts the left edge at 0. The clamp needs its lower bound no greater than its upper
    // one, which holds while the selection lies on the map.
    s.moveColumns = std::clamp(column - s.anchorColumn, -s.c0, kMapSize - 1 - s.c1);
    s.moveRows = std::clamp(row - s.anchorRow, -s.r0, kMapSize - 1 - s.r1);
}

// A press inside the selection lifts a copy of it and starts a move; a press elsewhere, or one
// where CopyStamp returns false, starts a new rectangle at that tile.
void BeginDrag(EditApp& app, int32_t column, int32_t row) {
    SelectState& s = app.select_;
    app.dragging_ = true;
    s.anchorColumn = column;
    s.anchorRow = row;
    std::string error;
    if (Holds(s, column, row) &&
        CopyStamp(app.edit_.doc(), s.c0, s.r0, s.c1, s.r1, s.lifted, error)) {
        s.drag = SelectState::Drag::Moving;
        // The offset of the previous move is still stored, and would show the lifted tiles in the
        // wrong place until the mouse is next followed.
        s.moveColumns = s.moveRows = 0;
        return;
    }
    s.drag = SelectState::Drag::Marking;
    s.active = true;
    // Anchor and mouse are the same tile here, so a click without a drag selects one tile.
    Mark(s, column, row);
}

void EndMove(EditApp& app) {
    SelectState& s = app.select_;
    // A click inside the selection without moving it ends here, and so leaves no undo step.
    if (s.moveColumns == 0 && s.moveRows == 0) return;
    std::string error;
    app.edit_.Apply("move selection", [&](LevelDocument& d) {
        return MoveRegion(d, s.c0, s.r0, s.c1, s.r1, s.moveColumns, s.moveRows, error);
    });
    // Failure is read from the error text that MoveRegion fills in through the captured reference.
    // The corners are still the old ones at this point, so after a refusal the selection stays
    // where it was.
    if (!error.empty()) {
        app.SetStatus("Cannot move the selection: " + error);
        return;
    }
    // The selection follows its content, so the next press inside it can carry the same tiles
    // further.
    s.c0 += s.moveColumns;
    s.c1 += s.moveColumns;
    s.r0 += s.moveRows;
    s.r1 += s.moveRows;
    app.SetStatus("Moved " + Size(Width(s), Height(s)) + " by (" + std::to_string(s.moveColumns) +
                  ", " + std::to_string(s.moveRows) + ")");
}

// What a paste left out at the map's edges, for the status line.
std::string ClippedText(const PasteResult& r) {
    if (r.clippedTiles == 0 && r.clippedSprites == 0 && r.clippedPortals == 0) return "";
    std::string text = "; outside the map and left out: " + Plural(r.clippedTiles, "tile");
    if (r.clippedSprites > 0) text += ", " + Plural(r.clippedSprites, "sprite");
    if (r.clippedPortals > 0) text += ", " + Plural(r.clippedPortals, "portal");
    return text;
}

// The floating stamp put down with its corner on (column, row); the part on the map
// becomes the selection. With Shift it goes on floating for another place.
void PlaceStamp(EditApp& app, int32_t column, int32_t row) {
    SelectState& s = app.select_;
    PasteResult result;
    std::string error;
    app.edit_.Apply("paste", [&](LevelDocument& d) {
        return PasteStamp(d, s.stamp, column, row, result, error);
    });
    if (!error.empty()) {
        app.SetStatus("Cannot paste: " + error);
        return;
    }
    s.active = true;
    // Cuts the stamp's rectangle to the map. A stamp 5 wide at column kMapSize - 2 ends at
    // kMapSize - 1, so two columns are selected. SelectToolMap passes only a tile on the map, so
    // at least one tile remains.
    s.c0 = std::max(column, 0);
    s.r0 = std::max(row, 0);
    s.c1 = std::min(column + s.stamp.width, kMapSize) - 1;
    s.r1 = std::min(row + s.stamp.height, kMapSize) - 1;
    // Once the stamp stops floating, presses start drags again, and since the pasted part is now
    // the selection, a press inside it moves it.
    s.floating = ImGui::GetIO().KeyShift;
    app.SetStatus("Pasted " + Size(s.stamp.width, s.stamp.height) + " at (" +
                  std::to_string(column) + ", " + std::to_string(row) + ")" + ClippedText(result));
}

std::string Contents(const Stamp& stamp) {
    return Size(stamp.width, stamp.height) + " tiles, " + Plural(stamp.sprites.size(), "sprite") +
           " and " + Plural(stamp.portals.size(), "portal");
}

// The clipboard's rows on the system clipboard; a refusal is said in the status.
std::string ToSystemClipboard(const std::string& text) {
    // SDL returns 0 on success. Either text starts with "; " because callers append it to a status
    // line. A refusal leaves the editor's own clipboard as it was.
    if (SDL_SetClipboardText(text.c_str()) == 0) return "; the rows are on the system clipboard";
    return std::string("; the system clipboard refused the rows: ") + SDL_GetError();
}

void CopySelection(EditApp& app, bool cut) {
    SelectState& s = app.select_;
    // The Ctrl shortcuts get here under any tool, and a rectangle can still be active while
    // another tool is in use, so both are checked.
    if (app.tool_ != Tool::Select || !s.active) {
        app.SetStatus("Nothing is selected: drag a rectangle with the select tool (S) first");
        return;
    }
    Stamp stamp;
    std::string error;
    // A cut changes the level and goes through Apply; a copy only reads the document and makes no
    // undo step.
    if (cut) {
        app.edit_.Apply("cut", [&](LevelDocument& d) {
            return CutStamp(d, s.c0, s.r0, s.c1, s.r1, stamp, error);
        });
    } else {
        CopyStamp(app.edit_.doc(), s.c0, s.r0, s.c1, s.r1, stamp, error);
    }
    if (!error.empty()) {
        app.SetStatus(std::string(cut ? "Cannot cut: " : "Cannot copy: ") + error);
        return;
    }
    // Described before the stamp is moved into the clipboard, after which its contents can't be
    // relied on.
    const std::string what = Contents(stamp);
    const std::string& text = KeepStamp(s.clipboard, std::move(stamp));
    app.SetStatus((cut ? "Cut " : "Copied ") + what + ToSystemClipboard(text));
}

std::string SystemClipboardText() {
    std::string text;
    if (!SDL_HasClipboardText()) return text;
    // The text belongs to SDL and has to be released with SDL_free, so it is copied into the
    // string first.
    if (char* t = SDL_GetClipboardText(); t != nullptr) {
        text = t;
        SDL_free(t);
    }
    return text;
}

// Works from any tool and switches to the select tool. It only makes the stamp float; the level
// changes when a click reaches PlaceStamp.
void Paste(EditApp& app) {
    SelectState& s = app.select_;
    Stamp stamp;
    PasteSource source = PasteSource::Editor;
    std::string error;
    // Reads into a local stamp, so a failed paste leaves a stamp that is already floating
    // untouched.
    if (!StampToPaste(s.clipboard, SystemClipboardText(), stamp, source, error)) {
        app.SetStatus("Cannot paste: " + error);
        return;
    }
    // SelectToolMap returns before its release handling while a stamp floats, so a drag left on
    // would stay pending. The shared flag is cleared only when the drag is this tool's own.
    if (s.drag != SelectState::Drag::None) app.dragging_ = false;
    s.drag = SelectState::Drag::None;
    s.stamp = std::move(stamp);
    s.floating = true;
    app.tool_ = Tool::Select;
    app.SetStatus("Pasting " +
                  (source == PasteSource::Text ? Size(s.stamp.width, s.stamp.height) +
                                                     " tiles of map rows from the clipboard"
                                               : Contents(s.stamp)) +
                  ": click places it (Shift+click: and keeps it), X/Y flip, R turns, Escape "
                  "cancels");
}

// X, Y and R: the floating stamp, or else the clipboard (whose rows the system clipboard
// then holds).
void Transform(EditApp& app, SDL_Scancode key) {
    SelectState& s = app.select_;
    // A reference, so the result below is written back to whichever stamp was chosen. Turning
    // swaps the sides: 3 x 2 becomes 2 x 3.
    Stamp& target = s.floating ? s.stamp : s.clipboard.stamp;
    if (target.Empty()) {
        app.SetStatus("Nothing to flip or turn: copy a region (Ctrl+C) or paste one first");
        return;
    }
    const char* what = key == SDL_SCANCODE_X   ? "Flipped left to right"
                       : key == SDL_SCANCODE_Y ? "Flipped top to bottom"
                                               : "Turned a quarter clockwise";
    target = key == SDL_SCANCODE_X   ? FlipStampX(target)
             : key == SDL_SCANCODE_Y ? FlipStampY(target)
                                     : RotateStampClockwise(target);
    std::string status = std::string(what) + (s.floating ? ": the stamp" : ": the clipboard");
    // The rows are made again from the turned stamp so that they match it. A floating stamp is a
    // separate copy, so turning it leaves the clipboard, and later pastes from it, as they were.
    if (!s.floating) {
        status += ToSystemClipboard(KeepStamp(s.clipboard, s.clipboard.stamp));
    }
    app.SetStatus(status);
}

void EmptySelection(EditApp& app) {
    SelectState& s = app.select_;
    // Counted beforehand, because the status gets the numbers removed from the difference after
    // Apply.
    const size_t sprites = app.edit_.doc().sprites.size();
    const size_t portals = app.edit_.doc().portals.size();
    std::string error;
    app.edit_.Apply("delete selection", [&](LevelDocument& d) {
        return ClearRegion(d, s.c0, s.r0, s.c1, s.r1, error);
    });
    if (!error.empty()) {
        app.SetStatus("Cannot empty the selection: " + error);
        return;
    }
    app.SetStatus("Emptied " + Size(Width(s), Height(s)) + " tiles; removed " +
                  Plural(sprites - app.edit_.doc().sprites.size(), "sprite") + " and " +
                  Plural(portals - app.edit_.doc().portals.size(), "portal"));
}

// Escape drops one thing at a time: the floating stamp, a move under way, the selection
// (the last also lets the map's own Escape run).
bool Escape(EditApp& app) {
    SelectState& s = app.select_;
    if (s.floating) {
        s.floating = false;
        app.SetStatus("Paste cancelled");
        return true;
    }
    // Dropping the drag is enough to cancel: the level is only changed by EndMove on release. With
    // dragging_ cleared, the button still being held does nothing until the next press.
    if (s.drag == SelectState::Drag::Moving) {
        s.drag = SelectState::Drag::None;
        app.dragging_ = false;
        app.SetStatus("Move cancelled");
        return true;
    }
    s.active = false;
    return false;
}

} // namespace

// Handles press, hold and release in that order and draws last, so the picture shows the state
// after this call's input. A floating stamp comes before all dragging.
void SelectToolMap(EditApp& app, ImDrawList* draw, const MapGeometry& map, int32_t column,
                   int32_t row, bool pressed) {
    SelectState& s = app.select_;
    // The marked rectangle stays active under other tools and is there again when this one
    // returns.
    if (app.tool_ != Tool::Select) {
        // Another tool took over: what floated or was being dragged is dropped.
        s.floating = false;
        s.drag = SelectState::Drag::None;
        return;
    }
    const bool onMap = InsideMap(column, row);
    // A drag that leaves the map goes on along its edge: column -3 counts as 0. A press uses the
    // unclamped tile and must be on the map.
    const int32_t clampedColumn = std::clamp(column, 0, kMapSize - 1);
    const int32_t clampedRow = std::clamp(row, 0, kMapSize - 1);
    if (s.floating) {
        if (s.active) DrawSelection(app, draw, map);
        // Uses the unclamped tile, so the stamp can hang over the edge and show its red part.
        if (app.mapHovered_) DrawStamp(app, draw, map, s.stamp, column, row);
        if (pressed && onMap) PlaceStamp(app, column, row);
        return;
    }
    const bool down = ImGui::IsMouseDown(ImGuiMouseButton_Left);
    if (pressed && onMap) {
        BeginDrag(app, column, row);
    } else if (app.dragging_ && down) {
        if (s.drag == SelectState::Drag::Marking) Mark(s, clampedColumn, clampedRow);
        if (s.drag == SelectState::Drag::Moving) Carry(s, clampedColumn, clampedRow);
    }
    // Not an else branch: a press whose button is already up again in the same call must end here
    // too. EndMove runs before the drag is reset, and the reset comes before drawing, so the moved
    // selection is drawn as a plain rectangle.
    if (app.dragging_ && !down) {
        app.dragging_ = false;
        if (s.drag == SelectState::Drag::Moving) EndMove(app);
        s.drag = SelectState::Drag::None;
    }
    DrawSelection(app, draw, map);
}

// Returns true when the key was used here. Ctrl is handled before the tool check so that copy and
// paste answer under any tool, and so that Ctrl+X cuts where X alone flips.
bool SelectToolKey(EditApp& app, SDL_Scancode key, bool ctrl) {
    if (ctrl) {
        if (key == SDL_SCANCODE_C || key == SDL_SCANCODE_X)
            CopySelection(app, key == SDL_SCANCODE_X);
        if (key == SDL_SCANCODE_V) Paste(app);
        // True even when the copy or paste was refused; the status line has already given the
        // reason.
        return key == SDL_SCANCODE_C || key == SDL_SCANCODE_X || key == SDL_SCANCODE_V;
    }
    if (app.tool_ != Tool::Select) return false;
    switch (key) {
    case SDL_SCANCODE_ESCAPE: return Escape(app);
    case SDL_SCANCODE_X:
    case SDL_SCANCODE_Y:
    case SDL_SCANCODE_R: Transform(app, key); return true;
    case SDL_SCANCODE_DELETE:
        if (!app.select_.active) return false; // the selected record, as with other tools
        EmptySelection(app);
        return true;
    default: return false;
    }
}

void DrawSelectToolOptions(const EditApp& app) {
    const SelectState& s = app.select_;
    if (s.active) {
        ImGui::Text("%d x %d at (%d, %d)", Width(s), Height(s), s.c0, s.r0);
    } else {
        ImGui::TextDisabled("Drag a rectangle on the map");
    }
    // Short lines: the tools column is narrow.
    ImGui::TextDisabled("Ctrl+C/X/V copy, cut, paste\nX/Y flip, R turn, Del empties");
}
