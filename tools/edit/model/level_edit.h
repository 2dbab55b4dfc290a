// SPDX-License-Identifier: MIT
// The level being edited: the stored document, every edit the editor offers as one
// undoable step, and the undo history behind them. No window: the editor's panels and
// the tests drive the same calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/level_document.h"

// What a problem, a click on the map or a list entry points at.
struct EditTarget {
    enum Kind : uint8_t { None, Header, Start, Tile, Sprite, Portal, Event, Message };
    Kind kind = None;
    int32_t index = -1; // tile index (row * 32 + column), or the record's number
    bool operator==(const EditTarget&) const = default;
};

inline int32_t TileIndex(int32_t column, int32_t row) {
    return row * kMapSize + column;
}
inline bool InsideMap(int32_t column, int32_t row) {
    return column >= 0 && column < kMapSize && row >= 0 && row < kMapSize;
}

// A new level as the editor makes it: walls of code 1 around an empty room, the start
// on tile (2, 2) looking along +x, version 4 so that a scene can be added.
LevelDocument NewLevelDocument();

class LevelEdit {
public:
    LevelEdit() : doc_(NewLevelDocument()) {}
    explicit LevelEdit(const LevelDocument& doc) : doc_(doc) {}

    const LevelDocument& doc() const { return doc_; }
    // Replaces the whole document and forgets the history (open, new).
    void Reset(const LevelDocument& doc);

    // Counts every change, undo and redo included, so views know when to refresh.
    uint64_t revision() const { return revision_; }
    // True while the document differs from the state last marked saved.
    bool modified() const { return stateId_ != savedStateId_; }
    void MarkSaved() { savedStateId_ = stateId_; }

    // A gesture (a pencil drag, a sprite drag, a slider held down) collects every
    // change made until it ends into one undo step; an unchanged gesture leaves none.
    void BeginGesture();
    void EndGesture();
    bool inGesture() const { return gestureDepth_ > 0; }

    // One text field's edit, from its focus to its blur (or Enter), is one step: call
    // TextEdit(field) before each change the field makes. Any other edit, a gesture, an
    // undo or a redo ends the open text step first, so a map click after typing is a
    // step of its own. EndTextEdit(field) closes the step of that field only.
    void TextEdit(const std::string& field);
    // After the field's change was applied (or turned away): later edits are not its own.
    void TextChangeDone() { textNext_ = false; }
    void EndTextEdit(const std::string& field);
    void EndTextEdit();
    bool inTextEdit() const { return textOpen_; }

    bool Undo();
    bool Redo();
    size_t undoCount() const { return undo_.size(); }
    size_t redoCount() const { return redo_.size(); }
    const std::string& undoName() const;
    const std::string& redoName() const;

    // Tiles. Painting a portal tile (10) gives it a portal record when it has none;
    // painting a wall, door or glass over a tile that carries a portal record removes
    // the record, which could not stand there.
    bool PaintTiles(const std::vector<int32_t>& indices, uint8_t code, const char* name);
    // Any change of the document as one step named `name` (stamps are built this way);
    // `change` returning false, or changing nothing, leaves no step.
    bool Apply(const char* name, const std::function<bool(LevelDocument&)>& change);
    bool SetTile(int32_t column, int32_t row, uint8_t code);
    bool FillRect(int32_t c0, int32_t r0, int32_t c1, int32_t r1, uint8_t code, bool filled);
    bool DrawLine(int32_t c0, int32_t r0, int32_t c1, int32_t r1, uint8_t code);
    bool FloodFill(int32_t column, int32_t row, uint8_t code);
    uint8_t TileAt(int32_t column, int32_t row) const;

    // Records. Each returns false (and changes nothing) when the table is full or the
    // index is out of range.
    int32_t AddSprite(int32_t x, int32_t y, uint32_t texture, int32_t scale);
    bool SetSprite(int32_t index, const SpriteRecord& sprite);
    bool MoveSprite(int32_t index, int32_t x, int32_t y);
    bool DeleteSprite(int32_t index);

    int32_t AddPortal(int32_t column, int32_t row);
    bool SetPortal(int32_t index, const PortalRecord& portal);
    bool DeletePortal(int32_t index); // scene events through later portals are renumbered
    int32_t PortalOnTile(int32_t column, int32_t row) const;
    // The record and its tile move together: a portal tile (10) leaves floor behind; a
    // hidden portal (on floor or an open door) needs such a tile where it goes. Refused,
    // changing nothing, unless JudgePortalMove allows it.
    bool MovePortal(int32_t index, int32_t column, int32_t row);

    // The whole document as one step (a recovered level, for instance).
    bool ReplaceDocument(const LevelDocument& doc, const char* name);

    bool SetStart(int32_t column, int32_t row, int32_t angle);
    bool SetColours(uint32_t ceiling, uint32_t floor);
    bool SetAutoplay(bool on);

    int32_t InsertEvent(int32_t at, const SceneEvent& event); // at = count appends
    bool SetEvent(int32_t index, const SceneEvent& event);
    bool DeleteEvent(int32_t index);
    bool SwapEvents(int32_t a, int32_t b);

    int32_t AddMessage(const std::string& bytes); // bytes in the font's code page
    bool SetMessage(int32_t index, const std::string& bytes);
    bool DeleteMessage(int32_t index); // events naming later slots are renumbered

private:
    // Runs `change` on a copy; keeps the copy as one undo step named `name` when it
    // differs from the document.
    template <typename F> bool Change(const char* name, F change);
    void Commit(LevelDocument&& next, const char* name, bool fromText);

    struct Step {
        LevelDocument doc;
        uint64_t stateId;
        std::string name;
    };

    LevelDocument doc_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    uint64_t revision_ = 0;
    uint64_t stateId_ = 0;
    uint64_t savedStateId_ = 0;
    uint64_t nextStateId_ = 1;
    int gestureDepth_ = 0;
    bool gestureChanged_ = false;
    Step gestureStart_;
    bool textOpen_ = false;
    bool textNext_ = false; // the next change comes from the open text field
    bool textChanged_ = false;
    std::string textField_;
    Step textStart_;
};

// Whether portal `index` may move to (column, row). A portal tile (10) goes only onto
// floor, so that no wall or door is painted over; a hidden portal, which keeps the tile
// it stands on, goes onto any tile a portal record may stand on. A tile of code 10 with
// no record of its own (a level still being repaired) takes either.
enum class PortalMove : uint8_t {
    Allowed,
    Unchanged,   // it stands there already
    NoPortal,    // no portal of that number
    Outside,     // the tile is off the map
    OtherPortal, // another portal stands there
    Blocked,     // the tile's code cannot hold it
};
PortalMove JudgePortalMove(const LevelDocument& doc, int32_t index, int32_t column, int32_t row);
// True when the portal's own tile is a portal tile (10) that moves with its record.
bool PortalHasOwnTile(const LevelDocument& doc, int32_t index);

// True when two documents would be stored as the same bytes.
bool SameDocument(const LevelDocument& a, const LevelDocument& b);

// The tile indices of a line, rectangle (filled or its outline) and flood fill, as the
// tools paint them. The flood fill takes the 4-connected region of the start tile's code.
std::vector<int32_t> LineTiles(int32_t c0, int32_t r0, int32_t c1, int32_t r1);
std::vector<int32_t> RectTiles(int32_t c0, int32_t r0, int32_t c1, int32_t r1, bool filled);
std::vector<int32_t> FloodTiles(const uint8_t* tiles, int32_t column, int32_t row);
