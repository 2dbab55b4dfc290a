// SPDX-License-Identifier: MIT
// The first command-line argument: the raw command-line parser and the argv rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/shell.h"
#include "shell/shell_state.h"

namespace {

// Both parsers under test write into a caller's buffer, so Parse and Take give them one with 64
// extra bytes at its end, filled with a known value. After the call the extra bytes must be
// unchanged, and the text up to the first zero byte is the result that the tables compare.
constexpr size_t kGuardBytes = 64;
// Not zero, so a terminator written one byte too far is noticed as well. The cast keeps the value
// a plain char, so comparing it with buffer elements works whether char is signed or not.
constexpr char kGuard = static_cast<char>(0xAB);

// Runs the parser into a guarded buffer and checks that it stays inside its 260 bytes.
std::string Parse(const std::string& line) {
    char buffer[kCommandArgumentBytes + kGuardBytes];
    std::memset(buffer, kGuard, sizeof buffer);
    ParseCommandLine(line.c_str(), buffer);
    for (size_t i = kCommandArgumentBytes; i < sizeof buffer; ++i) {
        EXPECT_EQ(buffer[i], kGuard) << "byte " << i << " written for: " << line;
    }
    // Reads up to the first zero byte. The fill holds none, so even an empty result depends on the
    // parser writing its own terminator.
    return std::string(buffer);
}

std::string Take(const char* argv1) {
    char buffer[kCommandArgumentBytes + kGuardBytes];
    std::memset(buffer, kGuard, sizeof buffer);
    TakeFirstArgument(argv1, buffer);
    for (size_t i = kCommandArgumentBytes; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], kGuard);
    return std::string(buffer);
}

} // namespace

TEST(ParseCommandLine, TableOfCommandLines) {
    struct Case {
        const char* name;
        const char* line;
        const char* argument;
    };
    // A program name without quotes ends only at a blank: in "taruk.exe\tmap2.dat" the tab belongs
    // to the name and no argument is left. Once the name is passed, blanks and tabs both separate.
    const Case cases[] = {
        {"quoted program path with blanks", "\"C:\\Program Files\\Taruk\\taruk.exe\" map2.dat",
         "map2.dat"},
        {"unquoted program and argument", "taruk.exe map2.dat", "map2.dat"},
        {"tab does not end an unquoted program name", "taruk.exe\tmap2.dat", ""},
        {"run of blanks and tabs before the argument", "taruk.exe  \t \t map2.dat", "map2.dat"},
        {"quoted argument keeps blanks and tabs", "taruk.exe \"my level\tone.dat\" x",
         "my level\tone.dat"},
        {"unquoted argument ends at a blank", "taruk.exe map2.dat second.dat", "map2.dat"},
        {"unquoted argument ends at a tab", "taruk.exe map2.dat\tsecond.dat", "map2.dat"},
        {"unquoted argument ends at a quote", "taruk.exe map\"2.dat\"", "map"},
        {"quoted argument ends at its closing quote", "taruk.exe \"map2.dat\"tail", "map2.dat"},
        {"missing closing quote ends at the end", "taruk.exe \"map2 .dat", "map2 .dat"},
        {"empty quoted argument", "taruk.exe \"\" map2.dat", ""},
        {"unclosed quote in the program name", "\"C:\\taruk.exe map2.dat", ""},
        {"argument right after a quoted program name", "\"taruk.exe\"map2.dat", "map2.dat"},
        {"program name only", "taruk.exe", ""},
        {"program name and a blank", "taruk.exe ", ""},
        {"program name and blanks only", "taruk.exe   \t ", ""},
        {"quoted program name only", "\"taruk.exe\"", ""},
        {"empty command line", "", ""},
        {"preview argument", "taruk.exe --preview:TarukPreview1", "--preview:TarukPreview1"},
        {"blank inside a quoted program name is skipped", "\"my taruk.exe\" a b", "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.line), c.argument) << c.name;
}

TEST(ParseCommandLine, NullLineGivesNoArgument) {
    char buffer[kCommandArgumentBytes];
    // Filled with non-zero bytes, so a zero in the first one can only come from the call.
    std::memset(buffer, 'x', sizeof buffer);
    ParseCommandLine(nullptr, buffer);
    EXPECT_EQ(buffer[0], 0);
}

TEST(ParseCommandLine, ArgumentOf258BytesIsKeptAnd259IsDropped) {
    // An argument of 259 bytes and its terminator would still fit in 260, so these two lengths pin
    // the limit itself, not the room in the buffer. One byte too many gives an empty result, not a
    // shortened name.
    const std::string name258(kMaxArgumentLength, 'a');
    const std::string name259(kMaxArgumentLength + 1, 'b');
    // Longer than buffer and guard together (260 + 64 = 324).
    const std::string huge(5000, 'c');
    struct Case {
        const char* name;
        std::string line;
        std::string argument;
    };
    // Quotes do not count towards the length: 258 bytes between them are kept.
    const Case cases[] = {
        {"unquoted 258", "taruk.exe " + name258, name258},
        {"unquoted 258 then more arguments", "taruk.exe " + name258 + " next", name258},
        {"quoted 258", "taruk.exe \"" + name258 + "\"", name258},
        {"unclosed quoted 258", "taruk.exe \"" + name258, name258},
        {"unquoted 259", "taruk.exe " + name259, ""},
        {"quoted 259", "taruk.exe \"" + name259 + "\" next", ""},
        {"5000 bytes", "taruk.exe " + huge, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.line), c.argument) << c.name;
}

TEST(TakeFirstArgument, KeepsUpTo258Bytes) {
    const std::string name258(kMaxArgumentLength, 'a');
    const std::string name259(kMaxArgumentLength + 1, 'b');
    // A null pointer must give an empty string, the same as an empty argument.
    EXPECT_EQ(Take(nullptr), "") << "no argument";
    EXPECT_EQ(Take(""), "") << "empty argument";
    EXPECT_EQ(Take("my level.dat"), "my level.dat") << "blanks are kept";
    EXPECT_EQ(Take(name258.c_str()), name258) << "258 bytes";
    EXPECT_EQ(Take(name259.c_str()), "") << "259 bytes";
}
