// SPDX-License-Identifier: MIT
// The editor's operating-system parts on POSIX: mkdtemp, the tools' posix_spawn child,
// and the fonts Debian installs.
#ifndef _WIN32

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "edit_platform.h"

// Gives the play-test its private directory, file path and child process through plain POSIX
// calls, and leaves the steps that need no work here empty.
bool MakePlayTestDirectory(std::string& dir, std::string& error) {
    // A writable array, because mkdtemp replaces the six X's in place; the directory it creates
    // has mode 0700.
    char pattern[] = "/tmp/taruk-edit-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        // Read straight after the failure, before another call can change errno.
        error = std::strerror(errno);
        return false;
    }
    dir = pattern;
    return true;
}

std::string PlayTestFile(const std::string& dir) {
    return dir + "/playtest.dat";
}

bool StartPlayTest(const std::string& program, const std::string& level, ChildProcess& child,
                   std::string& error, const std::string& workingDir) {
    return StartChild(program, level, child, error, workingDir);
}

void TieChildrenToEditor() {}

void UseStartingConsole() {}

std::vector<std::string> EditorFontFiles() {
    return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/truetype/freefont/FreeSans.ttf"};
}

#endif // _WIN32
