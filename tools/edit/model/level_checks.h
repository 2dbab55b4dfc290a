// SPDX-License-Identifier: MIT
// The live checks of the editor: the game's own rules for a level (each one a document
// breaks, in the words `taruk-level check` uses) and the warnings for what
// the game accepts but the author probably did not mean, each tied to what it is about.
// This file and its .cpp are the one place that reaches the rule checks of the tools.
#pragma once

#include <string>
#include <vector>

#include "common/level_document.h"
#include "level_edit.h"

struct LevelProblem {
    bool error = false;       // an error of the checks (shown as one)
    bool destination = false; // about a portal's destination: the game still takes this level
    std::string text;
    EditTarget target;
};

struct CheckContext {
    std::string assetsDir = "assets"; // where destination levels and sounds/ are looked up
    bool packLoaded = false;          // a texture pack fills the slots the generator leaves
};

std::vector<LevelProblem> CheckLevelDocument(const LevelDocument& doc, const CheckContext& ctx);
// True when the game would reject the level: an error about the level itself, not about
// where one of its portals leads.
bool HasErrors(const std::vector<LevelProblem>& problems);
