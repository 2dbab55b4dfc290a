// SPDX-License-Identifier: MIT
// The tools' formatted output away from a console: the bytes std::fprintf would write,
// for lines of any length and for text that is not UTF-8, in the order they were written.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/console_text.h"

namespace {

std::string Contents(FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
    return out;
}

TEST(ConsoleText, AFileGetsTheBytesAsFormatted) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const std::string longName(3000, 'x'); // past any buffer a line is first formatted in
    std::fputs("before ", f);
    EXPECT_EQ(ToolPrint(f, "%s: %zu slot%s\n", "Уровни ä/пакет.bin", size_t{2}, "s"),
              static_cast<int>(std::string("Уровни ä/пакет.bin: 2 slots\n").size()));
    EXPECT_EQ(ToolPrint(f, "[%s]\n", longName.c_str()), static_cast<int>(longName.size() + 3));
    ToolWrite(f, std::string_view("\xC3\x28 not UTF-8\n\0end", 17));
    EXPECT_EQ(Contents(f), "before Уровни ä/пакет.bin: 2 slots\n[" + longName + "]\n" +
                               std::string("\xC3\x28 not UTF-8\n\0end", 17));
    std::fclose(f);
}

} // namespace
