// MORVANE /?: the usage text through DOS before any screen is drawn; every
// other word still names a key file.
#include "tests/editor/editor_session.h"

namespace editor_test {
namespace {

TEST(Help, UsageThroughDosAndNoScreen) {
    for (const char* tail : {" /?", " /? KEYS.KBD"}) {
        SCOPED_TRACE(tail);
        EditorSession s;
        s.Start(tail);
        ASSERT_TRUE(s.Exited()) << s.Last().error;
        EXPECT_EQ(s.Last().exitCode, 0);
        const std::string out = s.Machine().TakeOutput();
        EXPECT_EQ(out.rfind("MORVANE edits key files for VORTREL", 0), 0u) << out;
        EXPECT_NE(out.find("\r\n  1  the file name is invalid, or Esc after a failed save\r\n"), std::string::npos);
        for (int row = 0; row < s.Machine().Rows(); ++row)  // no title, no prompt
            EXPECT_EQ(s.Machine().AttributeAt(row, 40), 0x07) << row;
    }
}

TEST(Help, DashHStillNamesAFile) {
    EditorSession s;
    s.Start(" -h");
    ASSERT_TRUE(s.Waiting()) << s.Last().error;  // the description prompt for the new file -h
    EXPECT_EQ(s.Machine().TakeOutput(), "");
}

}  // namespace
}  // namespace editor_test
