// SPDX-License-Identifier: MIT
// Saving an edited level into its source: each kind of edit changes exactly the lines it
// should (comments, spacing and number spelling elsewhere untouched), a save without an
// edit gives back every byte, and whatever the edit the text builds the edited level.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/level_document.h"
#include "common/level_source_rewrite.h"
#include "common/level_text.h"
#include "world/scene_script.h"

namespace {

namespace fs = std::filesystem;

// Runs the source rewriter over a hand-written level text and two asset files. Typically a test
// parses a text into a LevelDocument, edits that document through its fields, and gives the
// original text and the document to the rewriter. The result is held against the original with
// literal substitutions made by Replaced, or parsed again and compared as encoded bytes. Edits and
// text forms sit in two tables that are crossed, so an expected change is spelt once, against
// kSource, and then put into each form. The asset paths start from this source's own location.
const fs::path kAssets = fs::path(__FILE__).parent_path().parent_path() / "assets";

// Binary mode keeps CR LF pairs as they are on Windows, which a byte comparison needs. A file that
// cannot be opened gives an empty string and no error here.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Rows() {
    std::string rows;
    for (int r = 0; r < 32; ++r) {
        std::string row =
            (r == 0 || r == 31) ? std::string(32, '1') : "1" + std::string(30, '.') + "1";
        // Row 1 spells its 30 inner tiles as 0 where the other rows use a dot, so an edit that
        // respells the whole row instead of patching one character shows in the comparison.
        if (r == 1) row = "1" + std::string(30, '0') + "1   # the hall, its floor written 0";
        rows += row + "\n";
    }
    return rows;
}

// Hand-formatted: comments on every kind of line, hex and decimal spellings, spacing
// the printer would not write.
const std::string kSource = "# A small room.\n"
                            "version 4\n"
                            "start  2 3 0     # by the door\n"
                            "ceiling 0x2c3440\n"
                            "floor 3813414\n"
                            "flags 0\n"
                            "\n"
                            "map\n" +
                            Rows() +
                            "\n"
                            "# Lamps.\n"
                            "sprite 416 160 10 0x10000   # left lamp\n"
                            "sprite 0x1A0 288 10 65536   # right lamp\n"
                            "sprite 96 96 11 0xC000\n"
                            "\n"
                            "portal 15 4 \"map.dat\" 15 12 384 0   # hidden\n"
                            "\n"
                            "event 0 caption 0 120\n"
                            "event 200 end   # done\n"
                            "\n"
                            "message 0 \"Welcome.\"   # greeting\n"
                            "message 1 \"wind.wav\"\n";

LevelDocument Parse(const std::string& text) {
    LevelDocument doc;
    std::string error;
    EXPECT_TRUE(ParseLevelText(text, doc, error)) << error;
    return doc;
}

// `text` with each `from` replaced by its `to` (each must occur).
std::string Replaced(std::string text,
                     const std::vector<std::pair<std::string, std::string>>& changes) {
    for (const auto& [from, to] : changes) {
        // Takes the first occurrence in the text as already changed, so `from` has to be long
        // enough to be unique and the order of the pairs counts: once the line of message 0 is
        // gone, "message 1" can become "message 0".
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

// The zeroed struct and the size minus one leave at least one terminating zero, whatever the
// length; longer text is cut. The zeros behind the text matter, because bytes after the terminator
// are part of what gets encoded.
SceneMessage Message(const char* text) {
    SceneMessage m{};
    std::strncpy(m.text, text, sizeof(m.text) - 1);
    return m;
}

struct EditCase {
    const char* name;
    std::function<void(LevelDocument&)> edit;
    std::vector<std::pair<std::string, std::string>> expected; // changes to kSource
};

const std::string kRow1 = "1" + std::string(30, '0') + "1   # the hall";

// Tiles are indexed row * 32 + column. Painting 1 * 32 + 5 = 37 is row 1, column 5: a 1, 4 zeros,
// the 3, 25 zeros and the closing 1 make 32 characters again. In the last case 1 * 32 + 2 = 34
// gets code 0x20, which one map character cannot express, so the row shows '?' and a line of its
// own gives column 2, row 1, code 32.
const std::vector<EditCase> kEditCases = {
    {"paint a tile: its row only, the other zeros kept",
     [](LevelDocument& d) { d.tiles[1 * 32 + 5] = 3; },
     {{kRow1, "1" + std::string(4, '0') + "3" + std::string(25, '0') + "1   # the hall"}}},
    {"add a sprite: after the last one",
     [](LevelDocument& d) {
         d.sprites.push_back({640, 640, 12, 0x10000, 0, 0});
     },
     {{"sprite 96 96 11 0xC000\n", "sprite 96 96 11 0xC000\nsprite 640 640 12 0x10000\n"}}},
    {"move a sprite: its fields as spelt, its comment",
     [](LevelDocument& d) { d.sprites[1].x = 500; },
     {{"sprite 0x1A0 288 10 65536   # right lamp", "sprite 500 288 10 65536   # right lamp"}}},
    {"delete the first sprite: its line and comment",
     [](LevelDocument& d) { d.sprites.erase(d.sprites.begin()); },
     {{"sprite 416 160 10 0x10000   # left lamp\n", ""}}},
    {"delete a sprite in the middle",
     [](LevelDocument& d) { d.sprites.erase(d.sprites.begin() + 1); },
     {{"sprite 0x1A0 288 10 65536   # right lamp\n", ""}}},
    {"add a portal",
     [](LevelDocument& d) {
         // Value initialisation zeroes destAngle, which nothing sets below and which appears as
         // the 0 before the fade of 1, and it clears the bytes of destName that strcpy does not
         // reach.
         PortalRecord p{};
         p.tileX = 31;
         p.tileY = 3;
         std::strcpy(p.destName, "gallery.dat");
         p.destX = 2;
         p.destY = 15;
         p.fade = 1;
         d.portals.push_back(p);
     },
     {{"# hidden\n", "# hidden\nportal 31 3 \"gallery.dat\" 2 15 0 1\n"}}},
    {"delete the portal",
     [](LevelDocument& d) { d.portals.clear(); },
     {{"portal 15 4 \"map.dat\" 15 12 384 0   # hidden\n", ""}}},
    {"insert an event between two",
     [](LevelDocument& d) {
         d.events.insert(d.events.begin() + 1, {100, OpWait, 0, 30, 0, 0});
     },
     {{"event 0 caption 0 120\n", "event 0 caption 0 120\nevent 100 wait 30\n"}}},
    {"change an event in place",
     [](LevelDocument& d) { d.events[1].tick = 300; },
     {{"event 200 end   # done", "event 300 end   # done"}}},
    {"delete a message with its comment: the next one renumbered",
     [](LevelDocument& d) {
         // The later message moves from slot 1 to slot 0, so its line changes although its text
         // does not: slots in a source have to run in order, and a leftover "message 1" would be
         // refused.
         d.messages.erase(d.messages.begin());
         d.events[0].p1 = 5; // the caption's slot is just a field
     },
     {{"message 0 \"Welcome.\"   # greeting\n", ""},
      {"message 1 \"wind.wav\"", "message 0 \"wind.wav\""},
      {"event 0 caption 0 120", "event 0 caption 5 120"}}},
    {"change a message's text: its comment stays",
     [](LevelDocument& d) { d.messages[0] = Message("Hello, \"you\"."); },
     {{"message 0 \"Welcome.\"   # greeting", "message 0 \"Hello, \\\"you\\\".\"   # greeting"}}},
    {"the start pose: spacing and comment kept",
     [](LevelDocument& d) { d.startX = 4; },
     {{"start  2 3 0     # by the door", "start  4 3 0     # by the door"}}},
    {"colours: only the changed one, a new header field after its predecessor",
     [](LevelDocument& d) {
         d.floorColour = 0x112233;
         d.reserved = 7;
     },
     {{"floor 3813414", "floor 0x112233"}, {"flags 0\n", "flags 0\nreserved 0x7\n"}}},
    {"a code above 15: '?' and a tile line after the map",
     [](LevelDocument& d) { d.tiles[1 * 32 + 2] = 0x20; },
     {{kRow1, "10?" + std::string(28, '0') + "1   # the hall"},
      {"11111111111111111111111111111111\n\n# Lamps.",
       "11111111111111111111111111111111\ntile 2 1 32\n\n# Lamps."}}},
};

// The same source with other line ends, a byte-order mark, tabs: every edit gives the
// same text in that form.
struct Form {
    const char* name;
    // Applied to the source before the rewrite and to the expected text after the substitutions,
    // so lines the rewriter adds must already carry the form's line ends.
    std::function<std::string(const std::string&)> apply;
};

const std::vector<Form> kForms = {
    {"as written", [](const std::string& s) { return s; }},
    {"CR LF",
     [](const std::string& s) {
         std::string out;
         for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return out;
     }},
    {"byte-order mark",
     [](const std::string& s) {
         std::string out = "\xEF\xBB\xBF";
         return out.append(s);
     }},
    {"tabs before comments",
     [](const std::string& s) {
         std::string out;
         for (size_t i = 0; i < s.size(); ++i) {
             // Only the three spaces directly before '#' turn into a tab. The start line has five,
             // so two spaces remain and then the tab. Skipping 2 more below, plus the loop's own
             // step, passes all three.
             const bool spaces = s.compare(i, 4, "   #") == 0;
             out += spaces ? '\t' : s[i];
             if (spaces) i += 2;
         }
         return out;
     }},
};

} // namespace

TEST(LevelSourceRewrite, EachEditChangesItsLinesOnly) {
    for (const Form& form : kForms) {
        const std::string source = form.apply(kSource);
        for (const EditCase& c : kEditCases) {
            SCOPED_TRACE(std::string(form.name) + ": " + c.name);
            LevelDocument doc = Parse(source);
            c.edit(doc);
            const std::string text = RewriteLevelSource(source, doc);
            EXPECT_EQ(text, form.apply(Replaced(kSource, c.expected)));
            // The text check alone would pass if the expected strings in the table were wrong in
            // the same way as the rewriter; parsing the result and comparing encoded bytes ties it
            // to the edited document.
            EXPECT_EQ(EncodeLevel(Parse(text)), EncodeLevel(doc));
        }
    }
}

TEST(LevelSourceRewrite, FirstRecordOfAKindGoesWhereThePrinterPutsIt) {
    const std::string source =
        Replaced(kSource, {{"portal 15 4 \"map.dat\" 15 12 384 0   # hidden\n\n", ""},
                           {"\nevent 0 caption 0 120\nevent 200 end   # done\n", ""}});
    LevelDocument doc = Parse(source);
    PortalRecord p{};
    p.tileX = 3;
    p.tileY = 4;
    std::strcpy(p.destName, "next.dat");
    doc.portals.push_back(p);
    doc.events.push_back({0, OpEnd, 0, 0, 0, 0});
    const std::string text = RewriteLevelSource(source, doc);
    // Both kinds land behind the last sprite, portals before events, each with a blank line and a
    // comment naming its fields in front. The blank line before the messages stays, and the
    // portal's unset fields print as 0.
    EXPECT_EQ(text,
              Replaced(source, {{"sprite 96 96 11 0xC000\n",
                                 "sprite 96 96 11 0xC000\n\n"
                                 "# portal TILEX TILEY \"DESTINATION\" DESTX DESTY ANGLE FADE\n"
                                 "portal 3 4 \"next.dat\" 0 0 0 0\n"
                                 "\n# event TICK OPCODE PARAMETERS\nevent 0 end\n"}}));
}

TEST(LevelSourceRewrite, SavingWithoutAnEditKeepsEveryByte) {
    std::vector<std::pair<std::string, std::string>> sources = {
        {"map.txt", ReadText(kAssets / "map.txt")},
        {"gallery.txt", ReadText(kAssets / "gallery.txt")},
    };
    // ReadText gives an empty string for a missing asset; stopping here tells that apart from a
    // rewriting error.
    ASSERT_GT(sources[0].second.size(), 1000u);
    ASSERT_GT(sources[1].second.size(), 1000u);
    for (const Form& form : kForms) sources.emplace_back(form.name, form.apply(kSource));
    std::string bare = kSource;
    bare.pop_back();
    sources.emplace_back("no final line feed", bare);
    for (const auto& [name, source] : sources) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RewriteLevelSource(source, Parse(source)), source);
    }
}

TEST(LevelSourceRewrite, WhatCannotBeReadIsPrintedAfresh) {
    LevelDocument doc = Parse(kSource);
    doc.sprites.pop_back();
    // One original is empty and one breaks off with a start line of one value where three are
    // needed. Neither yields lines to patch, so the result equals the printer's text.
    for (const std::string& original : {std::string(), std::string("version 4\nstart 1\n")}) {
        EXPECT_EQ(RewriteLevelSource(original, doc), PrintLevelText(doc));
    }
}

TEST(LevelSourceRewrite, AVersionChangeRewritesTheHeaderItNeeds) {
    LevelDocument doc = Parse(kSource);
    doc.version = 3;
    doc.events.clear();
    doc.messages.clear();
    doc.eventCountField = 2; // what version 3 stores and ignores
    std::string text;
    // The in-place call returns whether it succeeded, so a fall back to freshly printed text
    // cannot pass unnoticed here.
    ASSERT_TRUE(RewriteLevelSourceInPlace(kSource, doc, text));
    // The scene flags are read in version 4 only, so their line gets the ignored- name and keeps
    // its value; the stored count of 2 needs a line although the event list is empty. Only the
    // record lines go: the blank lines around them stay, and so does the portal.
    EXPECT_EQ(text, Replaced(kSource, {{"version 4", "version 3"},
                                       {"flags 0\n", "ignored-flags 0\nignored-event-count 2\n"},
                                       {"event 0 caption 0 120\nevent 200 end   # done\n", ""},
                                       {"message 0 \"Welcome.\"   # greeting\n", ""},
                                       {"message 1 \"wind.wav\"\n", ""}}));
}

TEST(LevelSourceRewrite, AddingAfterALastLineWithoutLineFeed) {
    std::string bare = kSource;
    bare.pop_back();
    for (const Form& form : {kForms[0], kForms[1]}) {
        SCOPED_TRACE(form.name);
        const std::string source = form.apply(bare);
        LevelDocument doc = Parse(source);
        doc.messages.push_back(Message("rain.wav"));
        // Applying the form to a lone line feed gives that form's line end, CR LF for the second.
        // The added line gets none after it, as the old last line had none.
        EXPECT_EQ(RewriteLevelSource(source, doc),
                  source + form.apply("\n") + "message 2 \"rain.wav\"");
    }
}

// Random edits of the demo sources: the text always builds the edited level, and it is a
// rewrite, not the printer's text (every comment line is still there, in order).
TEST(LevelSourceRewrite, RandomEditsBuildTheEditedLevel) {
    // A fixed seed and plain remainders give the same edits on every platform, where the standard
    // distributions may differ, so the round named in a failure can be repeated.
    std::mt19937 random(23);
    // n must not be 0, since the remainder would be undefined; the uses below either test for an
    // empty list or pass size() + 1.
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    for (const char* name : {"map.txt", "gallery.txt"}) {
        const std::string source = ReadText(kAssets / name);
        for (int round = 0; round < 150; ++round) {
            SCOPED_TRACE(std::string(name) + " round " + std::to_string(round));
            LevelDocument doc = Parse(source);
            for (uint32_t k = 0, edits = 1 + pick(6); k < edits; ++k) {
                switch (pick(9)) {
                case 0: doc.tiles[pick(1024)] = static_cast<uint8_t>(pick(16)); break;
                case 1:
                    doc.sprites.insert(doc.sprites.begin() + pick(doc.sprites.size() + 1),
                                       {static_cast<int32_t>(pick(2048)),
                                        static_cast<int32_t>(pick(2048)), pick(16), 0x10000, 0, 0});
                    break;
                case 2:
                    if (!doc.sprites.empty())
                        doc.sprites.erase(doc.sprites.begin() + pick(doc.sprites.size()));
                    break;
                case 3:
                    if (!doc.sprites.empty()) doc.sprites[pick(doc.sprites.size())].y += 64;
                    break;
                case 4:
                    if (!doc.portals.empty())
                        doc.portals[pick(doc.portals.size())].destAngle = pick(512);
                    break;
                case 5:
                    if (!doc.events.empty())
                        doc.events.erase(doc.events.begin() + pick(doc.events.size()));
                    break;
                case 6:
                    // Ticks from 0 to 699 land at any position, so they need not ascend; the text
                    // has to keep the order of the list.
                    doc.events.insert(
                        doc.events.begin() + pick(doc.events.size() + 1),
                        {static_cast<uint16_t>(pick(700)), OpWait, 0, pick(60), 0, 0});
                    break;
                case 7:
                    if (!doc.messages.empty())
                        doc.messages.erase(doc.messages.begin() + pick(doc.messages.size()));
                    break;
                default:
                    doc.startAngle = static_cast<uint16_t>(pick(512));
                    doc.ceilingColour = pick(0x1000000);
                    break;
                }
            }
            std::string text;
            ASSERT_TRUE(RewriteLevelSourceInPlace(source, doc, text));
            ASSERT_EQ(EncodeLevel(Parse(text)), EncodeLevel(doc)) << text;
            std::istringstream was(source);
            size_t at = 0;
            for (std::string line; std::getline(was, line);) {
                // Only lines that begin with '#' must survive; a comment behind a record may go
                // with its record.
                if (line.empty() || line[0] != '#') continue;
                at = text.find(line + "\n", at);
                ASSERT_NE(at, std::string::npos) << "comment lost: " << line;
            }
        }
    }
}

// The demo's first level with one tile painted: one line of the file changes, by one byte.
TEST(LevelSourceRewrite, PaintingOneTileOfTheDemoChangesOneByte) {
    const std::string source = ReadText(kAssets / "map.txt");
    LevelDocument doc = Parse(source);
    const int32_t tile = 10 * 32 + 3; // in the store, an empty floor tile
    ASSERT_EQ(doc.tiles[tile], 0);
    doc.tiles[tile] = 4;
    const std::string text = RewriteLevelSource(source, doc);
    // Has to stop the test on a difference, since the loop indexes both texts by one length.
    ASSERT_EQ(text.size(), source.size());
    size_t differing = 0;
    for (size_t i = 0; i < text.size(); ++i) differing += text[i] != source[i] ? 1 : 0;
    EXPECT_EQ(differing, 1u);
}
