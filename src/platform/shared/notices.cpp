// SPDX-License-Identifier: MIT
// Gathering the startup messages for one box and timing the title's message.
#include "platform/shared/notices.h"

bool AddNotice(Notices& n, const char* line, uint32_t now) {
    if (line == nullptr) return false;
    if (!n.windowOpen) {
        if (n.startupLines == kMaxStartupNoticeLines) {
            n.startupDropped += 1;
            return false;
        }
        if (!n.startup.empty()) n.startup += "\n";
        n.startup += line;
        n.startupLines += 1;
        return false;
    }
    n.latest = line;
    n.latestSince = now;
    return true;
}

std::string OpenNoticeWindow(Notices& n) {
    n.windowOpen = true;
    std::string text = n.startup;
    if (n.startupDropped > 0) text += "\n... and " + std::to_string(n.startupDropped) + " more";
    n.startup.clear();
    n.startupLines = 0;
    n.startupDropped = 0;
    return text;
}

bool ExpireNotice(Notices& n, uint32_t now) {
    if (n.latest.empty()) return false;
    // Read as signed: a tick that has just wrapped past zero is still later.
    if (static_cast<int32_t>(now - n.latestSince) < static_cast<int32_t>(kNoticeTitleMs)) {
        return false;
    }
    n.latest.clear();
    return true;
}

std::string NoticeTitle(const Notices& n, const char* base) {
    if (n.latest.empty()) return base;
    return n.latest + " - " + base;
}
