// SPDX-License-Identifier: MIT
// Messages shown in the window: those before it opens in one box (capped), a later one in
// the title until its time is up, also across the wrap of the millisecond tick.
#include <gtest/gtest.h>

#include <string>

#include "platform/shared/notices.h"

namespace {

TEST(Notices, StartupLinesMakeOneCappedBoxThenLaterOnesTheTitle) {
    Notices empty;
    EXPECT_EQ(OpenNoticeWindow(empty), "") << "nothing reported: no box";

    Notices n;
    EXPECT_FALSE(AddNotice(n, "texture pack rejected", 0));
    EXPECT_FALSE(AddNotice(n, "cannot load level 'x.dat'", 0));
    EXPECT_EQ(OpenNoticeWindow(n), "texture pack rejected\ncannot load level 'x.dat'");
    EXPECT_EQ(OpenNoticeWindow(n), "") << "the box is shown once";

    Notices many;
    for (int i = 0; i < kMaxStartupNoticeLines + 3; ++i) {
        AddNotice(many, ("line " + std::to_string(i)).c_str(), 0);
    }
    const std::string box = OpenNoticeWindow(many);
    EXPECT_EQ(box.rfind("line 0\nline 1\n", 0), 0u);
    EXPECT_NE(box.find("\nline 19\n... and 3 more"), std::string::npos) << box;
    EXPECT_EQ(box.find("line 20"), std::string::npos) << box;
}

TEST(Notices, TitleShowsTheLatestMessageForFiveSeconds) {
    const struct {
        uint32_t since;                  // the tick of the message
    } cases[] = {{1000}, {0xFFFFF000u}}; // the second wraps past zero while it is shown
    for (const auto& c : cases) {
        Notices n;
        OpenNoticeWindow(n);
        EXPECT_EQ(NoticeTitle(n, "TARUK"), "TARUK");
        EXPECT_TRUE(AddNotice(n, "cannot write screenshot.bmp", c.since));
        EXPECT_EQ(NoticeTitle(n, "TARUK"), "cannot write screenshot.bmp - TARUK");
        EXPECT_FALSE(ExpireNotice(n, c.since + kNoticeTitleMs - 1)) << c.since;
        EXPECT_TRUE(AddNotice(n, "a later one", c.since + 100)) << "the latest replaces it";
        EXPECT_FALSE(ExpireNotice(n, c.since + kNoticeTitleMs)) << "timed from the later one";
        EXPECT_TRUE(ExpireNotice(n, c.since + 100 + kNoticeTitleMs)) << c.since;
        EXPECT_EQ(NoticeTitle(n, "TARUK"), "TARUK");
        EXPECT_FALSE(ExpireNotice(n, c.since + 100 + kNoticeTitleMs + 1)) << "once";
    }
}

} // namespace
