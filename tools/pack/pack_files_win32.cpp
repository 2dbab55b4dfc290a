// SPDX-License-Identifier: MIT
// The directory helpers of the texture-pack verbs on Windows, with CreateDirectoryW and
// RemoveDirectoryW on UTF-8 names; files come and go through common/file_io.h.

#include <windows.h>

#include "pack/pack_files.h"
#include "platform/win32/win32_text.h"

// Creates a directory path one prefix at a time and takes it back on failure, through a list of
// created paths that the caller owns. Parents are appended before children, and removal walks the
// list backwards, because a directory can only be removed once the ones made inside it are gone.
bool MakeDirectories(const std::string& dir, std::vector<std::string>& created,
                     std::string& error) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        // Either separator ends a prefix: "C:\a/b" gives "C:", "C:\a" and "C:\a/b".
        if (at != dir.size() && dir[at] != '/' && dir[at] != '\\') continue;
        const std::string prefix = dir.substr(0, at);
        if (prefix.size() == 2 && prefix[1] == ':') continue; // a drive, "C:"
        if (CreateDirectoryW(taruk_win32::Wide(prefix).c_str(), nullptr)) {
            created.push_back(prefix);
            continue;
        }
        const DWORD code = GetLastError();
        if (code == ERROR_ALREADY_EXISTS) continue;
        error = "cannot create " + prefix + ": " + taruk_win32::SystemText(code);
        RemoveDirectories(created);
        return false;
    }
    // A plain file also gives ERROR_ALREADY_EXISTS above, so the attributes decide whether the
    // path is a directory.
    const DWORD attributes = GetFileAttributesW(taruk_win32::Wide(dir).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error = dir + " exists and is not a directory";
        RemoveDirectories(created);
        return false;
    }
    return true;
}

void RemoveDirectories(std::vector<std::string>& created) {
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        RemoveDirectoryW(taruk_win32::Wide(*it).c_str());
    created.clear();
}
