// SPDX-License-Identifier: MIT
// The batch mode's commands, each a call of the editor's own model.
#include "batch_script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "common/printable.h"
#include "edit_paths.h"
#include "level_checks.h"
#include "level_session.h"
#include "stamp.h"

namespace {

// Runs a script of level edits line by line and writes files only after every line has succeeded.
// RunBatchScript splits the text into words and hands each line to BatchRun::Run, which checks the
// arguments and then calls the LevelEdit of one shared session. A line that fails returns false
// with its text in Failure, and the run ends before WriteSaves. The save commands only put copies
// of the level into saves_, and Open looks there before reading the disk. The clipboard, the brush
// size and the current folder carry over from line to line.
constexpr double kMaxScale = 16.0;    // the editor's own bound for a sprite's size
// A factor in the script is multiplied by this to get the stored integer: 1.5 becomes 98304.
constexpr double kOneScale = 65536.0; // Fixed16 1.0

// Holds the bare reason, without the script's name or line number; RunBatchScript puts those in
// front.
struct Failure {
    std::string message;
};

// A save the script asked for, written once every line has run.
struct PendingSave {
    LevelPaths paths;
    // A copy taken at the moment of the save, so later edits in the script are not written unless
    // it saves again.
    LevelDocument doc;
    std::string sourceText;
};

// Carries all the state of one script run. Output goes straight into the caller's string through a
// reference, so that string must outlive the object.
class BatchRun {
public:
    BatchRun(std::string assetsDir, std::string& out)
        : assetsDir_(std::move(assetsDir)), out_(out) {}

    // Runs one line's words; false with `failure` set when the line is an error.
    bool Run(const std::vector<std::string>& words, Failure& failure);
    // Public because the level named beside the script is opened before the first line runs.
    bool Open(const std::string& path, Failure& failure);
    bool WriteSaves(std::string& err);

private:
    bool Need(const std::vector<std::string>& w, size_t low, size_t high, const char* usage,
              Failure& failure) const;
    bool Number(const std::string& word, const char* what, int64_t low, int64_t high, int32_t& v,
                Failure& failure) const;
    bool Level(Failure& failure) const;
    bool Tile(const std::vector<std::string>& w, size_t at, int32_t& c, int32_t& r,
              Failure& failure) const;
    bool Code(const std::string& word, uint8_t& code, Failure& failure) const;
    bool Sprite(const std::vector<std::string>& w, Failure& failure);
    bool Portal(const std::vector<std::string>& w, Failure& failure);
    bool Stamps(const std::vector<std::string>& w, Failure& failure);
    bool Save(const LevelPaths& where, Failure& failure);
    void Opened(); // the session holds a level with its name: its folder is the one used
    void Check();

    // Starts as the folder given by the caller and moves to the level's own folder each time
    // Opened runs, so relative paths in later lines depend on the level opened last.
    std::string assetsDir_;
    std::string& out_;
    LevelSession session_;
    // Becomes true with the first level and is not reset: a later `open` that fails ends the
    // script anyway.
    bool open_ = false;
    // One entry for each pair of files, in the order they were first saved, which is also the
    // order they are written.
    std::vector<PendingSave> saves_;
    Stamp clipboard_;   // what copy and cut took, for paste, flip and rotate
    int32_t brush_ = 1; // the side of the square one paint covers
};

// Returns false so that a check can record its reason and leave in one statement: return
// Fail(...).
bool Fail(Failure& failure, std::string message) {
    failure.message = std::move(message);
    return false;
}

// The limits count the command word itself, so `paint COL ROW CODE` needs 4. Callers run this
// first in their condition, because the checks after it index into w without looking at its size.
bool BatchRun::Need(const std::vector<std::string>& w, size_t low, size_t high, const char* usage,
                    Failure& failure) const {
    if (w.size() >= low && w.size() <= high) return true;
    return Fail(failure, std::string("usage: ") + usage);
}

bool BatchRun::Number(const std::string& word, const char* what, int64_t low, int64_t high,
                      int32_t& v, Failure& failure) const {
    // strtoll sets errno on overflow but does not clear it on success, so an old value would make
    // a good number look bad.
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: 0x1F is 31, and 010 is read as octal 8, not ten.
    const long long n = std::strtoll(word.c_str(), &end, 0);
    // `end` must have reached the end of the word, which refuses input such as 12x. The range is
    // tested on the 64-bit value, before it is narrowed.
    if (word.empty() || *end != 0 || errno != 0 || n < low || n > high) {
        return Fail(failure, std::string(what) + " '" + Printable(word) + "' is not a number " +
                                 std::to_string(low) + ".." + std::to_string(high));
    }
    // Written only on success, so a refused word leaves the caller's variable as it was. The
    // limits passed in have to fit an int32_t for this cast to keep the value.
    v = static_cast<int32_t>(n);
    return true;
}

bool BatchRun::Level(Failure& failure) const {
    if (open_) return true;
    return Fail(failure, "no level is open: give LEVEL after the script, or open or new one first");
}

// Reads two words starting at `at`, so the word count must be checked beforehand. If the row is
// refused, the column has already been stored.
bool BatchRun::Tile(const std::vector<std::string>& w, size_t at, int32_t& c, int32_t& r,
                    Failure& failure) const {
    return Number(w[at], "column", 0, kMapSize - 1, c, failure) &&
           Number(w[at + 1], "row", 0, kMapSize - 1, r, failure);
}

bool BatchRun::Code(const std::string& word, uint8_t& code, Failure& failure) const {
    // The range is checked on a wider integer first; cast directly to a byte, 256 would turn into
    // 0 and be taken for a valid code.
    int32_t v = 0;
    if (!Number(word, "tile code", 0, kMaxTileCode, v, failure)) return false;
    code = static_cast<uint8_t>(v);
    return true;
}

bool BatchRun::Open(const std::string& path, Failure& failure) {
    const LevelPaths paths = PathsForLevel(path, assetsDir_);
    // A level this script saved already is opened as it will be written.
    for (const PendingSave& s : saves_) {
        // The files on disk do not have the script's saves yet, so reading them here would lose
        // the edits made before an earlier `save`.
        if (s.paths == paths) {
            OpenedLevel opened;
            opened.kind = OpenedLevel::Opened;
            opened.doc = s.doc;
            opened.sourceText = s.sourceText;
            opened.openedPath = paths.txt;
            session_.Adopt(paths, opened);
            Opened();
            return true;
        }
    }
    const OpenedLevel opened = ReadLevelPair(paths, path, OpenPick::Auto);
    switch (opened.kind) {
    case OpenedLevel::Opened: break;
    case OpenedLevel::Ask:
        // A script cannot stop to ask which file is meant, so an undecided pair is an error that
        // gives both paths and both times.
        return Fail(failure, opened.message + " (" + paths.dat + " " + opened.datTime + ", " +
                                 paths.txt + " " + opened.txtTime +
                                 "): open it in the editor to choose, or rebuild one from the "
                                 "other");
    case OpenedLevel::Missing: return Fail(failure, path + ": no such level; `new PATH` makes one");
    case OpenedLevel::Failed: return Fail(failure, opened.message);
    }
    session_.Adopt(paths, opened);
    Opened();
    return true;
}

void BatchRun::Opened() {
    // Bare names, destinations and sounds are looked up beside the level from now on,
    // wherever the script runs, as the editor's window does.
    open_ = true;
    assetsDir_ = LevelFolderOf(session_.paths.dat);
}

bool BatchRun::Save(const LevelPaths& where, Failure& failure) {
    // A rejected level ends the script here, before any file is touched, since writing waits until
    // every line has run.
    const std::string rejection = RejectionOf(session_.edit.doc());
    if (!rejection.empty()) {
        return Fail(failure, "the game would reject this level (" + rejection + ")");
    }
    for (PendingSave& s : saves_) {
        if (s.paths == where) {
            // Saving the same pair again replaces only the document. The entry keeps its place in
            // the order and the source text from the first save, so each pair is written once, in
            // its last saved state.
            s.doc = session_.edit.doc();
            return true;
        }
    }
    // The text saved into: the pair's own source when saving under the name it was
    // opened from, else the source the level came from.
    saves_.push_back({where, session_.edit.doc(), session_.sourceText});
    return true;
}

// Reports without failing: the script goes on even after errors are listed. Warnings alone still
// end with "ok", because only an error holds that line back.
void BatchRun::Check() {
    CheckContext ctx;
    ctx.assetsDir = assetsDir_;
    const std::vector<LevelProblem> problems = CheckLevelDocument(session_.edit.doc(), ctx);
    bool anyError = false;
    for (const LevelProblem& p : problems) {
        out_ += (p.error ? "" : "warning: ") + Printable(p.text) + "\n";
        anyError = anyError || p.error;
    }
    if (!anyError) out_ += "ok\n";
}

bool BatchRun::Sprite(const std::vector<std::string>& w, Failure& failure) {
    LevelEdit& e = session_.edit;
    const int32_t count = static_cast<int32_t>(e.doc().sprites.size());
    int32_t n = 0, x = 0, y = 0;
    // A lone `sprite` gives an empty verb, which matches nothing below and ends at the usage
    // message.
    const std::string verb = w.size() > 1 ? w[1] : "";
    if (verb == "add") {
        int32_t slot = 0;
        if (!Need(w, 5, 6, "sprite add X Y SLOT [SCALE]", failure) ||
            !Number(w[2], "x", 0, kMaxPosition, x, failure) ||
            !Number(w[3], "y", 0, kMaxPosition, y, failure) ||
            !Number(w[4], "slot", 0, kTextureSlots - 1, slot, failure)) {
            return false;
        }
        // Without a SCALE word the sprite gets a factor of 1.0, which is 65536 in fixed point.
        int32_t scale = static_cast<int32_t>(kOneScale);
        if (w.size() == 6) {
            char* end = nullptr;
            const double f = std::strtod(w[5].c_str(), &end);
            // Written as !(f > 0) rather than f <= 0 so that a NaN is refused too, since every
            // comparison with NaN is false. Infinity is caught by the upper limit.
            if (w[5].empty() || *end != 0 || !(f > 0) || f > kMaxScale) {
                return Fail(failure,
                            "scale '" + Printable(w[5]) + "' is not a factor above 0 up to 16");
            }
            // Rounded rather than cut off: 0.1 gives 6553.6 and is stored as 6554.
            scale = static_cast<int32_t>(std::lround(f * kOneScale));
        }
        // The 32 in the message is plain text and has to be changed by hand along with
        // kMaxSprites.
        if (count >= kMaxSprites) return Fail(failure, "the level has its 32 sprites already");
        return e.AddSprite(x, y, static_cast<uint32_t>(slot), scale) >= 0;
    }
    if (verb == "move" || verb == "delete") {
        const bool move = verb == "move";
        if (!Need(w, move ? 5 : 3, move ? 5 : 3, move ? "sprite move N X Y" : "sprite delete N",
                  failure)) {
            return false;
        }
        // Tested before the index is read; with no sprites the range would otherwise be reported
        // as 0..-1.
        if (count == 0) return Fail(failure, "the level has no sprites");
        if (!Number(w[2], "sprite", 0, count - 1, n, failure)) return false;
        if (!move) return e.DeleteSprite(n);
        if (!Number(w[3], "x", 0, kMaxPosition, x, failure) ||
            !Number(w[4], "y", 0, kMaxPosition, y, failure)) {
            return false;
        }
        e.MoveSprite(n, x, y);
        return true;
    }
    return Fail(failure, "usage: sprite add|move|delete ...");
}

bool BatchRun::Portal(const std::vector<std::string>& w, Failure& failure) {
    LevelEdit& e = session_.edit;
    const std::string verb = w.size() > 1 ? w[1] : "";
    int32_t c = 0, r = 0;
    if (verb == "add") {
        const char* usage = "portal add COL ROW DEST [X Y ANGLE] [fade|cut]";
        if (!Need(w, 5, 9, usage, failure) || !Tile(w, 2, c, r, failure)) return false;
        PortalRecord p{};
        const std::string& dest = w[4];
        // One byte of the field is kept for the closing zero, so a name exactly as long as the
        // field is already refused.
        if (dest.size() >= sizeof p.destName) {
            return Fail(failure, "destination '" + Printable(dest) + "' is longer than " +
                                     std::to_string(sizeof p.destName - 1) + " bytes");
        }
        // `at` marks the next word not yet used. The arrival takes three words or none, so 8 or
        // more words mean that it was given; the optional fade or cut follows it.
        size_t at = 5;
        // The arrival used when the script names none: column 2, row 2, angle 0.
        int32_t x = 2, y = 2, angle = 0;
        if (w.size() >= 8) {
            if (!Number(w[5], "arrival column", 0, kMapSize - 1, x, failure) ||
                !Number(w[6], "arrival row", 0, kMapSize - 1, y, failure) ||
                !Number(w[7], "arrival angle", 0, 511, angle, failure)) {
                return false;
            }
            at = 8;
        }
        bool fade = true;
        if (at < w.size()) {
            if (w[at] != "fade" && w[at] != "cut")
                return Fail(failure, std::string("usage: ") + usage);
            fade = w[at] == "fade";
            ++at;
        }
        // Catches leftovers the word count lets through. `portal add 3 4 cave fade cut` has 7
        // words: too few for an arrival, so `fade` is used, `at` becomes 6, and the extra word is
        // refused.
        if (at != w.size()) return Fail(failure, std::string("usage: ") + usage);
        // A tile holds one portal at most; the message gives the index of the one there, which
        // `portal move` and `portal arrival` take.
        if (e.PortalOnTile(c, r) >= 0) {
            return Fail(failure, "portal " + std::to_string(e.PortalOnTile(c, r)) + " stands on (" +
                                     std::to_string(c) + ", " + std::to_string(r) + ") already");
        }
        if (e.doc().portals.size() >= static_cast<size_t>(kMaxPortals)) {
            return Fail(failure, "the level has its 16 portals already");
        }
        // The tile and the record are one step, as painting a portal is.
        e.BeginGesture();
        const int32_t index = e.AddPortal(c, r);
        if (index >= 0) {
            // Read back from the level so that whatever AddPortal filled in is kept, and only the
            // destination, the arrival and the fade are replaced.
            p = e.doc().portals[index];
            // The whole field is cleared first, so no bytes of a longer earlier name stay behind
            // the new one.
            std::memset(p.destName, 0, sizeof p.destName);
            std::memcpy(p.destName, dest.data(), dest.size());
            p.destX = static_cast<uint16_t>(x);
            p.destY = static_cast<uint16_t>(y);
            p.destAngle = static_cast<uint16_t>(angle);
            p.fade = fade ? 1 : 0;
            e.SetPortal(index, p);
        }
        // Reached whether or not the portal was added, so the gesture cannot stay open and take in
        // the edits of later lines.
        e.EndGesture();
        return index >= 0 || Fail(failure, "no portal can be added there");
    }
    if (verb == "move") {
        int32_t n = 0;
        const int32_t count = static_cast<int32_t>(e.doc().portals.size());
        if (!Need(w, 5, 5, "portal move N COL ROW", failure)) return false;
        if (count == 0) return Fail(failure, "the level has no portals");
        if (!Number(w[2], "portal", 0, count - 1, n, failure) || !Tile(w, 3, c, r, failure)) {
            return false;
        }
        // The tile and the record move as one step; a refusal says what is in the way.
        const std::string refusal = DescribePortalMove(e.doc(), n, c, r);
        // Refused here, before the move, because the result of MovePortal is not looked at.
        if (!refusal.empty()) return Fail(failure, refusal);
        e.MovePortal(n, c, r);
        return true;
    }
    if (verb == "arrival") {
        // Where the portal puts the player in its destination: the same tile and angle
        // ranges as `portal add`.
        int32_t n = 0, x = 0, y = 0, angle = 0;
        const int32_t count = static_cast<int32_t>(e.doc().portals.size());
        if (!Need(w, 6, 6, "portal arrival N X Y ANGLE", failure)) return false;
        if (count == 0) return Fail(failure, "the level has no portals");
        if (!Number(w[2], "portal", 0, count - 1, n, failure) ||
            !Number(w[3], "arrival column", 0, kMapSize - 1, x, failure) ||
            !Number(w[4], "arrival row", 0, kMapSize - 1, y, failure) ||
            !Number(w[5], "arrival angle", 0, 511, angle, failure)) {
            return false;
        }
        // Works on a copy and hands it back through SetPortal, so the portal's tile, destination
        // name and fade stay as they are.
        PortalRecord p = e.doc().portals[n];
        p.destX = static_cast<uint16_t>(x);
        p.destY = static_cast<uint16_t>(y);
        p.destAngle = static_cast<uint16_t>(angle);
        e.SetPortal(n, p);
        return true;
    }
    return Fail(failure, "usage: portal add|move|arrival ...");
}

// The clipboard's commands: copy and cut a region, paste it, flip and turn it, and the
// brush size of paint. Cut and paste are one undo step each.
bool BatchRun::Stamps(const std::vector<std::string>& w, Failure& failure) {
    LevelEdit& e = session_.edit;
    const std::string& command = w[0];
    int32_t c = 0, r = 0, c1 = 0, r1 = 0;
    std::string error;
    if (command == "copy" || command == "cut") {
        // Held in a named string because Need takes a plain pointer, which has to stay valid
        // through the call.
        const std::string usage = command + " COL0 ROW0 COL1 ROW1";
        if (!Need(w, 5, 5, usage.c_str(), failure) || !Tile(w, 1, c, r, failure) ||
            !Tile(w, 3, c1, r1, failure)) {
            return false;
        }
        // Filled locally and moved to the clipboard only on success, so a refused copy or cut does
        // not spoil what was taken before.
        Stamp stamp;
        bool ok = true;
        if (command == "copy") {
            ok = CopyStamp(e.doc(), c, r, c1, r1, stamp, error);
        } else {
            e.Apply("cut", [&](LevelDocument& d) {
                ok = CutStamp(d, c, r, c1, r1, stamp, error);
                // The result is returned to Apply and also kept in `ok`, which lets the code below
                // report the reason held in `error`.
                return ok;
            });
        }
        if (!ok) return Fail(failure, error);
        clipboard_ = std::move(stamp);
        return true;
    }
    if (command == "paste") {
        // The corner may lie off the map: what falls outside is left out and said.
        if (!Need(w, 3, 3, "paste COL ROW", failure) ||
            !Number(w[1], "column", -kMapSize + 1, kMapSize - 1, c, failure) ||
            !Number(w[2], "row", -kMapSize + 1, kMapSize - 1, r, failure)) {
            return false;
        }
        if (clipboard_.Empty())
            return Fail(failure, "nothing to paste: copy or cut a region first");
        PasteResult result;
        e.Apply("paste",
                [&](LevelDocument& d) { return PasteStamp(d, clipboard_, c, r, result, error); });
        // Success is judged by the error text and not by what Apply returns, so PasteStamp must
        // leave `error` empty when it succeeds.
        if (!error.empty()) return Fail(failure, error);
        // Tiles over the edge are only a note in the output; the paste still counts as done and
        // the script goes on.
        if (result.clippedTiles > 0) {
            out_ += "paste: " + std::to_string(result.clippedTiles) +
                    " tiles beyond the map's edge left out\n";
        }
        return true;
    }
    if (command == "flip") {
        if (!Need(w, 2, 2, "flip x|y", failure)) return false;
        if (w[1] != "x" && w[1] != "y") return Fail(failure, "usage: flip x|y");
        if (clipboard_.Empty()) return Fail(failure, "nothing to flip: copy or cut a region first");
        // Flip and rotate change the clipboard and not the level, so they make no undo step and
        // show only at the next paste.
        clipboard_ = w[1] == "x" ? FlipStampX(clipboard_) : FlipStampY(clipboard_);
        return true;
    }
    if (command == "rotate") {
        if (!Need(w, 1, 1, "rotate", failure)) return false;
        if (clipboard_.Empty())
            return Fail(failure, "nothing to rotate: copy or cut a region first");
        clipboard_ = RotateStampClockwise(clipboard_);
        return true;
    }
    // brush N
    if (!Need(w, 2, 2, "brush N", failure)) return false;
    // Reached for `brush` alone, since Run sends just six commands here and the other five have
    // returned. A size out of range leaves the old brush in place.
    return Number(w[1], "brush size", kMinBrush, kMaxBrush, brush_, failure);
}

// Expects at least one word, which the caller ensures by skipping empty lines. `open` and `new`
// are handled before the Level check because they are what provides a level; every other command
// needs one.
bool BatchRun::Run(const std::vector<std::string>& w, Failure& failure) {
    const std::string& command = w[0];
    LevelEdit& e = session_.edit;
    int32_t c = 0, r = 0, c1 = 0, r1 = 0;
    uint8_t code = 0;
    if (command == "open") return Need(w, 2, 2, "open PATH", failure) && Open(w[1], failure);
    if (command == "new") {
        if (!Need(w, 2, 2, "new PATH", failure)) return false;
        const LevelPaths paths = PathsForLevel(w[1], assetsDir_);
        // Either half of the pair is enough to refuse, so `new` does not take the name of a level
        // that exists only as a source or only as a level file.
        if (PathExists(paths.txt) || PathExists(paths.dat)) {
            return Fail(failure, w[1] + ": a level is there already; open it to change it");
        }
        session_.StartNewAt(paths);
        Opened();
        return true;
    }
    if (!Level(failure)) return false;
    if (command == "paint") {
        if (!Need(w, 4, 4, "paint COL ROW CODE", failure) || !Tile(w, 1, c, r, failure) ||
            !Code(w[3], code, failure)) {
            return false;
        }
        if (brush_ == 1) {
            e.SetTile(c, r, code);
        } else {
            e.PaintTiles(BrushTiles(c, r, brush_), code, "paint");
        }
        return true;
    }
    if (command == "copy" || command == "cut" || command == "paste" || command == "flip" ||
        command == "rotate" || command == "brush") {
        return Stamps(w, failure);
    }
    if (command == "rect") {
        const char* usage = "rect COL0 ROW0 COL1 ROW1 CODE [outline]";
        if (!Need(w, 6, 7, usage, failure) || !Tile(w, 1, c, r, failure) ||
            !Tile(w, 3, c1, r1, failure) || !Code(w[5], code, failure)) {
            return false;
        }
        if (w.size() == 7 && w[6] != "outline")
            return Fail(failure, std::string("usage: ") + usage);
        // The last argument asks for a filled rectangle: 6 words mean no `outline` was given, 7
        // mean only the border is painted.
        e.FillRect(c, r, c1, r1, code, w.size() == 6);
        return true;
    }
    if (command == "fill") {
        if (!Need(w, 4, 4, "fill COL ROW CODE", failure) || !Tile(w, 1, c, r, failure) ||
            !Code(w[3], code, failure)) {
            return false;
        }
        e.FloodFill(c, r, code);
        return true;
    }
    if (command == "sprite") return Sprite(w, failure);
    if (command == "portal") return Portal(w, failure);
    if (command == "start") {
        int32_t angle = 0;
        if (!Need(w, 4, 4, "start COL ROW ANGLE", failure) || !Tile(w, 1, c, r, failure) ||
            !Number(w[3], "angle", 0, 511, angle, failure)) {
            return false;
        }
        e.SetStart(c, r, angle);
        return true;
    }
    if (command == "undo" || command == "redo") {
        if (!Need(w, 1, 1, command == "undo" ? "undo" : "redo", failure)) return false;
        // Undoing or redoing past the end of the history is an error and stops the script, so a
        // miscounted `undo` does not pass unnoticed.
        if (command == "undo" ? e.Undo() : e.Redo()) return true;
        return Fail(failure, "nothing to " + command);
    }
    if (command == "save") {
        if (!Need(w, 1, 1, "save", failure)) return false;
        if (session_.untitled) return Fail(failure, "the level has no name: use save-as PATH");
        return Save(session_.paths, failure);
    }
    if (command == "save-as") {
        if (!Need(w, 2, 2, "save-as PATH", failure)) return false;
        const LevelPaths where = PathsForLevel(w[1], assetsDir_);
        // Done before the session is renamed, so a rejected level does not take the new name.
        // After it succeeds, a plain `save` goes to the new pair.
        if (!Save(where, failure)) return false;
        session_.paths = where;
        session_.untitled = false;
        Opened();
        return true;
    }
    if (command == "check") {
        if (!Need(w, 1, 1, "check", failure)) return false;
        Check();
        return true;
    }
    return Fail(failure, "unknown command '" + Printable(command) + "'");
}

// Runs once, after the last line. It stops at the first pair that cannot be saved; pairs before it
// are already on disk and listed in the output.
bool BatchRun::WriteSaves(std::string& err) {
    for (const PendingSave& s : saves_) {
        const SaveOutcome outcome = SaveLevelPair(s.paths, s.doc, s.sourceText, false, false);
        if (!outcome.ok) {
            err += DescribeSave(s.paths, outcome) + "\n";
            return false;
        }
        out_ += DescribeSave(s.paths, outcome) + "\n";
    }
    return true;
}

// The words of a line up to a '#' that begins a word.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        // A '#' counts only where a word would begin: `fill 1 2 3 # lake` gives four words, while
        // `a#b` stays one word.
        if (at >= line.size() || line[at] == '#') break;
        // Words end at blanks and there is no quoting, so a path with a space in it becomes two
        // words.
        const size_t end = line.find_first_of(" \t\r", at);
        words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? line.size() : end;
    }
    return words;
}

} // namespace

// Returns 0 when every line ran and every save was written, otherwise 1 with the reason added to
// `err`.
int RunBatchScript(const std::string& scriptName, const std::string& text, const std::string& level,
                   const std::string& assetsDir, std::string& out, std::string& err) {
    BatchRun run(assetsDir, out);
    Failure failure;
    if (!level.empty() && !run.Open(level, failure)) {
        err += failure.message + "\n";
        return 1;
    }
    size_t lineNumber = 0;
    for (size_t at = 0; at < text.size();) {
        // find gives npos, the largest size_t, when no newline is left, so the minimum makes the
        // last line end at the end of the text.
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // Counted before empty lines are skipped, so the number in an error matches the line in
        // the script.
        ++lineNumber;
        const std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        if (!run.Run(words, failure)) {
            err += scriptName + ":" + std::to_string(lineNumber) + ": " + failure.message +
                   "; nothing is saved\n";
            return 1;
        }
    }
    // The only call that writes levels; a failed line has returned before it, which is what
    // "nothing is saved" in the message rests on.
    return run.WriteSaves(err) ? 0 : 1;
}
