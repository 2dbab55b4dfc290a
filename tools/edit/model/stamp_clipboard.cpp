// SPDX-License-Identifier: MIT
// The clipboard's choice between the editor's own stamp and rows from another program.
#include "stamp_clipboard.h"

#include <algorithm>

namespace {

// Windows' clipboard hands line ends back as CR LF.
std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

} // namespace

const std::string& KeepStamp(StampClipboard& clipboard, Stamp stamp) {
    clipboard.text = StampText(stamp);
    clipboard.stamp = std::move(stamp);
    return clipboard.text;
}

bool StampToPaste(const StampClipboard& clipboard, const std::string& systemText, Stamp& stamp,
                  PasteSource& source, std::string& error) {
    const std::string text = WithoutCarriageReturns(systemText);
    const bool ours = text.empty() || text == clipboard.text;
    if (ours && !clipboard.stamp.Empty()) {
        stamp = clipboard.stamp;
        source = PasteSource::Editor;
        return true;
    }
    if (text.empty()) {
        error = "the clipboard is empty: select a region and copy it first";
        return false;
    }
    Stamp rows;
    std::string why;
    if (!ParseStampText(text, rows, why)) {
        error = "the clipboard's text is not map rows: " + why;
        return false;
    }
    stamp = std::move(rows);
    source = PasteSource::Text;
    return true;
}
