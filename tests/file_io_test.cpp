// SPDX-License-Identifier: MIT
// The tools' file layer: what it refuses to read (directories, FIFOs, files above the
// cap) without blocking or reading them, and the whole-file writer: a link at the target
// or at an old temporary name is never written through, special files are never
// replaced, and a failed write leaves neither a partial file nor a temporary one; the
// check that an output is not one of the inputs, and the clean-up of killed writers' files.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "level_fixture.h"
#include "platform/shared/write_faults.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> Entries() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

} // namespace

TEST(FileIo, ReadsRegularFilesWithinTheirCapOnly) {
    ScopedTempDir dir;
    WriteFileBytes("five.bin", {1, 2, 3, 4, 5});
    fs::create_directory("folder");
    ASSERT_EQ(0, mkfifo("fifo", 0600));
    // A sparse file of 2 GB: refused by its size, never read.
    const int fd = open("huge.bin", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ftruncate(fd, off_t{2} << 30));
    close(fd);

    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ReadWholeFile("five.bin", 5, "bytes", bytes, error)) << error;
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5}));

    struct Case {
        const char* path;
        uint64_t cap;
        const char* error;
    } cases[] = {
        {"five.bin", 4, "has 5 bytes, more than the 4 bytes a test allows"},
        {"huge.bin", kMaxTextFileBytes, "has 2147483648 bytes, more than the 16777216 bytes"},
        {"folder", 100, "is a directory, not a file"},
        {"fifo", 100, "is a FIFO, not a regular file"}, // and the open does not wait for a writer
        {"/dev/null", 100, "is a device, not a regular file"},
        {"missing", 100, "cannot be opened: No such file or directory"},
    };
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(ReadWholeFile(c.path, c.cap, "bytes a test allows", bytes, error)) << c.path;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.path << ": " << error;
    }

    // The start of a file, and its true size, for readers that judge the size themselves.
    uint64_t size = 0;
    ASSERT_TRUE(ReadFileStart("huge.bin", 16, bytes, size, error)) << error;
    EXPECT_EQ(bytes.size(), 16u);
    EXPECT_EQ(size, uint64_t{2} << 30);
}

TEST(FileIo, WritesThroughNoLinkAndReplacesNoSpecialFile) {
    ScopedTempDir dir;
    WriteFileBytes("victim", {'v'});
    // Links planted at the target and at every temporary name the tools once used.
    for (const char* link : {"out.bin", "out.bin.tmp", "out.bin.part", "out.bin.partial"}) {
        fs::create_symlink("victim", link);
    }
    std::string error;
    ASSERT_TRUE(WriteWholeFile("out.bin", std::vector<uint8_t>{'n', 'e', 'w'}, error)) << error;
    EXPECT_EQ(ReadAll("victim"), "v") << "the link's target is untouched";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("out.bin"))) << "the link was replaced";
    EXPECT_EQ(ReadAll("out.bin"), "new");
    EXPECT_TRUE(fs::is_symlink("out.bin.tmp"));

    // A directory, a FIFO and (where this system lets us make one) a device node stay.
    fs::create_directory("folder");
    ASSERT_EQ(0, mkfifo("fifo", 0600));
    std::vector<std::pair<std::string, std::string>> refused = {
        {"folder", "is a directory, not a file; it is left as it is"},
        {"fifo", "is a FIFO, not a regular file; it is left as it is"},
    };
    if (mknod("null", S_IFCHR | 0666, makedev(1, 3)) == 0) {
        refused.push_back({"null", "is a device, not a regular file; it is left as it is"});
    }
    const std::set<std::string> before = Entries();
    for (const auto& [path, message] : refused) {
        struct stat old {};
        ASSERT_EQ(0, lstat(path.c_str(), &old));
        EXPECT_FALSE(WriteWholeFile(path, std::vector<uint8_t>{1}, error)) << path;
        EXPECT_EQ(error, message) << path;
        struct stat now {};
        ASSERT_EQ(0, lstat(path.c_str(), &now));
        EXPECT_EQ(now.st_mode, old.st_mode) << path;
        EXPECT_EQ(now.st_ino, old.st_ino) << path;
    }
    EXPECT_EQ(Entries(), before) << "no temporary file is left behind";
}

TEST(FileIo, FailedWriteKeepsTheOldFileAndLeavesNothing) {
    ScopedTempDir dir;
    WriteFileBytes("out.bin", {'o', 'l', 'd'});
    const std::set<std::string> before = Entries();
    std::string error;
    taruk_platform::SetWriteFaults({2, 0, false}); // the disk fills after two bytes
    EXPECT_FALSE(WriteWholeFile("out.bin", std::vector<uint8_t>{'n', 'e', 'w'}, error));
    EXPECT_EQ(error, "No space left on device");
    taruk_platform::SetWriteFaults({-1, 0, true}); // the flush to disk fails
    EXPECT_FALSE(WriteWholeFile("out.bin", std::vector<uint8_t>{'n', 'e', 'w'}, error));
    EXPECT_EQ(error, "Input/output error");
    EXPECT_FALSE(WriteWholeFile("no/such/dir/out.bin", std::vector<uint8_t>{1}, error));
    EXPECT_EQ(error, "cannot create a file beside it: No such file or directory");
    EXPECT_EQ(ReadAll("out.bin"), "old");
    EXPECT_EQ(Entries(), before);

    // A name as long as a name may be still gets its temporary file beside it.
    const std::string longName(255, 'n');
    ASSERT_TRUE(WriteWholeFile(longName, std::vector<uint8_t>{'x'}, error)) << error;
    EXPECT_EQ(ReadAll(longName), "x");
    EXPECT_EQ(Entries().size(), before.size() + 1);
}

// Whether writing one path would replace the file another path names: the same file
// under other spellings and through links counts, a name not there yet only as itself.
TEST(FileIo, AnOutputIsTheSameFileAsAnInputOnlyWhenItWouldReplaceIt) {
    ScopedTempDir dir;
    WriteFileBytes("level.txt", {'a'});
    WriteFileBytes("other.txt", {'b'});
    fs::create_directory("sub");
    fs::create_symlink("level.txt", "link.txt");
    fs::create_hard_link("level.txt", "hard.txt");
    const std::string here = fs::current_path().string();
    struct Case {
        const char* output;
        std::string input;
        bool same;
    } cases[] = {
        {"level.txt", "level.txt", true},
        {"./sub/../level.txt", "level.txt", true},
        {"level.txt", here + "/level.txt", true},
        {"link.txt", "level.txt", true}, // the output's name reaches the input
        {"hard.txt", "level.txt", true},
        {"other.txt", "level.txt", false},
        {"new.dat", "new.dat", true}, // neither there yet: the same name
        {"sub/../new.dat", "new.dat", true},
        {"new.dat", "level.txt", false},
        {"sub/level.txt", "level.txt", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSameFile(c.output, c.input), c.same) << c.output << " / " << c.input;
    }
    std::string error;
    EXPECT_TRUE(OutputSparesInputs("out.dat", {"", "level.txt", "other.txt"}, error));
    EXPECT_FALSE(OutputSparesInputs("link.txt", {"other.txt", "level.txt"}, error));
    EXPECT_EQ(error, "the output 'link.txt' is the input 'level.txt'");
}

// Temporary files of writers that were killed part-way are removed beside the file
// written next; those of a live process, of other names, or that are no regular file
// stay.
TEST(FileIo, AWriteRemovesTheTemporaryFilesOfKilledWriters) {
    ScopedTempDir dir;
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0); // its pid now names no process
    const std::string dead = std::to_string(child);
    const std::string live = std::to_string(getppid());
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {"out.bin." + dead + ".0.tmp", true},   {"out.bin." + dead + ".17.tmp", true},
        {".taruk-" + dead + ".3.tmp", true}, // the short name of a long target
        {"out.bin." + live + ".0.tmp", false},  {"other.bin." + dead + ".0.tmp", false},
        {"out.bin.x" + dead + ".0.tmp", false}, {"out.bin." + dead + ".tmp", false},
    };
    for (const Case& c : cases) WriteFileBytes(c.name, std::vector<uint8_t>(1000, 7));
    fs::create_directory("out.bin." + dead + ".9.tmp");
    std::string error;
    ASSERT_TRUE(WriteWholeFile("out.bin", std::vector<uint8_t>{1}, error)) << error;
    for (const Case& c : cases) EXPECT_EQ(!fs::exists(c.name), c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory("out.bin." + dead + ".9.tmp"));

    // A batch cleans up beside each of its files the same way.
    fs::create_directory("pictures");
    const std::string left = "pictures/slot-00.bmp." + dead + ".0.tmp";
    WriteFileBytes(left, {1});
    FileBatch batch;
    std::string failed;
    ASSERT_TRUE(batch.Add("pictures/slot-00.bmp", {2}, error)) << error;
    ASSERT_TRUE(batch.Commit(failed, error)) << error;
    EXPECT_FALSE(fs::exists(left));
}
