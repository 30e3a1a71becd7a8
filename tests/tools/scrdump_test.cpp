// SCRDUMP in pcsim: the text screen, one line a row with its trailing blanks
// removed, to standard output, or to the file its command line names, which
// it writes itself and closes before it ends (no file left open by it), with
// the screen's bytes as they are (code page 437 too).
#include <gtest/gtest.h>

#include "pcsim/machine.h"

namespace {

TEST(Scrdump, TheScreenToStandardOutputOrToTheFileNamed) {
    for (const char* tail : {"", " SCREEN.TXT"}) {
        SCOPED_TRACE(tail);
        pcsim::Machine m;
        m.PutHostFile("SCRDUMP.EXE", SCRDUMP_EXE);
        const char row0[] = "\xC9\xCD\xBB box";
        for (int i = 0; row0[i]; ++i) m.PokeByte(0xB800, static_cast<uint16_t>(i * 2), static_cast<uint8_t>(row0[i]));
        m.PokeByte(0xB800, 160, 'x');
        const auto run = m.Run("C:\\SCRDUMP.EXE", tail);
        ASSERT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
        EXPECT_EQ(run.exitCode, 0);
        const std::string output = m.TakeOutput();
        const std::string text = *tail ? m.ReadFile("SCREEN.TXT").value_or("(no file)") : output;
        EXPECT_EQ(text.substr(0, 12), "\xC9\xCD\xBB box\r\nx\r\n");
        if (*tail) {
            EXPECT_EQ(output, "");
            for (const pcsim::FileTableEntry& f : m.OpenFiles())
                EXPECT_EQ(f.dosPath.find("SCREEN.TXT"), std::string::npos) << f.dosPath << " still open";
        }
    }
}

}  // namespace
