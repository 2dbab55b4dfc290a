// SPDX-License-Identifier: MIT
// The editing commands on a level document and their undo history. Each step keeps
// the whole document as it was before: a level is a few kilobytes, so snapshots are
// cheap, cannot drift from the edits they undo, and make the history unlimited.
#include "level_edit.h"

#include "portal_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "world/scene_script.h"

namespace {

constexpr uint32_t kStopSound = 0xFFFFFFFFu; // a sound event's p1 that stops the sound
constexpr int32_t kOneScale = 0x10000;       // 1.0 in Fixed16

// For these events p1 holds a message slot number. DeleteMessage asks here before it lowers p1, so
// that a stop value or another opcode's p1 is not taken for a slot.
bool UsesMessage(const SceneEvent& e) {
    return e.opcode == OpCaption || (e.opcode == OpSound && e.p1 != kStopSound);
}

// undoName and redoName return references, so the name they give for an empty history has to be an
// object that outlives the call.
const std::string kNoName;

// Portals need version 2 and a scene version 4. Version 1 stores sprite positions as
// Fixed16, so they become world units when the version is raised from it.
void RaiseVersion(LevelDocument& d, uint16_t version) {
    // A document is never lowered, so callers can ask for the version their record needs without
    // looking at the current one.
    if (d.version >= version) return;
    if (d.version == 1) {
        // Drops the 16 fraction bits: a stored 0x00800000 becomes 128. This must run once per
        // document, which the version test ensures, because d.version is raised at the end.
        for (SpriteRecord& s : d.sprites) {
            s.x >>= 16;
            s.y >>= 16;
        }
        d.portalCountField = 0;
    }
    if (d.version < kLevelSceneVersion && version >= kLevelSceneVersion) {
        d.eventCountField = 0;
        d.messageCountField = 0;
        d.sceneFlags = 0;
    }
    d.version = version;
}

} // namespace

LevelDocument NewLevelDocument() {
    LevelDocument d;
    d.version = 4;
    d.startX = 2;
    d.startY = 2;
    d.startAngle = 0;
    // One pass draws all four edges. The corners are written twice with the same code.
    for (int32_t i = 0; i < kMapSize; ++i) {
        d.tiles[TileIndex(i, 0)] = 1;
        d.tiles[TileIndex(i, kMapSize - 1)] = 1;
        d.tiles[TileIndex(0, i)] = 1;
        d.tiles[TileIndex(kMapSize - 1, i)] = 1;
    }
    return d;
}

// Compares the encoded bytes, so a difference that EncodeLevel does not write counts as no change.
// Change and the ends of text edits and gestures use this to decide whether a step is worth
// keeping.
bool SameDocument(const LevelDocument& a, const LevelDocument& b) {
    return EncodeLevel(a) == EncodeLevel(b);
}

void LevelEdit::Reset(const LevelDocument& doc) {
    doc_ = doc;
    undo_.clear();
    redo_.clear();
    // With the depth back at 0, an EndGesture still to come from a drag begun on the old document
    // does nothing.
    gestureDepth_ = 0;
    textOpen_ = textNext_ = false;
    // A fresh id that is also the saved one makes modified() false. The revision goes on counting
    // instead of restarting, so a view that remembers the old number still sees a change.
    stateId_ = nextStateId_++;
    savedStateId_ = stateId_;
    ++revision_;
}

// Takes the snapshot on the field's first call and keeps it until the step is closed; later calls
// for the same field just mark the next change as typed. A call for another field closes the first
// one's step.
void LevelEdit::TextEdit(const std::string& field) {
    if (textOpen_ && textField_ != field) EndTextEdit();
    if (!textOpen_) {
        if (gestureDepth_ > 0) return; // inside a gesture the gesture is the step
        textOpen_ = true;
        textChanged_ = false;
        textField_ = field;
        textStart_ = Step{doc_, stateId_, kNoName};
    }
    textNext_ = true;
}

void LevelEdit::EndTextEdit(const std::string& field) {
    if (textOpen_ && textField_ == field) EndTextEdit();
}

// Turns the open typing into one undo step. Nothing is pushed when no change was committed or when
// the text ended as it began; the redo steps then stay, since they still fit the document.
void LevelEdit::EndTextEdit() {
    if (!textOpen_) return;
    textOpen_ = false;
    textNext_ = false;
    if (!textChanged_) return;
    if (SameDocument(textStart_.doc, doc_)) {
        stateId_ = textStart_.stateId; // typed and typed back
        return;
    }
    undo_.push_back(std::move(textStart_));
    redo_.clear();
}

void LevelEdit::BeginGesture() {
    EndTextEdit();
    // Gestures nest, and only the outermost takes the snapshot. Begin, Begin, End, End gives one
    // step, pushed at the second End.
    if (gestureDepth_++ > 0) return;
    gestureStart_ = Step{doc_, stateId_, kNoName};
    gestureChanged_ = false;
}

void LevelEdit::EndGesture() {
    // The first test keeps a stray EndGesture from taking the depth below 0; the second counts
    // down and leaves while an outer gesture is still open.
    if (gestureDepth_ == 0 || --gestureDepth_ > 0) return;
    if (!gestureChanged_) return;
    if (SameDocument(gestureStart_.doc, doc_)) {
        stateId_ = gestureStart_.stateId; // a drag that came back where it began
        return;
    }
    undo_.push_back(std::move(gestureStart_));
    redo_.clear();
}

// The edit runs on a copy, so a `change` that fails halfway leaves the document untouched. It
// returns true only when the stored bytes differ and the copy was committed.
template <typename F> bool LevelEdit::Change(const char* name, F change) {
    const bool fromText = textNext_;
    // Cleared before the change can be refused, so a refused typed edit does not pass its mark on
    // to the next edit. Edits that return before reaching Change leave the mark set;
    // TextChangeDone clears it then.
    textNext_ = false;
    LevelDocument next = doc_;
    if (!change(next)) return false;
    if (SameDocument(next, doc_)) return false;
    Commit(std::move(next), name, fromText);
    return true;
}

// Puts `next` in place and files the old document: under the open text step, under the open
// gesture, or as a step of its own. Text and gesture are never open together, because BeginGesture
// closes the text and TextEdit opens none inside a gesture.
void LevelEdit::Commit(LevelDocument&& next, const char* name, bool fromText) {
    // Must come before doc_ is replaced: EndTextEdit compares the typed text's snapshot with doc_,
    // and this edit then becomes a separate step on top of it.
    if (textOpen_ && !fromText) EndTextEdit();
    if (textOpen_) {
        // The first change names the whole step; later ones in the same field or gesture keep that
        // name.
        if (!textChanged_) {
            textChanged_ = true;
            textStart_.name = name;
        }
        stateId_ = nextStateId_++;
    } else if (gestureDepth_ > 0) {
        if (!gestureChanged_) {
            gestureChanged_ = true;
            gestureStart_.name = name;
            stateId_ = nextStateId_++;
        }
    } else {
        // State ids are not reused. A new LevelEdit is at state 0, saved at 0; an edit pushes
        // state 0 and moves to 1, so modified() is true, and Undo brings 0 back and makes it
        // false. An edit after that gets 2, not 1.
        undo_.push_back(Step{std::move(doc_), stateId_, name});
        redo_.clear();
        stateId_ = nextStateId_++;
    }
    doc_ = std::move(next);
    ++revision_;
}

bool LevelEdit::Undo() {
    // Closes the open typing first, so that it is the step undone here.
    EndTextEdit();
    // Refused during a gesture, whose starting snapshot would no longer belong to the document
    // under it.
    if (gestureDepth_ > 0 || undo_.empty()) return false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    // The current document goes to the other stack with its own state id and the step's name, so
    // Redo can restore both and shows the same name.
    redo_.push_back(Step{std::move(doc_), stateId_, step.name});
    doc_ = std::move(step.doc);
    stateId_ = step.stateId;
    ++revision_;
    return true;
}

bool LevelEdit::Redo() {
    // If this pushes a typed step it also clears redo_, and the call then returns false: the steps
    // to redo were made on a document without that text.
    EndTextEdit();
    if (gestureDepth_ > 0 || redo_.empty()) return false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back(Step{std::move(doc_), stateId_, step.name});
    doc_ = std::move(step.doc);
    stateId_ = step.stateId;
    ++revision_;
    return true;
}

// With a step on the stack the reference points into it, so copy the name if it must outlast the
// next edit, Undo or Redo.
const std::string& LevelEdit::undoName() const {
    return undo_.empty() ? kNoName : undo_.back().name;
}
const std::string& LevelEdit::redoName() const {
    return redo_.empty() ? kNoName : redo_.back().name;
}

// ---- tiles

uint8_t LevelEdit::TileAt(int32_t column, int32_t row) const {
    // Off the map reads as code 1, the wall code of NewLevelDocument, so callers can look past the
    // edge without a check of their own.
    return InsideMap(column, row) ? doc_.tiles[TileIndex(column, row)] : 1;
}

// The painting tools end here, which keeps tiles and portal records in step within one undo step.
// Indices off the map are skipped, and an index given twice finds the record its first pass added.
bool LevelEdit::PaintTiles(const std::vector<int32_t>& indices, uint8_t code, const char* name) {
    return Change(name, [&](LevelDocument& d) {
        for (int32_t index : indices) {
            if (index < 0 || index >= kTileCount) continue;
            d.tiles[index] = code;
            // Reverses TileIndex: index 70 is column 6, row 2, as 2 * 32 + 6 = 70.
            const int32_t column = index % kMapSize;
            const int32_t row = index / kMapSize;
            int32_t portal = -1;
            // Searched afresh for each tile, because earlier tiles in the list may have added or
            // removed records and so shifted the numbers.
            for (size_t p = 0; p < d.portals.size(); ++p) {
                if (d.portals[p].tileX == column && d.portals[p].tileY == row) {
                    portal = static_cast<int32_t>(p);
                }
            }
            if (code == TilePortal && portal < 0 && d.portals.size() < kMaxPortals) {
                PortalRecord r{};
                r.tileX = static_cast<uint8_t>(column);
                r.tileY = static_cast<uint8_t>(row);
                std::strncpy(r.destName, "map.dat", sizeof r.destName);
                r.destX = 2;
                r.destY = 2;
                r.fade = 1;
                d.portals.push_back(r);
                RaiseVersion(d, 2);
            } else if (!PortalMayStandOn(code) && portal >= 0) {
                RemovePortalRecord(d, static_cast<size_t>(portal));
            }
        }
        return true;
    });
}

bool LevelEdit::SetTile(int32_t column, int32_t row, uint8_t code) {
    // Checked before the index is formed, since column 32 of row 0 would otherwise give index 32,
    // which is column 0 of row 1.
    if (!InsideMap(column, row)) return false;
    return PaintTiles({TileIndex(column, row)}, code, "paint");
}

bool LevelEdit::FillRect(int32_t c0, int32_t r0, int32_t c1, int32_t r1, uint8_t code,
                         bool filled) {
    return PaintTiles(RectTiles(c0, r0, c1, r1, filled), code, "rectangle");
}

bool LevelEdit::DrawLine(int32_t c0, int32_t r0, int32_t c1, int32_t r1, uint8_t code) {
    return PaintTiles(LineTiles(c0, r0, c1, r1), code, "line");
}

bool LevelEdit::FloodFill(int32_t column, int32_t row, uint8_t code) {
    return PaintTiles(FloodTiles(doc_.tiles, column, row), code, "fill");
}

// Bresenham's line, both ends included. `dr` is kept negative so that one error term serves both
// axes. From (0, 0) to (3, 1) err starts at 2 and the tiles are (0, 0), (1, 0), (2, 1), (3, 1).
std::vector<int32_t> LineTiles(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
    std::vector<int32_t> out;
    const int32_t dc = std::abs(c1 - c0), dr = -std::abs(r1 - r0);
    const int32_t sc = c0 < c1 ? 1 : -1, sr = r0 < r1 ? 1 : -1;
    int32_t err = dc + dr;
    for (;;) {
        // The ends may lie off the map: the walk still passes through those tiles so the slope
        // stays right, but leaves them out of the result.
        if (InsideMap(c0, r0)) out.push_back(TileIndex(c0, r0));
        if (c0 == c1 && r0 == r1) break;
        // Both tests below use this one value, taken before err changes, so a single round can
        // step in column and row together, which makes the diagonal steps.
        const int32_t e2 = 2 * err;
        if (e2 >= dr) {
            err += dr;
            c0 += sc;
        }
        if (e2 <= dc) {
            err += dc;
            r0 += sr;
        }
    }
    return out;
}

std::vector<int32_t> RectTiles(int32_t c0, int32_t r0, int32_t c1, int32_t r1, bool filled) {
    std::vector<int32_t> out;
    // The loops run over the clamped bounds, while the outline test uses the unclamped ones. For
    // columns -3 to 5, column 0 is then inside the rectangle and is not drawn as its left edge. A
    // rectangle wholly off the map gives left > right or top > bottom, and so no tiles.
    const int32_t left = std::max(0, std::min(c0, c1)), right = std::min(31, std::max(c0, c1));
    const int32_t top = std::max(0, std::min(r0, r1)), bottom = std::min(31, std::max(r0, r1));
    const int32_t x0 = std::min(c0, c1), x1 = std::max(c0, c1);
    const int32_t y0 = std::min(r0, r1), y1 = std::max(r0, r1);
    for (int32_t r = top; r <= bottom; ++r) {
        for (int32_t c = left; c <= right; ++c) {
            if (filled || r == y0 || r == y1 || c == x0 || c == x1) out.push_back(TileIndex(c, r));
        }
    }
    return out;
}

// Works with its own stack instead of recursion, so a region as large as the map does not deepen
// the call stack. `tiles` must hold kTileCount codes; a start off the map gives an empty list.
std::vector<int32_t> FloodTiles(const uint8_t* tiles, int32_t column, int32_t row) {
    std::vector<int32_t> out;
    if (!InsideMap(column, row)) return out;
    const uint8_t from = tiles[TileIndex(column, row)];
    std::vector<bool> seen(kTileCount, false);
    std::vector<int32_t> stack{TileIndex(column, row)};
    seen[stack[0]] = true;
    while (!stack.empty()) {
        const int32_t i = stack.back();
        stack.pop_back();
        out.push_back(i);
        const int32_t c = i % kMapSize, r = i / kMapSize;
        const int32_t next[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
        for (const auto& n : next) {
            // Without this test, column -1 would become the last column of the row above.
            if (!InsideMap(n[0], n[1])) continue;
            const int32_t j = TileIndex(n[0], n[1]);
            if (!seen[j] && tiles[j] == from) {
                // Marked when pushed, not when popped, so a tile reached from several neighbours
                // enters the stack and the result once.
                seen[j] = true;
                stack.push_back(j);
            }
        }
    }
    // The stack order depends on the walk; sorted, the tiles come row by row, and portals painted
    // by a fill are numbered in that order.
    std::sort(out.begin(), out.end());
    return out;
}

// ---- sprites

int32_t LevelEdit::AddSprite(int32_t x, int32_t y, uint32_t texture, int32_t scale) {
    if (doc_.sprites.size() >= kMaxSprites) return -1;
    const int32_t index = static_cast<int32_t>(doc_.sprites.size());
    SpriteRecord s{};
    s.x = x;
    s.y = y;
    s.texture = texture;
    // A scale of 0 asks for the normal size.
    s.scale = scale == 0 ? kOneScale : scale;
    Change("add sprite", [&](LevelDocument& d) {
        // Raised before the sprite is added: coming from version 1, RaiseVersion shifts every
        // sprite in the list, and the new one is already in world units.
        RaiseVersion(d, 2);
        d.sprites.push_back(s);
        return true;
    });
    return index;
}

bool LevelEdit::SetSprite(int32_t index, const SpriteRecord& sprite) {
    if (index < 0 || index >= static_cast<int32_t>(doc_.sprites.size())) return false;
    return Change("edit sprite", [&](LevelDocument& d) {
        // Raised first for the same reason as in AddSprite. The record is stored as given, without
        // the clamping MoveSprite does.
        RaiseVersion(d, 2);
        d.sprites[index] = sprite;
        return true;
    });
}

bool LevelEdit::MoveSprite(int32_t index, int32_t x, int32_t y) {
    if (index < 0 || index >= static_cast<int32_t>(doc_.sprites.size())) return false;
    return Change("move sprite", [&](LevelDocument& d) {
        RaiseVersion(d, 2);
        // A position past the edge stops at 0 or kMaxPosition instead of being refused, so a drag
        // can leave the map and the sprite stays at its border.
        d.sprites[index].x = std::clamp(x, 0, static_cast<int32_t>(kMaxPosition));
        d.sprites[index].y = std::clamp(y, 0, static_cast<int32_t>(kMaxPosition));
        return true;
    });
}

bool LevelEdit::DeleteSprite(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(doc_.sprites.size())) return false;
    return Change("delete sprite", [&](LevelDocument& d) {
        // Later sprites move down by one, so a sprite number kept elsewhere, as in an EditTarget,
        // may name another sprite afterwards.
        d.sprites.erase(d.sprites.begin() + index);
        return true;
    });
}

// ---- portals

int32_t LevelEdit::PortalOnTile(int32_t column, int32_t row) const {
    for (size_t p = 0; p < doc_.portals.size(); ++p) {
        if (doc_.portals[p].tileX == column && doc_.portals[p].tileY == row) {
            return static_cast<int32_t>(p);
        }
    }
    return -1;
}

int32_t LevelEdit::AddPortal(int32_t column, int32_t row) {
    if (!InsideMap(column, row) || doc_.portals.size() >= kMaxPortals) return -1;
    const int32_t existing = PortalOnTile(column, row);
    if (existing >= 0) return existing;
    // PaintTiles makes the record together with the tile, so one Undo takes both away. It does not
    // return the number, hence the second lookup.
    if (!PaintTiles({TileIndex(column, row)}, TilePortal, "add portal")) return -1;
    return PortalOnTile(column, row);
}

bool LevelEdit::MovePortal(int32_t index, int32_t column, int32_t row) {
    if (JudgePortalMove(doc_, index, column, row) != PortalMove::Allowed) return false;
    // Read before the change, while the record and its old tile still agree.
    const bool ownTile = PortalHasOwnTile(doc_, index);
    return Change("move portal", [&](LevelDocument& d) {
        PortalRecord& p = d.portals[index];
        if (ownTile) {
            // The old tile is cleared before tileX and tileY are overwritten below, as they are
            // what locates it.
            d.tiles[TileIndex(p.tileX, p.tileY)] = TileEmpty;
            d.tiles[TileIndex(column, row)] = TilePortal;
        }
        p.tileX = static_cast<uint8_t>(column);
        p.tileY = static_cast<uint8_t>(row);
        return true;
    });
}

bool PortalHasOwnTile(const LevelDocument& doc, int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(doc.portals.size())) return false;
    const PortalRecord& p = doc.portals[index];
    // The record's coordinates are bytes and can exceed the map, so they are checked before they
    // index the tiles.
    return InsideMap(p.tileX, p.tileY) && doc.tiles[TileIndex(p.tileX, p.tileY)] == TilePortal;
}

PortalMove JudgePortalMove(const LevelDocument& doc, int32_t index, int32_t column, int32_t row) {
    if (index < 0 || index >= static_cast<int32_t>(doc.portals.size())) return PortalMove::NoPortal;
    if (!InsideMap(column, row)) return PortalMove::Outside;
    const PortalRecord& p = doc.portals[index];
    // Tested before the search for other portals, which therefore need not skip this portal: its
    // own tile can no longer match.
    if (p.tileX == column && p.tileY == row) return PortalMove::Unchanged;
    for (size_t other = 0; other < doc.portals.size(); ++other) {
        if (doc.portals[other].tileX == column && doc.portals[other].tileY == row) {
            return PortalMove::OtherPortal;
        }
    }
    const uint8_t code = doc.tiles[TileIndex(column, row)];
    const bool fits = PortalHasOwnTile(doc, index) ? code == TileEmpty || code == TilePortal
                                                   : PortalMayStandOn(code);
    return fits ? PortalMove::Allowed : PortalMove::Blocked;
}

bool LevelEdit::SetPortal(int32_t index, const PortalRecord& portal) {
    if (index < 0 || index >= static_cast<int32_t>(doc_.portals.size())) return false;
    return Change("edit portal", [&](LevelDocument& d) {
        // Tiles are not touched, even when tileX or tileY differ; a move that takes the portal
        // tile along goes through MovePortal.
        d.portals[index] = portal;
        return true;
    });
}

bool LevelEdit::DeletePortal(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(doc_.portals.size())) return false;
    return Change("delete portal", [&](LevelDocument& d) {
        // Worked out before the record is removed, after which `index` names another portal or
        // none.
        const int32_t tile = TileIndex(d.portals[index].tileX, d.portals[index].tileY);
        RemovePortalRecord(d, static_cast<size_t>(index));
        // A portal tile without its record would be rejected; it becomes floor.
        if (tile >= 0 && tile < kTileCount && d.tiles[tile] == TilePortal) d.tiles[tile] = 0;
        return true;
    });
}

// ---- header

bool LevelEdit::ReplaceDocument(const LevelDocument& doc, const char* name) {
    // Unlike Reset, this keeps the history, so Undo returns to the document that was replaced.
    return Change(name, [&](LevelDocument& d) {
        d = doc;
        return true;
    });
}

bool LevelEdit::SetStart(int32_t column, int32_t row, int32_t angle) {
    if (!InsideMap(column, row)) return false;
    return Change("start pose", [&](LevelDocument& d) {
        d.startX = static_cast<uint16_t>(column);
        d.startY = static_cast<uint16_t>(row);
        // Wraps the angle into 0 to 511, negative values included: 512 becomes 0, 600 becomes 88
        // and -1 becomes 511.
        d.startAngle = static_cast<uint16_t>(angle & 511);
        return true;
    });
}

bool LevelEdit::SetColours(uint32_t ceiling, uint32_t floor) {
    return Change("colours", [&](LevelDocument& d) {
        d.ceilingColour = ceiling;
        d.floorColour = floor;
        return true;
    });
}

bool LevelEdit::SetAutoplay(bool on) {
    return Change("autoplay", [&](LevelDocument& d) {
        d.sceneFlags = static_cast<uint16_t>((d.sceneFlags & ~1u) | (on ? 1u : 0u));
        RaiseVersion(d, kLevelSceneVersion);
        return true;
    });
}

// ---- scene

int32_t LevelEdit::InsertEvent(int32_t at, const SceneEvent& event) {
    if (doc_.events.size() >= kMaxEvents) return -1;
    // A position out of range lands at the nearer end, so the returned index, not the one passed
    // in, tells where the event went.
    at = std::clamp(at, 0, static_cast<int32_t>(doc_.events.size()));
    Change("add event", [&](LevelDocument& d) {
        d.events.insert(d.events.begin() + at, event);
        RaiseVersion(d, kLevelSceneVersion);
        return true;
    });
    return at;
}

bool LevelEdit::SetEvent(int32_t index, const SceneEvent& event) {
    if (index < 0 || index >= static_cast<int32_t>(doc_.events.size())) return false;
    return Change("edit event", [&](LevelDocument& d) {
        d.events[index] = event;
        return true;
    });
}

bool LevelEdit::DeleteEvent(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(doc_.events.size())) return false;
    return Change("delete event", [&](LevelDocument& d) {
        d.events.erase(d.events.begin() + index);
        return true;
    });
}

bool LevelEdit::SwapEvents(int32_t a, int32_t b) {
    const int32_t n = static_cast<int32_t>(doc_.events.size());
    // Swapping an event with itself is refused here; two events with equal contents are refused
    // later by Change, as the stored bytes stay the same.
    if (a < 0 || b < 0 || a >= n || b >= n || a == b) return false;
    return Change("reorder events", [&](LevelDocument& d) {
        std::swap(d.events[a], d.events[b]);
        return true;
    });
}

namespace {

bool StoreMessage(SceneMessage& m, const std::string& bytes) {
    // A text that fills the array is refused too, which leaves at least one zero byte at the end.
    if (bytes.size() >= sizeof m.text) return false;
    // Clears the old text first: "Hello" written over "Good day" would otherwise read "Helloday".
    // The stored bytes then depend on the new text alone, which SameDocument relies on.
    std::memset(m.text, 0, sizeof m.text);
    std::memcpy(m.text, bytes.data(), bytes.size());
    return true;
}

} // namespace

int32_t LevelEdit::AddMessage(const std::string& bytes) {
    if (doc_.messages.size() >= kMaxMessages) return -1;
    SceneMessage m{};
    // The length is judged before Change is called, so -1 means that nothing was added.
    if (!StoreMessage(m, bytes)) return -1;
    const int32_t index = static_cast<int32_t>(doc_.messages.size());
    Change("add message", [&](LevelDocument& d) {
        d.messages.push_back(m);
        RaiseVersion(d, kLevelSceneVersion);
        return true;
    });
    return index;
}

bool LevelEdit::SetMessage(int32_t index, const std::string& bytes) {
    if (index < 0 || index >= static_cast<int32_t>(doc_.messages.size())) return false;
    // A text that is too long makes StoreMessage return false; Change then drops its copy and the
    // old message stays.
    return Change("edit message",
                  [&](LevelDocument& d) { return StoreMessage(d.messages[index], bytes); });
}

bool LevelEdit::DeleteMessage(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(doc_.messages.size())) return false;
    return Change("delete message", [&](LevelDocument& d) {
        d.messages.erase(d.messages.begin() + index);
        for (SceneEvent& e : d.events) {
            // Slots after the deleted one moved down by one. With four messages and slot 1
            // deleted, p1 values 2 and 3 become 1 and 2. The size is already the reduced one, 3,
            // which was the last valid number before, so a p1 that named no slot is left as it is.
            if (UsesMessage(e) && e.p1 > static_cast<uint32_t>(index) &&
                e.p1 <= d.messages.size()) {
                e.p1 -= 1;
            }
        }
        return true;
    });
}

bool LevelEdit::Apply(const char* name, const std::function<bool(LevelDocument&)>& change) {
    // Change is a template defined in this .cpp, so callers elsewhere reach it through this
    // std::function form, with the same rules for refused and empty changes.
    return Change(name, change);
}
