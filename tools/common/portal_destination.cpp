// SPDX-License-Identifier: MIT
// The destination checks on the engine's own parse of a level (ParseLevel, as LoadLevel
// runs it): once at the start pose for the level, once at a portal's arrival pose.
#include "common/portal_destination.h"

#include <memory>

#include "common/file_io.h"
#include "common/level_rules.h"
#include "common/level_rules_text.h"
#include "common/level_text_shared.h"
#include "world/level_file.h"
#include "world/level_loader.h"

using level_text::Format;

namespace {

// Larger than any level the header's 16-bit counts can describe.
constexpr uint64_t kLargestLevelBytes =
    kLevelFixedBytes + uint64_t{UINT16_MAX} * (sizeof(SpriteRecord) + sizeof(PortalRecord) +
                                               sizeof(SceneEvent) + sizeof(SceneMessage));

// Runs the loader for its verdict alone: the staging area and the staged level are thrown away on
// return. The source reads from `bytes`, which must stay unchanged during the call.
LevelCheck Parse(const std::vector<uint8_t>& bytes, uint32_t column, uint32_t row, uint32_t angle) {
    auto staging = std::make_unique<LoaderStaging>();
    ByteSource source = MemorySource(bytes.data(), bytes.size());
    StagedLevel staged;
    return ParseLevel(source, *staging, column, row, angle, staged);
}

// The loader's verdict in the words of the rules when they name it, else in its own.
void Judge(JudgedLevel& level) {
    // Not reported: a failed decode only leaves `decoded` false, and the parse below decides
    // whether the level is accepted.
    std::string decodeError;
    level.decoded = DecodeLevel(level.bytes.data(), level.bytes.size(), level.doc, decodeError);
    const LevelCheck c = Parse(level.bytes, kUseStartPose, 0, 0);
    // An empty rejection is how JudgeArrival recognises a level the loader accepts.
    if (c.error == LevelError::None) return;
    // Set first as the fallback. It stands when the bytes could not be decoded, leaving no
    // document to run the rules on, or when the rules find no error of their own.
    level.rejection = DescribeLevelCheck(c);
    if (!level.decoded) return;
    // The first error replaces the loader's wording; warnings are skipped, since they do not
    // explain a rejection. There is no source text here, hence the null lines.
    for (const LevelDiagnostic& d : CheckLevelRules(level.doc, nullptr)) {
        if (d.severity != DiagnosticSeverity::Error) continue;
        level.rejection = d.message;
        return;
    }
}

} // namespace

// The caller has already located the file, so `found` is set before reading. A file that exists
// but cannot be read, or is larger than the limit, is therefore reported as rejected and not as
// missing.
JudgedLevel JudgeLevelFile(const std::string& path) {
    JudgedLevel level;
    level.path = path;
    level.found = true;
    std::string error;
    if (!ReadWholeFile(path, kLargestLevelBytes, "bytes any level can hold", level.bytes, error)) {
        level.rejection = "it cannot be read: " + error;
        return level;
    }
    Judge(level);
    return level;
}

// Encodes the document first so that it goes through the same parse as a file from disk. The path
// stays empty for the caller to fill in.
JudgedLevel JudgeLevelDocument(const LevelDocument& doc) {
    JudgedLevel level;
    level.found = true;
    level.bytes = EncodeLevel(doc);
    Judge(level);
    return level;
}

// The name may take up the whole field with no terminating zero, so the scan stops at the field's
// size.
std::string DestinationName(const PortalRecord& portal) {
    size_t n = 0;
    while (n < sizeof(portal.destName) && portal.destName[n] != 0) ++n;
    return std::string(portal.destName, n);
}

// The checks run from the general to the particular: a missing level has no bytes to parse, and a
// rejected one would fail at any pose, so the arrival is tried only on a level that loads.
PortalVerdict JudgeArrival(const JudgedLevel& level, const PortalRecord& portal,
                           const std::string& shownName) {
    PortalVerdict v;
    if (!level.found) {
        v.fault = DestinationFault::Missing;
        v.reason = shownName + " is not there";
        return v;
    }
    if (!level.rejection.empty()) {
        v.fault = DestinationFault::Rejected;
        v.reason = "the game rejects " + shownName + ": " + level.rejection;
        return v;
    }
    // These bytes already parsed without error at the start pose, so an error now comes from the
    // portal's arrival pose.
    const LevelCheck c = Parse(level.bytes, portal.destX, portal.destY, portal.destAngle);
    if (c.error == LevelError::None) return v;
    // Anything but a refused tile is put down to the pose itself and keeps the loader's wording.
    // PortalWarnings drops this verdict, as the level's own rules report it.
    if (c.error != LevelError::ArrivalTile) {
        v.fault = DestinationFault::ArrivalOutside;
        v.reason = DescribeLevelCheck(c);
        return v;
    }
    v.fault = DestinationFault::ArrivalBlocked;
    // For this error c.value holds the code of the tile at the arrival point, which lets the
    // message name what is in the way.
    v.reason = Format("the arrival tile (%u, %u) in %s is %s, where the game will not put the "
                      "camera; arrive on %s, %s or %s",
                      portal.destX, portal.destY, shownName.c_str(),
                      DescribeTile(static_cast<uint32_t>(c.value)).c_str(),
                      DescribeTile(TileEmpty).c_str(), DescribeTile(TileDoorOpen).c_str(),
                      DescribeTile(TilePortal).c_str());
    return v;
}
