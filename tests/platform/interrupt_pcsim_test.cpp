// The DOS programs' interrupt helper in pcsim: every vector with an entry
// answers, a vector without one only sets CF, and no code is written at run
// time (the code segment after the run is the file's, byte for byte).
#include <gtest/gtest.h>

#include "resident/startup.h"
#include "tests/pcsim/fixture.h"

namespace {

TEST(RealModeInterrupt, AnswersThroughFixedEntriesAndWritesNoCode) {
    pcsim::Machine m;
    m.PutHostFile("HOSTCALL.EXE", HOSTCALL_EXE);
    pcsim::RunResult r = m.Run("C:\\HOSTCALL.EXE", " 2");
    ASSERT_EQ(r.stop, pcsim::Stop::Exited) << r.error;
    EXPECT_EQ(m.TakeOutput(), "calls=2000 ok=2000 cf=1\r\n");

    // The program's block is free again but keeps its bytes. The code segment
    // (its size is the MZ header's SS, the data segment) is found by its first
    // bytes past the code-segment header, which holds run-time words.
    std::string file = pcsim::test::Slurp(HOSTCALL_EXE);
    auto mzWord = [&](size_t at) { return size_t(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8); };
    constexpr size_t kMzHeaderParagraphs = 0x08, kMzInitialSs = 0x0E;
    const size_t header = mzWord(kMzHeaderParagraphs) * 16, codeBytes = mzWord(kMzInitialSs) * 16;
    std::string expected = file.substr(header + CODE_HEADER_BYTES, codeBytes - CODE_HEADER_BYTES);
    std::vector<uint8_t> low = m.ReadMemory(0, 0xA0000);
    size_t at = std::string(low.begin(), low.end()).find(expected.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(std::string(low.begin() + long(at), low.begin() + long(at + expected.size())), expected);
}

}  // namespace
