// SPDX-License-Identifier: MIT
// Diagnostics as the tools print them.
#include "common/level_diagnostic.h"

#include <algorithm>

std::string FormatDiagnostic(const std::string& where, const LevelDiagnostic& d) {
    std::string out;
    if (!where.empty()) {
        out = where + ":";
        if (d.line > 0) out += std::to_string(d.line) + ":";
        if (d.line > 0 && d.column > 0) out += std::to_string(d.column) + ":";
        out += " ";
    }
    if (d.severity == DiagnosticSeverity::Warning) out += "warning: ";
    return out + d.message;
}

void SortDiagnostics(std::vector<LevelDiagnostic>& list) {
    std::stable_sort(
        list.begin(), list.end(),
        [](const LevelDiagnostic& a, const LevelDiagnostic& b) { return a.line < b.line; });
}

size_t CountErrors(const std::vector<LevelDiagnostic>& list) {
    // Warnings do not count.
    return static_cast<size_t>(
        std::count_if(list.begin(), list.end(), [](const LevelDiagnostic& d) {
            return d.severity == DiagnosticSeverity::Error;
        }));
}
