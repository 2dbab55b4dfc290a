// SPDX-License-Identifier: MIT
// The editor's clipboard beside the system's: a copy keeps the whole stamp (tiles,
// sprites, portals) and puts its map rows on the system clipboard; a paste takes the
// editor's own stamp while the system clipboard still holds those rows, and otherwise
// the rows another program put there (tiles only).
#pragma once

#include <string>

#include "stamp.h"

struct StampClipboard {
    Stamp stamp;      // the last copy or cut, with its records
    std::string text; // the rows given to the system clipboard with it
};

// Keeps `stamp` as the clipboard's; returns the text for the system clipboard.
const std::string& KeepStamp(StampClipboard& clipboard, Stamp stamp);

// Where a paste's stamp came from.
enum class PasteSource : uint8_t { Editor, Text };

// The stamp a paste puts down, given the system clipboard's text (empty when it holds
// none). The editor's own stamp when the text is what it put there (line ends aside) or
// there is no text; else the map rows of the text. False with `error` saying why when
// neither gives a stamp.
bool StampToPaste(const StampClipboard& clipboard, const std::string& systemText, Stamp& stamp,
                  PasteSource& source, std::string& error);
