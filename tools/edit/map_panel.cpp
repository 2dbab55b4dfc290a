// SPDX-License-Identifier: MIT
// The map: the 32x32 tiles with their pictures, grid, sprites, portals, the start pose
// and the 3D camera's view cone; zoom with the wheel, pan with the right or middle
// button, and the tools on the left button.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "edit_app.h"
#include "model/sprite_tool.h"
#include "model/stamp.h"
#include "world/scene_script.h"

namespace {

// Draws the level's tile map in one panel and turns the mouse over it into edits. DrawMap paints
// from back to front, tiles first and the camera's cone late, then lays an invisible button over
// the canvas and reads the mouse from it. The mouse position becomes world units and a tile, and
// the tool in hand decides which call on edit_ follows. A drag lives across frames in dragging_
// and the drag members: a press sets them, later frames continue from them, and the release clears
// dragging_. Tools that change the level during a drag open a gesture at the press and must end it
// at the release.
constexpr float kZoomMin = 0.5f, kZoomMax = 6.0f;
constexpr float kOneScale = 65536.0f; // Fixed16 1.0
// A sprite of scale 1.0 is drawn this share of a tile wide.
constexpr float kSpriteTileShare = 0.8f;
constexpr float kConeTiles = 4.0f;
const ImU32 kGridColour = IM_COL32(255, 255, 255, 40);
const ImU32 kEmptyColour = IM_COL32(20, 20, 24, 255);
const ImU32 kSelectColour = IM_COL32(255, 220, 0, 255);
const ImU32 kStartColour = IM_COL32(60, 230, 90, 255);
const ImU32 kCameraColour = IM_COL32(255, 170, 40, 255);
// Also fills tiles whose code is above kMaxTileCode.
const ImU32 kProblemColour = IM_COL32(255, 60, 60, 255);

ImVec2 Add(ImVec2 a, ImVec2 b) {
    return {a.x + b.x, a.y + b.y};
}

// Unit vector for an angle of 512 steps a turn. The mask wraps values outside the turn, so callers
// may add or subtract freely: -64 becomes 448. The screen's y grows downwards, so 128 points down.
ImVec2 Direction(int32_t angle) {
    const float a = static_cast<float>(angle & 511) * kRadiansPerAngleUnit;
    return {std::cos(a), std::sin(a)};
}

// The reverse of Direction. atan2 gives half a turn either way, about -256 to 256, and the mask
// folds the negative half up: straight up is -128 and becomes 384. A zero vector gives 0, so
// callers first check that the mouse is far enough away.
int32_t AngleTowards(float dx, float dy) {
    const float a = std::atan2(dy, dx) / kRadiansPerAngleUnit;
    return static_cast<int32_t>(std::lround(a)) & 511;
}

} // namespace

// A picture of the atlas over the rectangle a-b.
void EditApp::Cell(ImDrawList* draw, int32_t cell, ImVec2 a, ImVec2 b, ImU32 colour) const {
    const AtlasCell c = AtlasCellOf(cell);
    // The colour multiplies the picture, which is how DrawMap gets plain tiles out of the
    // kAtlasWhite cell and a faint door out of the closed one.
    draw->AddImage(pictures_.atlas, a, b, c.uv0, c.uv1, colour);
}

namespace {

// Text in a framed box with its top-left corner near `corner`, kept inside the window.
void HoverLabel(ImVec2 corner, const char* text) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 size = ImGui::CalcTextSize(text);
    const ImVec2 pad = style.WindowPadding;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImVec2 a = {corner.x + 4, corner.y + 4};
    // The min comes first and the max last, so a label wider than the display keeps its left edge
    // visible. With a display of 800, text of 200 and padding of 8, the left edge stops at 584.
    a.x = std::max(0.0f, std::min(a.x, display.x - size.x - pad.x * 2));
    a.y = std::max(0.0f, std::min(a.y, display.y - size.y - pad.y * 2));
    const ImVec2 b = {a.x + size.x + pad.x * 2, a.y + size.y + pad.y * 2};
    // The foreground list lies above the windows and is not bound by the map's clip rectangle, so
    // the label may reach past the panel.
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    draw->AddRectFilled(a, b, ImGui::GetColorU32(ImGuiCol_PopupBg), style.PopupRounding);
    draw->AddRect(a, b, ImGui::GetColorU32(ImGuiCol_Border), style.PopupRounding);
    draw->AddText(Add(a, pad), ImGui::GetColorU32(ImGuiCol_Text), text);
}

} // namespace

// The level is drawn before the mouse is handled, so an edit made below appears on the map in the
// next frame.
void EditApp::DrawMap() {
    if (!BeginPanel("Map", layout_.map)) {
        ImGui::End();
        return;
    }
    const LevelDocument& d = edit_.doc();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const ImVec2 canvas = ImGui::GetCursorScreenPos();
    // Whole pixels for a tile at zoom 1, with the whole map in view: 700 by 660 pixels over 32
    // tiles gives 20.
    const float fit = std::floor(std::min(avail.x, avail.y) / kMapSize);
    CentreWorldArrival(avail, fit);
    // The lower limit keeps the tile size above zero even in a tiny panel, where fit can be zero
    // or less; the mouse conversion below divides by it.
    const float tile = std::max(4.0f, fit * zoom_);
    const ImVec2 origin = {canvas.x + panX_, canvas.y + panY_};
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // A zoomed or panned map reaches past the canvas. This clip holds for everything drawn into
    // this list, the tools' previews included, until PopClipRect at the end.
    draw->PushClipRect(canvas, Add(canvas, avail), true);

    // Top-left corner of a tile. It checks no range, and the grid relies on that: kMapSize as an
    // index gives the map's far edge.
    auto tileMin = [&](int32_t c, int32_t r) {
        return ImVec2(origin.x + static_cast<float>(c) * tile,
                      origin.y + static_cast<float>(r) * tile);
    };
    auto worldToScreen = [&](float x, float y) {
        return ImVec2(origin.x + x * tile / kTileUnits, origin.y + y * tile / kTileUnits);
    };

    for (int32_t r = 0; r < kMapSize; ++r) {
        for (int32_t c = 0; c < kMapSize; ++c) {
            // The special codes are tested before the general range, which would otherwise draw
            // them as ordinary pictures.
            const uint8_t code = d.tiles[TileIndex(c, r)];
            const ImVec2 a = tileMin(c, r), b = {a.x + tile, a.y + tile};
            if (code == TileEmpty) {
                Cell(draw, kAtlasWhite, a, b, kEmptyColour);
            } else if (code == TilePortal) {
                Cell(draw, kAtlasPortal, a, b);
            } else if (code == TileDoorOpen) {
                Cell(draw, kAtlasWhite, a, b, kEmptyColour);
                // The closed door's picture at 90 of 255 opacity over the empty colour, so an open
                // door still shows where it is.
                Cell(draw, TileDoorClosed, a, b, IM_COL32(255, 255, 255, 90));
            } else if (code <= kMaxTileCode) {
                Cell(draw, code, a, b);
            } else {
                Cell(draw, kAtlasWhite, a, b, kProblemColour);
            }
        }
    }
    if (showGrid_) {
        // One line more than there are tiles, to close the right and bottom edges.
        for (int32_t i = 0; i <= kMapSize; ++i) {
            draw->AddLine(tileMin(i, 0), tileMin(i, kMapSize), kGridColour);
            draw->AddLine(tileMin(0, i), tileMin(kMapSize, i), kGridColour);
        }
    }
    // Portals: their number and destination.
    for (size_t p = 0; p < d.portals.size(); ++p) {
        const PortalRecord& portal = d.portals[p];
        const ImVec2 a = tileMin(portal.tileX, portal.tileY);
        char label[48];
        std::snprintf(label, sizeof label, "P%zu", p);
        draw->AddRect(a, {a.x + tile, a.y + tile}, IM_COL32(220, 80, 255, 255), 0, 0, 2);
        draw->AddText(Add(a, {2, 1}), IM_COL32_WHITE, label);
        // Below 28 pixels a tile has too little room for the name as well as the number.
        if (tile >= 28) {
            // The precision stops the read after 31 characters even if no zero ends the name, and
            // the result fits the label.
            std::snprintf(label, sizeof label, "%.31s", portal.destName);
            draw->AddText(nullptr, 0, Add(a, {2, tile - 15}), IM_COL32(255, 230, 120, 255), label,
                          nullptr, tile * 3);
        }
        if (selection_ == EditTarget{EditTarget::Portal, static_cast<int32_t>(p)}) {
            draw->AddRect(a, {a.x + tile, a.y + tile}, kSelectColour, 0, 0, 3);
        }
    }
    // Sprites as their pictures.
    for (size_t s = 0; s < d.sprites.size(); ++s) {
        // A copy, because version 1 positions are converted for drawing only. They carry 16
        // fraction bits, so 6553600 is shown at 100 while the document keeps its value.
        SpriteRecord sp = d.sprites[s];
        if (d.version == 1) {
            sp.x >>= 16;
            sp.y >>= 16;
        }
        // A stored scale of 0 counts as 1.0.
        const float scale = (sp.scale == 0 ? kOneScale : static_cast<float>(sp.scale)) / kOneScale;
        // A tile of 20 pixels and scale 1.0 give a half width of 8. The minimum of 3 keeps very
        // small sprites visible.
        const float half = std::max(3.0f, tile * kSpriteTileShare * scale / 2);
        const ImVec2 centre = worldToScreen(static_cast<float>(sp.x), static_cast<float>(sp.y));
        const ImVec2 a = {centre.x - half, centre.y - half}, b = {centre.x + half, centre.y + half};
        // A texture number above 15 has no sprite cell, so such a sprite shows only its frame.
        if (sp.texture < 16) Cell(draw, kAtlasSprites + static_cast<int32_t>(sp.texture), a, b);
        const bool selected = selection_ == EditTarget{EditTarget::Sprite, static_cast<int32_t>(s)};
        draw->AddRect(a, b, selected ? kSelectColour : IM_COL32(120, 200, 255, 160), 0, 0,
                      selected ? 3.0f : 1.0f);
    }
    // Problems on tiles.
    for (const LevelProblem& p : problems_) {
        if (p.target.kind == EditTarget::Tile && p.target.index >= 0 &&
            p.target.index < kTileCount) {
            // The tile index counts along the rows: 70 is column 6, row 2.
            const ImVec2 a = tileMin(p.target.index % kMapSize, p.target.index / kMapSize);
            // Errors are red; other problems share the selection's yellow, but with a line of 2
            // pixels instead of 3.
            draw->AddRect(a, {a.x + tile, a.y + tile}, p.error ? kProblemColour : kSelectColour, 0,
                          0, 2);
        }
    }
    if (selection_.kind == EditTarget::Tile && selection_.index >= 0) {
        const ImVec2 a = tileMin(selection_.index % kMapSize, selection_.index / kMapSize);
        draw->AddRect(a, {a.x + tile, a.y + tile}, kSelectColour, 0, 0, 3);
    }
    DrawWorldArrival(draw, origin, tile);
    // A selected camera move shows where it goes.
    if (selection_.kind == EditTarget::Event && selection_.index >= 0 &&
        selection_.index < static_cast<int32_t>(d.events.size()) &&
        d.events[selection_.index].opcode == OpMove) {
        // The condition checks the index against the list before reading the opcode, so a
        // selection that no longer fits the events draws nothing.
        const SceneEvent& e = d.events[selection_.index];
        const ImVec2 c = worldToScreen(static_cast<float>(e.p1), static_cast<float>(e.p2));
        draw->AddCircle(c, std::max(5.0f, tile * 0.3f), kSelectColour, 0, 2);
        draw->AddLine({c.x - tile * 0.4f, c.y}, {c.x + tile * 0.4f, c.y}, kSelectColour);
        draw->AddLine({c.x, c.y - tile * 0.4f}, {c.x, c.y + tile * 0.4f}, kSelectColour);
    }
    // The start pose as an arrow.
    {
        const ImVec2 c = Add(tileMin(d.startX, d.startY), {tile / 2, tile / 2});
        const ImVec2 dir = Direction(d.startAngle);
        const float len = tile * 0.42f;
        const ImVec2 tip = {c.x + dir.x * len, c.y + dir.y * len};
        const ImVec2 back = {c.x - dir.x * len * 0.6f, c.y - dir.y * len * 0.6f};
        // The direction turned a quarter and shortened, giving half the arrow's width. For a tile
        // of 20 the tip is 8.4 pixels ahead of the centre, the back about 5 behind and each corner
        // 4.2 to the side.
        const ImVec2 side = {-dir.y * len * 0.5f, dir.x * len * 0.5f};
        draw->AddTriangleFilled(tip, Add(back, side), {back.x - side.x, back.y - side.y},
                                kStartColour);
        if (selection_.kind == EditTarget::Start) {
            draw->AddCircle(c, tile * 0.5f, kSelectColour, 0, 2);
        }
    }
    DrawScenePath(draw, origin, tile);
    // The 3D camera and its view cone (or the scene's camera while it plays or the
    // timeline's cursor is in the 3D view).
    {
        const EditCamera cone = ConePose();
        const int32_t cx = cone.x, cy = cone.y, ca = cone.angle;
        const ImVec2 c = worldToScreen(static_cast<float>(cx), static_cast<float>(cy));
        // The left edge's angle can be negative and the right one's can pass 511; Direction wraps
        // both.
        const ImVec2 l = Direction(ca - kHalfFieldOfView), r = Direction(ca + kHalfFieldOfView);
        const float len = tile * kConeTiles;
        draw->AddTriangleFilled(c, {c.x + l.x * len, c.y + l.y * len},
                                {c.x + r.x * len, c.y + r.y * len}, IM_COL32(255, 170, 40, 50));
        draw->AddLine(c, {c.x + l.x * len, c.y + l.y * len}, kCameraColour, 1.5f);
        draw->AddLine(c, {c.x + r.x * len, c.y + r.y * len}, kCameraColour, 1.5f);
        draw->AddCircleFilled(c, std::max(3.0f, tile * 0.15f), kCameraColour);
    }

    // Input.
    ImGui::InvisibleButton("map-canvas", avail,
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                               ImGuiButtonFlags_MouseButtonMiddle);
    // The tooltip below becomes the last item, so the canvas's state is taken now.
    mapHovered_ = ImGui::IsItemHovered();
    // Active lasts while the mouse button stays down, even outside the canvas, so a drag goes on
    // past the panel's edge; hovered would drop it there.
    const bool canvasActive = ImGui::IsItemActive();
    // True only in the frame of the click, so the tools start once for each press.
    const bool pressed = ImGui::IsItemClicked(ImGuiMouseButton_Left);
    ImGuiIO& io = ImGui::GetIO();
    const ImVec2 mouse = io.MousePos;
    // The inverse of worldToScreen, in fractions of a unit and not limited to the map.
    const float wx = (mouse.x - origin.x) * kTileUnits / tile;
    const float wy = (mouse.y - origin.y) * kTileUnits / tile;
    // Rounded down, not towards zero: 5 pixels left of the map with a tile of 20 is -0.25, which
    // must become column -1. A plain cast would make it 0 and count as inside.
    const int32_t column = static_cast<int32_t>(std::floor((mouse.x - origin.x) / tile));
    const int32_t row = static_cast<int32_t>(std::floor((mouse.y - origin.y) / tile));
    const bool onMap = InsideMap(column, row);

    if (mapHovered_ && io.MouseWheel != 0) {
        // The tile size and origin keep the old zoom for the rest of this frame, so the input
        // below matches what was drawn.
        const float before = tile;
        // The two factors undo each other, so a notch in and a notch out return to the same zoom
        // unless a limit was reached.
        zoom_ = std::clamp(zoom_ * (io.MouseWheel > 0 ? 1.2f : 1 / 1.2f), kZoomMin, kZoomMax);
        const float after = std::max(4.0f, fit * zoom_);
        // Keep the point under the mouse where it is.
        panX_ = mouse.x - canvas.x - (mouse.x - origin.x) * after / before;
        // The distance from the map's corner to the mouse grows with the tile. At 100 pixels and a
        // tile going from 20 to 24 it becomes 120, so the pan drops by 20. At a zoom limit nothing
        // shifts.
        panY_ = mouse.y - canvas.y - (mouse.y - origin.y) * after / before;
    }
    if (canvasActive && (ImGui::IsMouseDragging(ImGuiMouseButton_Right) ||
                         ImGui::IsMouseDragging(ImGuiMouseButton_Middle))) {
        panX_ += io.MouseDelta.x;
        panY_ += io.MouseDelta.y;
    }
    if (mapHovered_ && onMap) {
        // A label pinned to the tile and sized in the same frame (a tooltip window follows
        // the mouse and fits its text a frame late), so that moving within a tile changes
        // nothing on the screen and draws nothing. World positions matter to the tools
        // that place things freely, and only they show them.
        const uint8_t code = d.tiles[TileIndex(column, row)];
        const bool freePlacing = tool_ == Tool::Records || tool_ == Tool::Sprite ||
                                 tool_ == Tool::Camera || tool_ == Tool::Start;
        char text[160];
        int n = freePlacing
                    ? std::snprintf(text, sizeof text, "tile (%d, %d): code %u   world (%d, %d)",
                                    column, row, code, static_cast<int>(wx), static_cast<int>(wy))
                    : std::snprintf(text, sizeof text, "tile (%d, %d): code %u", column, row, code);
        const int32_t portal = edit_.PortalOnTile(column, row);
        // snprintf returns the length it wanted, which is negative on failure and can exceed the
        // buffer. Only a length inside it leaves a valid place and size for the second line.
        if (portal >= 0 && n > 0 && n < static_cast<int>(sizeof text)) {
            const PortalRecord& p = d.portals[portal];
            std::snprintf(text + n, sizeof text - static_cast<size_t>(n),
                          "\nportal %d -> %.31s (%u, %u) angle %u%s", portal, p.destName, p.destX,
                          p.destY, p.destAngle, p.fade ? ", faded" : "");
        }
        // Pinned to the tile's lower right corner, which leaves the tile itself uncovered unless
        // the display's edge pushes the label back.
        HoverLabel(tileMin(column + 1, row + 1), text);
    }

    const bool held = canvasActive && ImGui::IsMouseDown(ImGuiMouseButton_Left);
    // Taken from dragging_ and the mouse button, not from the canvas, so a drag also ends when the
    // canvas is no longer active. It is read before the tools run, so a press is never released in
    // its own frame.
    const bool released = dragging_ && !ImGui::IsMouseDown(ImGuiMouseButton_Left);
    // Drags use the clamped tile and follow the map's edge when the mouse leaves it: column 35
    // becomes 31. Presses use the unclamped one with onMap.
    const int32_t cColumn = std::clamp(column, 0, kMapSize - 1);
    const int32_t cRow = std::clamp(row, 0, kMapSize - 1);

    // Called whatever the tool is, and before the switch, whose Select case is therefore empty.
    SelectToolMap(*this, draw, {origin, tile}, column, row, pressed);
    // The eraser is the pencil with code 0 and shares its case.
    const uint8_t paint = tool_ == Tool::Erase ? 0 : paletteCode_;
    switch (tool_) {
    case Tool::Pencil:
    case Tool::Erase:
        if (pressed && onMap) {
            // Opened before the first paint, so that the press and all strokes up to the release
            // form one undo step.
            edit_.BeginGesture();
            dragging_ = true;
            edit_.PaintTiles(BrushTiles(column, row, brush_), paint, "paint");
            dragColumn_ = column;
            dragRow_ = row;
        } else if (held && dragging_ && (cColumn != dragColumn_ || cRow != dragRow_)) {
            // Fill the gap a fast drag jumps over, with the brush at every tile of it.
            std::vector<int32_t> stroke;
            for (int32_t i : LineTiles(dragColumn_, dragRow_, cColumn, cRow)) {
                // Each tile of the line is turned back into column and row and widened to the
                // brush, so a wide brush leaves no gaps either.
                const std::vector<int32_t> square = BrushTiles(i % kMapSize, i / kMapSize, brush_);
                stroke.insert(stroke.end(), square.begin(), square.end());
            }
            edit_.PaintTiles(stroke, paint, "paint");
            // The next stroke starts where this one ended. The clamped tile is stored because the
            // test above compares with it; otherwise a mouse resting outside the map would paint
            // every frame.
            dragColumn_ = cColumn;
            dragRow_ = cRow;
        }
        if (released) {
            edit_.EndGesture();
            dragging_ = false;
        }
        break;
    case Tool::Rect:
    case Tool::Line:
        if (pressed && onMap) {
            // Rectangle and line leave the level alone until the release and then make one edit,
            // so they need no gesture.
            dragging_ = true;
            dragStartColumn_ = dragColumn_ = column;
            dragStartRow_ = dragRow_ = row;
        } else if (held && dragging_) {
            dragColumn_ = cColumn;
            dragRow_ = cRow;
        }
        if (dragging_) {
            // Worked out anew each frame from the two corners, the same ones the release passes
            // on, so the highlight matches the edit.
            const std::vector<int32_t> shape =
                tool_ == Tool::Rect
                    ? RectTiles(dragStartColumn_, dragStartRow_, dragColumn_, dragRow_, rectFilled_)
                    : LineTiles(dragStartColumn_, dragStartRow_, dragColumn_, dragRow_);
            for (int32_t i : shape) {
                const ImVec2 a = tileMin(i % kMapSize, i / kMapSize);
                draw->AddRectFilled(a, {a.x + tile, a.y + tile}, IM_COL32(255, 220, 0, 90));
            }
        }
        if (released) {
            dragging_ = false;
            if (tool_ == Tool::Rect) {
                edit_.FillRect(dragStartColumn_, dragStartRow_, dragColumn_, dragRow_, paletteCode_,
                               rectFilled_);
            } else {
                edit_.DrawLine(dragStartColumn_, dragStartRow_, dragColumn_, dragRow_,
                               paletteCode_);
            }
        }
        break;
    case Tool::Fill:
        if (pressed && onMap) edit_.FloodFill(column, row, paletteCode_);
        break;
    case Tool::Pick:
        if (pressed && onMap) {
            paletteCode_ = d.tiles[TileIndex(column, row)];
            // The pencil does not paint with the press that picked: dragging_ is not set, so
            // holding the button does nothing and painting waits for the next press.
            tool_ = Tool::Pencil;
        }
        break;
    case Tool::Records:
        if (PortalDragInput({pressed && onMap, held, released, column, row, wx, wy}, draw, origin,
                            tile))
            break;
        if (pressed && onMap) {
            // The sprite under the mouse first, then a portal, the start, the tile.
            dragSprite_ = -1;
            // From the last sprite to the first, because later ones are drawn on top and the
            // uppermost should be taken.
            for (int32_t s = static_cast<int32_t>(d.sprites.size()) - 1; s >= 0; --s) {
                const float dx = std::fabs(static_cast<float>(d.sprites[s].x) - wx);
                const float dy = std::fabs(static_cast<float>(d.sprites[s].y) - wy);
                // A fixed box of 0.4 tiles each way, whatever the sprite's scale. Version 1
                // positions are unconverted here and cannot be compared with the mouse, so those
                // sprites are not picked.
                if (d.version != 1 && dx < kTileUnits * 0.4f && dy < kTileUnits * 0.4f) {
                    dragSprite_ = s;
                    break;
                }
            }
            if (dragSprite_ < 0 && io.KeyCtrl) {
                // Reached only when no sprite lies under the mouse. If the result is negative, the
                // press goes on to select what is there.
                dragSprite_ =
                    edit_.AddSprite(static_cast<int32_t>(wx), static_cast<int32_t>(wy), 10, 0);
            }
            if (dragSprite_ >= 0) {
                Select({EditTarget::Sprite, dragSprite_});
                // Of the targets chosen here only a sprite is dragged, so only this branch opens a
                // gesture.
                edit_.BeginGesture();
                dragging_ = true;
            } else if (edit_.PortalOnTile(column, row) >= 0) {
                Select({EditTarget::Portal, edit_.PortalOnTile(column, row)});
            } else if (column == d.startX && row == d.startY) {
                Select({EditTarget::Start, -1});
            } else {
                Select({EditTarget::Tile, TileIndex(column, row)});
            }
        } else if (held && dragging_ && dragSprite_ >= 0) {
            // The sprite's position is set to the mouse itself; the offset within the sprite at
            // the press is not kept.
            edit_.MoveSprite(dragSprite_, static_cast<int32_t>(wx), static_cast<int32_t>(wy));
        }
        if (released) {
            edit_.EndGesture();
            dragging_ = false;
            dragSprite_ = -1;
        }
        break;
    case Tool::Sprite: SpriteToolInput(pressed && onMap, held, released, wx, wy); break;
    case Tool::Select: break; // SelectToolMap above
    case Tool::Camera:
    case Tool::Start:
        if (pressed && onMap) {
            dragging_ = true;
            if (tool_ == Tool::Camera) {
                // The camera is not part of the level, so it needs no gesture, only a new request
                // for the 3D view. The limits are those LiveView applies when it posts.
                camera_.x = std::clamp(static_cast<int32_t>(wx), 0, 2047);
                camera_.y = std::clamp(static_cast<int32_t>(wy), 0, 2047);
                requestDirty_ = true;
            } else {
                edit_.BeginGesture();
                // Placing keeps the angle; only the drag that follows changes it.
                edit_.SetStart(column, row, d.startAngle);
            }
        } else if (held && dragging_) {
            // Dragging away from the point turns it towards the mouse.
            if (tool_ == Tool::Camera) {
                const float dx = wx - static_cast<float>(camera_.x);
                const float dy = wy - static_cast<float>(camera_.y);
                // The mouse must be more than 8 units away (64 is 8 squared) before the camera
                // turns. A click with 5 units of jitter each way gives 50 and keeps the angle.
                if (dx * dx + dy * dy > 64) {
                    camera_.angle = AngleTowards(dx, dy);
                    requestDirty_ = true;
                }
            } else {
                // Measured from the centre of the start tile, since the start has no finer
                // position. The limit below is 16 units, 256 being its square.
                const float dx = wx - (static_cast<float>(d.startX * kTileUnits) + 32.0f);
                const float dy = wy - (static_cast<float>(d.startY * kTileUnits) + 32.0f);
                if (dx * dx + dy * dy > 256)
                    edit_.SetStart(d.startX, d.startY, AngleTowards(dx, dy));
            }
        }
        if (released) {
            // Only the start tool opened a gesture; the camera's drag has none to end.
            if (tool_ == Tool::Start) edit_.EndGesture();
            dragging_ = false;
        }
        break;
    }
    draw->PopClipRect();
    ImGui::End();
}

// The sprite tool: a press on a sprite takes it for a drag, elsewhere it places the chosen
// picture; the drag keeps to tile centres unless Alt is held.
void EditApp::SpriteToolInput(bool pressed, bool held, bool released, float wx, float wy) {
    // Read every frame, so Alt can be pressed or let go during a drag to switch between free
    // places and tile centres.
    const bool free = ImGui::GetIO().KeyAlt;
    if (pressed) {
        dragSprite_ = SpriteAt(edit_.doc(), wx, wy);
        // Opened before a sprite may be placed, so that placing it and dragging it on belong to
        // one gesture.
        edit_.BeginGesture();
        if (dragSprite_ < 0) {
            std::string refusal;
            // The scale goes over as a number with 16 fraction bits, so 1.5 becomes 98304. A
            // refusal leaves its reason in the string, which is shown in the status.
            dragSprite_ =
                PlaceSprite(edit_, SpriteToolPosition(wx, wy, free), spriteSlot_,
                            static_cast<int32_t>(std::lround(spriteScale_ * kOneScale)), refusal);
            if (!refusal.empty()) SetStatus(refusal);
        }
        if (dragSprite_ >= 0) {
            Select({EditTarget::Sprite, dragSprite_});
            dragging_ = true;
        } else {
            // Nothing was taken or placed, so dragging_ stays false and the release below would
            // not end the gesture; it is closed at once.
            edit_.EndGesture();
        }
    } else if (held && dragging_ && dragSprite_ >= 0) {
        const SpritePlace at = SpriteToolPosition(wx, wy, free);
        edit_.MoveSprite(dragSprite_, at.x, at.y);
    }
    // The dragging_ test keeps this from ending a gesture that the press has already closed.
    if (released && dragging_) {
        edit_.EndGesture();
        dragging_ = false;
        dragSprite_ = -1;
    }
}
