// SPDX-License-Identifier: MIT
// Rewriting a level source after an edit (see level_source_rewrite.h): the original is
// parsed once with the layout of its lines, the edited document is compared with what
// it parsed to, and only the lines of what differs change. The result is parsed again;
// if it does not build the edited level, the printer's text is used instead.
#include "common/level_source_rewrite.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/level_source_layout.h"
#include "common/level_text.h"
#include "common/level_text_statements.h"

namespace {

// Beyond this many cells the record lists are not aligned by their longest common run:
// what differs between the common start and end is then rewritten pairwise.
constexpr size_t kMaxAlignCells = size_t{1} << 22;

// The original's lines being edited. Text is a line without its line feed (a carriage
// return stays with it); new lines go before or after an original line.
struct Line {
    std::string text;
    SourceLine layout;
    bool removed = false;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

struct Editor {
    const std::string& original;
    const LevelDocument& was;
    const LevelDocument& edited;
    LevelSourceLayout layout;
    std::vector<Line> lines;
    bool crlf = false; // the source's lines end with a carriage return and a line feed

    Editor(const std::string& source, const LevelDocument& from, const LevelDocument& to,
           LevelSourceLayout&& l)
        : original(source), was(from), edited(to), layout(std::move(l)) {
        for (const SourceLine& at : layout.lines) {
            Line line;
            line.text = original.substr(at.begin, at.end - at.begin);
            line.layout = at;
            lines.push_back(std::move(line));
        }
        crlf = !lines.empty() && !lines[0].text.empty() && lines[0].text.back() == '\r';
    }

    std::string NewLine(const std::string& code) const { return crlf ? code + "\r" : code; }

    // The line holding a statement, or -1.
    int32_t Find(SourceStatement statement, int32_t index = -1) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            const SourceLine& at = lines[i].layout;
            if (at.statement == statement && (index < 0 || at.index == index)) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }

    // The statement of a line in the printer's words, keeping the line's indentation and
    // comment, and the author's spelling of every value that did not change.
    void Rewrite(size_t i, const std::string& code) {
        Line& line = lines[i];
        const size_t from = line.layout.codeBegin - line.layout.begin;
        const size_t to = line.layout.codeEnd - line.layout.begin;
        const std::string kept = KeepSpelling(line.text.substr(from, to - from), code);
        line.text = line.text.substr(0, from) + kept + line.text.substr(to);
    }

    static bool SameValue(const SourceToken& a, const SourceToken& b) {
        if (a.quoted != b.quoted) return false;
        if (a.quoted) return a.text == b.text;
        int64_t x = 0;
        int64_t y = 0;
        if (SourceTokenNumber(a, x) && SourceTokenNumber(b, y)) return x == y;
        return a.text == b.text;
    }

    // `code` with the old statement's spacing and its spelling of each value they share,
    // when both have the same number of tokens (a field that is a number reads the same
    // in decimal or hex, so keeping the old spelling keeps the value).
    static std::string KeepSpelling(const std::string& old, const std::string& code) {
        std::vector<SourceToken> a;
        std::vector<SourceToken> b;
        if (!TokenizeSourceLine(old, a) || !TokenizeSourceLine(code, b) || a.size() != b.size()) {
            return code;
        }
        std::string out;
        for (size_t k = 0; k < a.size(); ++k) {
            if (k > 0) out += old.substr(a[k - 1].end, a[k].begin - a[k - 1].end);
            const SourceToken& t = SameValue(a[k], b[k]) ? a[k] : b[k];
            const std::string& from = SameValue(a[k], b[k]) ? old : code;
            out += from.substr(t.begin, t.end - t.begin);
        }
        return out;
    }

    // ----- header statements

    void Header() {
        static constexpr SourceStatement kOrder[] = {
            SourceStatement::Version,
            SourceStatement::Width,
            SourceStatement::Height,
            SourceStatement::Start,
            SourceStatement::Ceiling,
            SourceStatement::Floor,
            SourceStatement::Flags,
            SourceStatement::IgnoredPortalCount,
            SourceStatement::IgnoredEventCount,
            SourceStatement::IgnoredMessageCount,
            SourceStatement::Reserved,
        };
        LevelDocument absent; // what a source without the statement holds
        absent.version = edited.version;
        for (size_t k = 0; k < std::size(kOrder); ++k) {
            const SourceStatement statement = kOrder[k];
            const std::string now = PrintHeaderStatement(edited, statement);
            if (PrintHeaderStatement(was, statement) == now) continue;
            const int32_t at = Find(statement);
            if (at >= 0) {
                if (now.empty()) {
                    lines[at].removed = true;
                } else {
                    Rewrite(static_cast<size_t>(at), now);
                }
                continue;
            }
            if (now.empty() || now == PrintHeaderStatement(absent, statement)) continue;
            // After the nearest statement the printer writes before it (the version at least).
            int32_t anchor = -1;
            for (size_t j = k; j-- > 0 && anchor < 0;) anchor = Find(kOrder[j]);
            if (anchor >= 0) lines[anchor].after.push_back(NewLine(now));
        }
    }

    // ----- the map and its tile lines

    void MapRows() {
        for (int32_t row = 0; row < kMapSize; ++row) {
            const int32_t at = Find(SourceStatement::MapRow, row);
            if (at < 0) continue;
            Line& line = lines[at];
            const size_t from = line.layout.codeBegin - line.layout.begin;
            for (int32_t column = 0; column < kMapSize; ++column) {
                const int32_t i = row * kMapSize + column;
                const char before = LevelTileChar(was.tiles[i]);
                const char after = LevelTileChar(edited.tiles[i]);
                // An unchanged tile keeps its character ('0' or '.', 'a' or 'A').
                if (before != after || (after == '?' && was.tiles[i] != edited.tiles[i])) {
                    line.text[from + static_cast<size_t>(column)] = after;
                }
            }
        }
    }

    void TileLines() {
        int32_t last = Find(SourceStatement::MapRow, kMapSize - 1);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].layout.statement == SourceStatement::Tile) last = static_cast<int32_t>(i);
        }
        for (int32_t i = 0; i < kTileCount; ++i) {
            const bool had = was.tiles[i] > kMaxTileCode;
            const bool has = edited.tiles[i] > kMaxTileCode;
            if (!had && !has) continue;
            if (had && has && was.tiles[i] == edited.tiles[i]) continue;
            const int32_t at = Find(SourceStatement::Tile, i);
            const std::string code = PrintTileStatement(i, edited.tiles[i]);
            if (at >= 0 && has) {
                Rewrite(static_cast<size_t>(at), code);
            } else if (at >= 0) {
                lines[at].removed = true;
            } else if (has && last >= 0) {
                lines[last].after.push_back(NewLine(code));
            }
        }
    }

    // ----- record lists

    // Pairs of (old index, new index) the two lists have in common, in order: the longest
    // such run, so that one record removed or added leaves every other line alone.
    template <typename Record>
    static std::vector<std::pair<size_t, size_t>> Align(const std::vector<Record>& a,
                                                        const std::vector<Record>& b) {
        auto same = [&](size_t i, size_t j) {
            return std::memcmp(&a[i], &b[j], sizeof(Record)) == 0;
        };
        std::vector<std::pair<size_t, size_t>> kept;
        size_t head = 0;
        while (head < a.size() && head < b.size() && same(head, head)) {
            kept.emplace_back(head, head);
            ++head;
        }
        size_t tail = 0;
        while (tail + head < a.size() && tail + head < b.size() &&
               same(a.size() - 1 - tail, b.size() - 1 - tail)) {
            ++tail;
        }
        const size_t n = a.size() - head - tail;
        const size_t m = b.size() - head - tail;
        if (n > 0 && m > 0 && (n + 1) * (m + 1) <= kMaxAlignCells) {
            // lcs[i][j]: the longest common run of a[head+i..] and b[head+j..].
            std::vector<uint32_t> lcs((n + 1) * (m + 1), 0);
            auto cell = [&](size_t i, size_t j) -> uint32_t& { return lcs[i * (m + 1) + j]; };
            for (size_t i = n; i-- > 0;) {
                for (size_t j = m; j-- > 0;) {
                    cell(i, j) = same(head + i, head + j)
                                     ? cell(i + 1, j + 1) + 1
                                     : std::max(cell(i + 1, j), cell(i, j + 1));
                }
            }
            size_t i = 0;
            size_t j = 0;
            while (i < n && j < m) {
                if (same(head + i, head + j)) {
                    kept.emplace_back(head + i, head + j);
                    ++i;
                    ++j;
                } else if (cell(i + 1, j) >= cell(i, j + 1)) {
                    ++i;
                } else {
                    ++j;
                }
            }
        }
        for (size_t k = tail; k > 0; --k) kept.emplace_back(a.size() - k, b.size() - k);
        return kept;
    }

    // Where the first record of a kind goes when the source has none: after the last
    // line of what the printer writes before it, after a blank line and its heading.
    void FirstOfKind(SourceStatement statement, const std::vector<std::string>& records) {
        int32_t anchor = -1;
        for (size_t i = 0; i < lines.size(); ++i) {
            const SourceStatement s = lines[i].layout.statement;
            if (s != SourceStatement::None && s < statement) anchor = static_cast<int32_t>(i);
        }
        if (anchor < 0) return;
        std::vector<std::string>& after = lines[anchor].after;
        after.push_back(NewLine(""));
        after.push_back(NewLine(RecordHeading(statement)));
        for (const std::string& r : records) after.push_back(NewLine(r));
    }

    // The line of each record of a kind in the original.
    std::vector<int32_t> LinesOf(SourceStatement statement, size_t count) const {
        std::vector<int32_t> lineOf(count, -1);
        for (size_t i = 0; i < lines.size(); ++i) {
            const SourceLine& at = lines[i].layout;
            if (at.statement == statement && at.index >= 0 &&
                static_cast<size_t>(at.index) < count) {
                lineOf[static_cast<size_t>(at.index)] = static_cast<int32_t>(i);
            }
        }
        return lineOf;
    }

    // A new record: after the record before it in the result, or before the next one
    // when it comes first.
    void Add(int32_t previous, int32_t next, const std::string& code) {
        if (previous >= 0) {
            lines[previous].after.push_back(NewLine(code));
        } else {
            lines[next].before.push_back(NewLine(code));
        }
    }

    // The records of one kind: kept ones stay, a record replaced in place is that line
    // rewritten, one removed takes its line with it, a new one goes after the record
    // before it (before the first one when it comes first).
    template <typename Record, typename Print>
    void Records(SourceStatement statement, const std::vector<Record>& a,
                 const std::vector<Record>& b, Print print) {
        if (a.empty()) {
            std::vector<std::string> added;
            for (size_t j = 0; j < b.size(); ++j) added.push_back(print(j, b[j]));
            if (!added.empty()) FirstOfKind(statement, added);
            return;
        }
        const std::vector<int32_t> lineOf = LinesOf(statement, a.size());
        std::vector<std::pair<size_t, size_t>> kept = Align(a, b);
        kept.emplace_back(a.size(), b.size()); // the end of both lists
        size_t i = 0;
        size_t j = 0;
        int32_t previous = -1; // the line of the record before, in the result
        for (const auto& [ki, kj] : kept) {
            for (; i < ki && j < kj; ++i, ++j) {
                Rewrite(static_cast<size_t>(lineOf[i]), print(j, b[j]));
                previous = lineOf[i];
            }
            for (; i < ki; ++i) lines[lineOf[i]].removed = true;
            for (; j < kj; ++j) Add(previous, lineOf[ki < a.size() ? ki : 0], print(j, b[j]));
            if (ki == a.size()) break;
            // A kept record: only its slot number can change (messages).
            const std::string now = print(kj, b[kj]);
            if (now != print(ki, a[ki])) Rewrite(static_cast<size_t>(lineOf[ki]), now);
            previous = lineOf[ki];
            ++i;
            ++j;
        }
    }

    void AllRecords() {
        Records(SourceStatement::Sprite, was.sprites, edited.sprites,
                [](size_t, const SpriteRecord& r) { return PrintSpriteStatement(r); });
        Records(SourceStatement::Portal, was.portals, edited.portals,
                [](size_t, const PortalRecord& r) { return PrintPortalStatement(r); });
        Records(SourceStatement::Event, was.events, edited.events,
                [](size_t, const SceneEvent& r) { return PrintEventStatement(r); });
        Records(SourceStatement::Message, was.messages, edited.messages,
                [](size_t k, const SceneMessage& r) { return PrintMessageStatement(k, r); });
    }

    // The lines in order, with the source's byte-order mark and final line feed. In a
    // source whose lines end with CR LF and whose last line has no line feed, that line
    // gains its carriage return when lines are added after it, and the new last line has
    // none.
    std::string Text() const {
        std::vector<const std::string*> out;
        for (const Line& line : lines) {
            for (const std::string& s : line.before) out.push_back(&s);
            if (!line.removed) out.push_back(&line.text);
            for (const std::string& s : line.after) out.push_back(&s);
        }
        const std::string* bare =
            layout.finalLineFeed || lines.empty() ? nullptr : &lines.back().text;
        std::string text = original.substr(0, layout.bodyBegin);
        for (size_t k = 0; k < out.size(); ++k) {
            const bool last = k + 1 == out.size();
            std::string s = *out[k];
            if (crlf && !last && out[k] == bare) s += '\r';
            if (crlf && last && bare != nullptr && out[k] != bare && !s.empty() &&
                s.back() == '\r') {
                s.pop_back();
            }
            text += s;
            if (!last || layout.finalLineFeed) text += '\n';
        }
        return text;
    }
};

bool BuildsTheSame(const std::string& text, const LevelDocument& edited) {
    LevelDocument doc;
    std::string error;
    return ParseLevelText(text, doc, error) && EncodeLevel(doc) == EncodeLevel(edited);
}

} // namespace

bool RewriteLevelSourceInPlace(const std::string& original, const LevelDocument& edited,
                               std::string& text) {
    LevelDocument was;
    LevelSourceLayout layout;
    std::vector<LevelDiagnostic> problems;
    if (original.empty() || !ParseLevelSourceLayout(original, was, layout, problems)) return false;
    if (EncodeLevel(was) == EncodeLevel(edited)) {
        text = original;
        return true;
    }
    Editor editor(original, was, edited, std::move(layout));
    editor.Header();
    editor.MapRows();
    editor.TileLines();
    editor.AllRecords();
    std::string rewritten = editor.Text();
    if (!BuildsTheSame(rewritten, edited)) return false;
    text = std::move(rewritten);
    return true;
}

std::string RewriteLevelSource(const std::string& original, const LevelDocument& edited) {
    std::string text;
    if (!RewriteLevelSourceInPlace(original, edited, text)) return PrintLevelText(edited);
    return text;
}
