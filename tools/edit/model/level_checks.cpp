// SPDX-License-Identifier: MIT
// The editor's checks through the tools' rule checks: every rule of the game's loader
// the document breaks and the warnings beside them, in the words of the level source,
// each turned into the tile or record the editor selects for it.
#include "level_checks.h"

#include "common/level_rules.h"
#include "common/level_warnings.h"
#include "world/texture_bank.h"

namespace {

EditTarget TargetOf(const LevelDiagnostic& d) {
    // The start pose is a header field about a tile; on the map it has a place of its own.
    if (d.message.rfind("start", 0) == 0) return {EditTarget::Start, -1};
    switch (d.subject) {
    case DiagnosticSubject::Tile: return {EditTarget::Tile, d.index};
    case DiagnosticSubject::Sprite: return {EditTarget::Sprite, d.index};
    case DiagnosticSubject::Portal: return {EditTarget::Portal, d.index};
    case DiagnosticSubject::Event: return {EditTarget::Event, d.index};
    case DiagnosticSubject::Message: return {EditTarget::Message, d.index};
    case DiagnosticSubject::Header:
    case DiagnosticSubject::Source: break;
    }
    return {EditTarget::Header, -1};
}

void Append(const std::vector<LevelDiagnostic>& list, std::vector<LevelProblem>& out) {
    for (const LevelDiagnostic& d : list) {
        out.push_back(
            {d.severity == DiagnosticSeverity::Error, d.destination, d.message, TargetOf(d)});
    }
}

} // namespace

std::vector<LevelProblem> CheckLevelDocument(const LevelDocument& doc, const CheckContext& ctx) {
    std::vector<LevelProblem> out;
    Append(CheckLevelRules(doc, nullptr), out);
    LevelAssets assets;
    assets.directory = ctx.assetsDir;
    assets.packFound = ctx.packLoaded;
    assets.packSlots = ctx.packLoaded ? kTextureSlots : 0;
    Append(CheckLevelWarnings(doc, nullptr, assets), out);
    return out;
}

bool HasErrors(const std::vector<LevelProblem>& problems) {
    for (const LevelProblem& p : problems) {
        if (p.error && !p.destination) return true;
    }
    return false;
}
