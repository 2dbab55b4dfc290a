// SPDX-License-Identifier: MIT
// A level fixture as the tools' document of it, decoded from the fixture's own bytes, for
// the tests of what the tools and the editor make of a level.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/level_document.h"
#include "level_fixture.h"

inline LevelDocument DocumentOf(const LevelFixture& level) {
    const std::vector<uint8_t> bytes = level.Bytes();
    LevelDocument doc;
    std::string error;
    EXPECT_TRUE(DecodeLevel(bytes.data(), bytes.size(), doc, error)) << error;
    return doc;
}
