// SPDX-License-Identifier: MIT
// What the game takes but will not show or play as the author meant: a sound file or a
// destination level that is not under assets/, walls of the texture pack's slots with no
// pack to fill them, and captions the viewer wraps inside a word or cuts after three
// lines. Found beside the rules, printed as warnings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/level_diagnostic.h"
#include "common/level_document.h"
#include "common/portal_destination.h"

// The assets/ directory the game would read a level's sounds, destinations and texture
// pack from, and the pack found there.
struct LevelAssets {
    std::string directory;   // empty when none was found: files are then not looked up
    bool packFound = false;  // a pack the game takes is installed
    uint32_t packSlots = 0;  // the slots it replaces, 0..packSlots-1
    std::string packProblem; // why a pack that is there is not taken
    // The level's own file name when the level lies in `directory`: a portal back into
    // the level is judged on the level being checked, not on the file it will replace.
    std::string selfName;
    // When set, the destination levels come from here, by the name a portal stores,
    // instead of being read from `directory` on every check (the editor keeps them
    // between its checks); a level that is not there comes back with found = false.
    std::function<JudgedLevel(const std::string& name)> destinations;
};

// The directory of `levelPath` when that directory is called assets (in any letter
// case), otherwise assets/ in the working directory, where the game looks when it runs
// from there.
LevelAssets FindLevelAssets(const std::string& levelPath);

// The file `relative` ("sounds/door.wav") under `directory`, each part of the path
// matched ignoring letter case as the game's file layer does. Returns the path found.
bool FindAssetIgnoringCase(const std::string& directory, const std::string& relative,
                           std::string& found);

// What the scene overlay does to a caption (code page 1251 text) it wraps inside a word
// or cuts after its third line: "loses what follows its third line; the viewer shows it
// as:" and the lines it shows; empty when the caption is shown as written.
std::string DescribeCaptionLayout(const std::string& text);

// The warnings, and the one error found beside them: a portal whose arrival tile in an
// existing destination is a wall (the game takes this level, but refuses the change).
// A missing or rejected destination is a warning: it may be a level still being made.
std::vector<LevelDiagnostic> CheckLevelWarnings(const LevelDocument& doc,
                                                const LevelSourceLines* lines,
                                                const LevelAssets& assets);
