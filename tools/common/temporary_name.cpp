// SPDX-License-Identifier: MIT
// The writers' temporary names read back: the same rules on every platform.
#include "common/temporary_name.h"

namespace {

// A decimal number of at most nine digits, nothing else in the text.
bool ParseDigits(const std::string& text, long& value) {
    // Nine digits stay below 1,000,000,000, so the value fits even a 32-bit long. Empty text is
    // refused here because the loop would let it through as 0.
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool ParseProcessId(const std::string& text, long& pid) {
    return ParseDigits(text, pid) && pid > 0;
}

} // namespace

bool ParseTemporaryName(const std::string& entry, long& pid, std::string& forName) {
    constexpr char kSuffix[] = ".tmp";
    constexpr size_t kSuffixLength = sizeof kSuffix - 1;
    if (entry.size() <= kSuffixLength ||
        entry.compare(entry.size() - kSuffixLength, kSuffixLength, kSuffix) != 0) {
        return false;
    }
    const std::string stem = entry.substr(0, entry.size() - kSuffixLength);
    // Taken apart from the right, so NAME may hold dots itself: map.dat.412.3.tmp gives the serial
    // 3, the pid 412 and the name map.dat.
    const size_t serialDot = stem.rfind('.');
    if (serialDot == std::string::npos || serialDot == 0) return false;
    long serial = 0;
    if (!ParseDigits(stem.substr(serialDot + 1), serial)) return false;
    const std::string head = stem.substr(0, serialDot);
    constexpr char kShortPrefix[] = ".taruk-";
    // Tested before the general form: the only dot of .taruk-412 is at 0, which the test of pidDot
    // below refuses.
    if (head.rfind(kShortPrefix, 0) == 0) {
        forName.clear();
        return ParseProcessId(head.substr(sizeof kShortPrefix - 1), pid);
    }
    const size_t pidDot = head.rfind('.');
    if (pidDot == std::string::npos || pidDot == 0) return false;
    // Written before the pid is checked, so forName counts only when the result is true.
    forName = head.substr(0, pidDot);
    return ParseProcessId(head.substr(pidDot + 1), pid);
}
