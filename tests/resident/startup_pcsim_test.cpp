// The start-up in pcsim: what main receives, what DOS gets back, what is left in
// memory after a normal end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pcsim/machine.h"

namespace {

const std::string kShowArgs = SHOWARGS_EXE;

struct TailCase {
    const char* tail;
    const char* output;
};

class StartupTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(StartupTail, SplitsWordsAtBlanksAndTabs) {
    auto result = pcsim::RunProgram(kShowArgs, GetParam().tail);
    ASSERT_EQ(result.run.stop, pcsim::Stop::Exited) << result.run.error;
    EXPECT_EQ(result.output, GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Tails, StartupTail,
    ::testing::Values(TailCase{" a  b ", "argc=3\r\nargv[1]=<a>\r\nargv[2]=<b>\r\npath=C:\\SHOWARGS.EXE\r\n"},
                      TailCase{"", "argc=1\r\npath=C:\\SHOWARGS.EXE\r\n"},
                      TailCase{"    ", "argc=1\r\npath=C:\\SHOWARGS.EXE\r\n"},
                      TailCase{" x\ty", "argc=3\r\nargv[1]=<x>\r\nargv[2]=<y>\r\npath=C:\\SHOWARGS.EXE\r\n"},
                      TailCase{"\t\tx \t y\t", "argc=3\r\nargv[1]=<x>\r\nargv[2]=<y>\r\npath=C:\\SHOWARGS.EXE\r\n"}),
    [](const auto& info) { return "tail" + std::to_string(info.index); });

TEST(Startup, CopiesALongTailWhole) {
    std::string word(126, 'w');
    auto result = pcsim::RunProgram(kShowArgs, " " + word);
    ASSERT_EQ(result.run.stop, pcsim::Stop::Exited) << result.run.error;
    EXPECT_EQ(result.output, "argc=2\r\nargv[1]=<" + word + ">\r\npath=C:\\SHOWARGS.EXE\r\n");
}

TEST(Startup, CountsWordsBeyondTheArgvTable) {
    std::string tail;
    for (int i = 0; i < 25; ++i) tail += " w";
    auto result = pcsim::RunProgram(kShowArgs, tail);
    ASSERT_EQ(result.run.stop, pcsim::Stop::Exited) << result.run.error;
    EXPECT_EQ(result.output.rfind("argc=26\r\n", 0), 0u) << result.output;
    // argv holds the first 19 words after the path; the rest are counted only.
    EXPECT_NE(result.output.find("argv[19]=<w>"), std::string::npos);
    EXPECT_EQ(result.output.find("argv[20]"), std::string::npos);
}

TEST(Startup, HasNoProgramPathUnderDos2) {
    auto profile = pcsim::Profile::Named("dos2");
    ASSERT_TRUE(profile);
    auto result = pcsim::RunProgram(kShowArgs, " a", *profile);
    ASSERT_EQ(result.run.stop, pcsim::Stop::Exited) << result.run.error;
    EXPECT_EQ(result.output, "argc=2\r\nargv[1]=<a>\r\npath=(none)\r\n");
}

TEST(Startup, EndsWithMainsResultAndClearsTheSignature) {
    pcsim::Machine machine;
    machine.PutHostFile("SHOWARGS.EXE", kShowArgs);
    auto run = machine.Run("C:\\SHOWARGS.EXE", " 7 /psp");
    ASSERT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
    EXPECT_EQ(run.exitCode, 7);
    std::string out = machine.TakeOutput();
    auto at = out.find("psp=");
    ASSERT_NE(at, std::string::npos) << out;
    uint16_t psp = static_cast<uint16_t>(std::stoul(out.substr(at + 4, 4), nullptr, 16));
    const uint16_t code = psp + 0x10;
    // The header carries the run-time words, but the signature is gone so no
    // later search takes this ended program for a resident copy.
    EXPECT_EQ(machine.PeekWord(code, 0x00), 0x0000);
    EXPECT_EQ(machine.PeekWord(code, 0x0C), psp + 8);
    EXPECT_EQ(machine.PeekByte(code, 0x12), 0x7F);
    EXPECT_EQ(machine.PeekWord(code, 0x14), 0x0000);
    // The program notice lies in the PSP over the first FCB area.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(machine.Memory() + pcsim::Machine::Linear(psp, 0x5C)), 21),
              "start-up test fixture");
    // Every block the program had is free again.
    for (const auto& mcb : machine.Mcbs()) EXPECT_NE(mcb.owner, psp) << "block at " << mcb.segment;
}

uint16_t LargestFreeBlock(pcsim::Machine& machine) {
    pcsim::Regs ask{};
    ask.ax = 0x4800;
    ask.bx = 0xFFFF;
    return machine.Interrupt(0x21, ask).bx;
}

// Takes memory from DOS until `paragraphs` are left in the largest free block.
void LeaveFree(pcsim::Machine& machine, uint16_t paragraphs) {
    const uint16_t largest = LargestFreeBlock(machine);
    ASSERT_GT(largest, paragraphs + 1);
    pcsim::Regs take{};
    take.ax = 0x4800;
    take.bx = static_cast<uint16_t>(largest - paragraphs - 1);
    ASSERT_FALSE(machine.Interrupt(0x21, take).flags & 1);
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint16_t HeaderWord(const std::string& image, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(image[at]) | static_cast<uint8_t>(image[at + 1]) << 8);
}

// The header asks DOS for no more than the program's minimum (so that a
// loader can put it into a small upper memory block); the start-up grows the
// block itself to the whole 64 KB data segment when the memory behind it is free.
TEST(Startup, GrowsTheBlockDosGaveToAWholeDataSegment) {
    const std::string image = FileBytes(kShowArgs);
    ASSERT_GT(image.size(), 32u);
    EXPECT_EQ(HeaderWord(image, 0x0C), HeaderWord(image, 0x0A));  // maxalloc == minalloc

    auto result = pcsim::RunProgram(kShowArgs, " /stack");
    ASSERT_EQ(result.run.stop, pcsim::Stop::Exited) << result.run.error;
    EXPECT_NE(result.output.find("stack=FF80\r\n"), std::string::npos) << result.output;
}

// With less memory free than the start-up asks for (a full 64 KB data segment),
// DOS refuses the first resize and the start-up takes the largest size it offers.
TEST(Startup, RunsInTheLargestBlockDosOffers) {
    pcsim::Machine machine;
    machine.PutHostFile("SHOWARGS.EXE", kShowArgs);
    LeaveFree(machine, 0x200);  // 8 KB: room for the program, not for 64 KB

    auto run = machine.Run("C:\\SHOWARGS.EXE", " 3 a /stack");
    ASSERT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
    EXPECT_EQ(run.exitCode, 3);
    const std::string out = machine.TakeOutput();
    EXPECT_EQ(out.rfind("argc=4\r\nargv[1]=<3>\r\nargv[2]=<a>\r\n", 0), 0u) << out;
    // The stack top lies inside the 8 KB, not at the end of a 64 KB segment.
    const auto at = out.find("stack=");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_LT(std::stoul(out.substr(at + 6, 4), nullptr, 16), 0x2000u) << out;
}

// A program file whose header asks DOS for no memory beyond the image (minalloc
// 0) is loaded into a block too small for the stack and the command tail: the
// start-up says so through DOS and ends with exit code 1, keeping nothing.
TEST(Startup, ReportsTooLittleMemory) {
    std::string image = FileBytes(kShowArgs);
    ASSERT_GT(image.size(), 32u);
    image[0x0A] = image[0x0B] = 0;  // minalloc
    image[0x0C] = image[0x0D] = 0;  // maxalloc
    const auto patched = std::filesystem::path(::testing::TempDir()) / "SMALLMIN.EXE";
    std::ofstream(patched, std::ios::binary) << image;

    pcsim::Machine machine;
    machine.PutHostFile("SMALLMIN.EXE", patched);
    // Free: the environment, the PSP, the image and their memory control
    // blocks, with a few paragraphs to spare: far less than the stack needs.
    const uint16_t leftFree = static_cast<uint16_t>(0x10 + (image.size() - 32 + 15) / 16 + 8);
    LeaveFree(machine, leftFree);

    auto run = machine.Run("C:\\SMALLMIN.EXE", " /psp");
    ASSERT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(machine.TakeOutput(), "Not enough memory.\r\n");
    EXPECT_EQ(LargestFreeBlock(machine), leftFree);
}

TEST(Startup, RunsEachInitStepOnce) {
    auto result = pcsim::RunProgram(kShowArgs, " /init");
    ASSERT_EQ(result.run.stop, pcsim::Stop::Exited) << result.run.error;
    EXPECT_NE(result.output.find("init=1\r\n"), std::string::npos) << result.output;
}

}  // namespace
