// SPDX-License-Identifier: MIT
// The editor's Windows parts: the preview block of the editor and of taruk-preview,
// open to this user alone and still answered by the viewer, the play-test's temporary
// folders, the play-test started by a path with blanks and non-ASCII letters and its
// exit code collected, and the job that takes the live view's program with the editor
// while the play-test stays out of it.
// Built into the Windows tests only.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/preview_private_block.h"
#include "common/preview_session.h"
#include "edit/platform/edit_platform.h"
#include "engine/fixed.h"
#include "platform/platform.h"
#include "preview/preview_block.h"

namespace {

std::wstring Wide(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
    wide.resize(static_cast<size_t>(n - 1));
    return wide;
}

bool IsDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A program of this build, beside the test program.
std::wstring BesideTests(const wchar_t* name) {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, n);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

bool InJob(HANDLE process) {
    BOOL in = FALSE;
    return IsProcessInJob(process, nullptr, &in) && in;
}

TEST(EditPlatformWin32, PlayTestFoldersAreFreshAndTheCopyLiesInside) {
    std::string first, second, error;
    ASSERT_TRUE(MakePlayTestDirectory(first, error)) << error;
    ASSERT_TRUE(MakePlayTestDirectory(second, error)) << error;
    EXPECT_NE(first, second);
    EXPECT_TRUE(IsDirectory(first));
    EXPECT_TRUE(IsDirectory(second));
    EXPECT_EQ(first + "\\playtest.dat", PlayTestFile(first));
    EXPECT_TRUE(RemoveDirectoryW(Wide(first).c_str()));
    EXPECT_TRUE(RemoveDirectoryW(Wide(second).c_str()));
}

// taruk-level.exe copied into a folder whose name has a blank, Cyrillic and a Latin-1
// letter: the path reaches CreateProcessW intact, the argument arrives as one, and the
// exit code is collected.
TEST(EditPlatformWin32, PlayTestStartsByAWidePathAndItsExitCodeIsCollected) {
    std::string dir, error;
    ASSERT_TRUE(MakePlayTestDirectory(dir, error)) << error;
    const std::string folder = dir + "\\play \xd0\xba\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0 \xc3\xa4";
    ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
    const std::string program = folder + "\\taruk-level.exe";
    ASSERT_TRUE(CopyFileW(BesideTests(L"taruk-level.exe").c_str(), Wide(program).c_str(), TRUE));

    const struct {
        const char* argument;
        int exitCode;
    } cases[] = {
        {"--version", 0},
        {"--no-such-option", 2},
        // One argument with a blank: an unknown option, where the two words apart
        // would print the usage and end with 0.
        {"--help x", 2},
    };
    for (const auto& c : cases) {
        ChildProcess child;
        ASSERT_TRUE(StartPlayTest(program, c.argument, child, error)) << error;
        EXPECT_TRUE(CollectChild(child, true));
        EXPECT_EQ(c.exitCode, child.exitCode) << c.argument;
    }
    ChildProcess missing;
    EXPECT_FALSE(StartPlayTest(folder + "\\no-such.exe", "x", missing, error));
    EXPECT_NE(std::string::npos, error.find("no-such.exe")) << error;

    DeleteFileW(Wide(program).c_str());
    RemoveDirectoryW(Wide(folder).c_str());
    RemoveDirectoryW(Wide(dir).c_str());
}

// A preview block with a header naming this process: taruk.exe --preview: on it attaches
// and waits for requests, so it is still running when it is looked at.
struct IdleBlock {
    IdleBlock()
        : name("taruk-edit-platform-test-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(++count)) {
        created = platform::SharedMemoryCreate(name.c_str(), kPreviewBlockBytes, memory);
        if (!created) return;
        std::memcpy(memory.base + kPreviewMagicOffset, kPreviewMagic, sizeof kPreviewMagic);
        fx::StoreU32(memory.base + kPreviewVersionOffset, kPreviewVersion);
        fx::StoreU32(memory.base + kPreviewEditorPidOffset, GetCurrentProcessId());
    }
    ~IdleBlock() { platform::SharedMemoryClose(memory); }
    static inline int count = 0;
    std::string name;
    bool created = false;
    platform::SharedMemory memory;
};

// After the tie, the program the live view starts (StartChild) is in the editor's job,
// which ends it with the editor; the play-test is not.
TEST(EditPlatformWin32, TheLiveViewsProgramIsInTheEditorsJobAndThePlayTestIsNot) {
    TieChildrenToEditor();
    EXPECT_TRUE(InJob(GetCurrentProcess()));
    const std::string taruk = ProgramBesideTool(); // taruk.exe beside taruk-tests.exe
    IdleBlock forPreview, forPlayTest;
    ASSERT_TRUE(forPreview.created && forPlayTest.created);
    std::string error;
    ChildProcess preview, playTest;
    ASSERT_TRUE(StartChild(taruk, "--preview:" + forPreview.name, preview, error)) << error;
    ASSERT_TRUE(StartPlayTest(taruk, "--preview:" + forPlayTest.name, playTest, error)) << error;
    EXPECT_FALSE(CollectChild(preview, false)) << preview.description;
    EXPECT_FALSE(CollectChild(playTest, false)) << playTest.description;
    EXPECT_TRUE(InJob(static_cast<HANDLE>(preview.process)));
    EXPECT_FALSE(InJob(static_cast<HANDLE>(playTest.process)));
    KillChild(preview);
    KillChild(playTest);
}

// The account this process runs as, from its token (the buffer holds the SID).
std::vector<uint64_t> CurrentUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<uint64_t> user((size + 7) / 8);
    if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) user.clear();
    CloseHandle(token);
    return user;
}

// The block of a session made as taruk-preview and taruk-edit make theirs (the default
// maker) is read back by its name, as another process would reach it: its access list
// has exactly one entry, allowing this user to read and write it, and none is inherited.
// The viewer (the same user) still opens it and answers a request on it.
TEST(EditPlatformWin32, ThePreviewBlockAdmitsThisUserAloneAndTheViewerAnswersOnIt) {
    const std::vector<uint64_t> user = CurrentUser();
    ASSERT_FALSE(user.empty());
    const PSID userSid = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
    PreviewSession session;
    std::string error;
    ASSERT_TRUE(session.Create(error)) << error;

    HANDLE named = OpenFileMappingW(READ_CONTROL, FALSE, Wide(session.name()).c_str());
    ASSERT_NE(nullptr, named) << GetLastError();
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS),
              GetSecurityInfo(named, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &descriptor));
    CloseHandle(named);
    ASSERT_NE(nullptr, dacl);
    ACL_SIZE_INFORMATION sizes{};
    ASSERT_TRUE(GetAclInformation(dacl, &sizes, sizeof sizes, AclSizeInformation));
    EXPECT_EQ(1u, sizes.AceCount);
    for (DWORD i = 0; i < sizes.AceCount; ++i) {
        void* entry = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, &entry));
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, allowed->Header.AceType);
        EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&allowed->SidStart), userSid));
        // Stored as asked (GENERIC_ALL) or mapped to the section's own rights.
        const DWORD mask = allowed->Mask;
        EXPECT_TRUE((mask & GENERIC_ALL) != 0 || (mask & (SECTION_MAP_READ | SECTION_MAP_WRITE)) ==
                                                     (SECTION_MAP_READ | SECTION_MAP_WRITE))
            << std::hex << mask;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_NE(0, control & SE_DACL_PROTECTED);
    LocalFree(descriptor);

    // A name taken already is refused as taken, so that the session tries another.
    platform::SharedMemory second;
    errno = 0;
    EXPECT_FALSE(CreatePreviewBlock(session.name().c_str(), kPreviewBlockBytes, second));
    EXPECT_EQ(EEXIST, errno);

    ASSERT_TRUE(session.Start(ProgramBesideTool(), error)) << error;
    session.Post();
    EXPECT_EQ(WaitOutcome::Done, session.WaitForFrame(30000)) << session.EndDescription();
    EXPECT_EQ(WaitOutcome::Done, session.Quit(10000));
    EXPECT_EQ(0, session.exitCode()) << session.EndDescription();
}

} // namespace

#endif // _WIN32
