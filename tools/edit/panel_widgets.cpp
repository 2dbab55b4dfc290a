// SPDX-License-Identifier: MIT
// The directory listing behind the level, sound and pack choices of the panels.
#include "panel_widgets.h"

#include <dirent.h>
#include <strings.h>

namespace edit_panels {

std::vector<std::string> ListFiles(const std::string& dir, const char* extension) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    const size_t n = std::strlen(extension);
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > n && strcasecmp(name.c_str() + name.size() - n, extension) == 0) {
            names.push_back(name);
        }
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace edit_panels
