// SPDX-License-Identifier: MIT
// Fuzz target: the level source format. Input that decodes as a level file must come
// back byte for byte through the text (dump, then build); any other input is read as
// level source text, and whatever builds must decode and print back to the same file.
// The rules in the source's words must agree with the loader: an error exactly when the
// loader rejects the level.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/level_document.h"
#include "common/level_rules.h"
#include "common/level_text.h"
#include "common/level_warnings.h"
#include "world/level_file.h"
#include "world/level_loader.h"

namespace {
void ExpectRoundTrip(const uint8_t* data, size_t size) {
    LevelDocument doc;
    std::string error;
    if (!DecodeLevel(data, size, doc, error)) std::abort();
    LevelDocument again;
    if (!ParseLevelText(PrintLevelText(doc), again, error)) std::abort();
    const std::vector<uint8_t> bytes = EncodeLevel(again);
    if (bytes.size() != size || !std::equal(bytes.begin(), bytes.end(), data)) std::abort();

    static LoaderStaging staging;
    ByteSource source = MemorySource(data, size);
    StagedLevel staged;
    const bool accepted =
        ParseLevel(source, staging, kUseStartPose, 0, 0, staged).error == LevelError::None;
    if (accepted != (CountErrors(CheckLevelRules(doc, nullptr)) == 0)) std::abort();
    CheckLevelWarnings(doc, nullptr, LevelAssets{});
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LevelDocument doc;
    std::string error;
    if (DecodeLevel(data, size, doc, error)) {
        ExpectRoundTrip(data, size);
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (ParseLevelText(text, doc, error)) {
        const std::vector<uint8_t> bytes = EncodeLevel(doc);
        ExpectRoundTrip(bytes.data(), bytes.size());
    }
    return 0;
}
