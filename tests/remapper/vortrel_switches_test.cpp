// VORTREL's switches in pcsim: /? and /S report through DOS and change
// nothing, /C reads a file as the install does and installs nothing, and
// words that are no switch keep their meaning.
#include <gtest/gtest.h>

#include <cstdio>

#include "keymodel/keycode.h"
#include "tests/remapper/vortrel_fixture.h"

namespace vortrel::test {
namespace {

// F2 and F3 count up from the scan code of F1. F11 needs a constant of its own because its scan
// code does not follow on from F10.
constexpr uint16_t F1 = KEY_F1, F2 = ExtendedKey(SCAN_F1 + 1), F3 = ExtendedKey(SCAN_F1 + 2),
                   F11 = ExtendedKey(SCAN_F11);

// Standard output since the last call, CR LF as LF.
std::string Output(Vortrel& v) {
    std::string text;
    // Taking the output also empties it, so a test that installs a copy first must drop the
    // install's text before it starts the run it wants to compare.
    for (char c : v.m.TakeOutput())
        if (c != '\r') text += c;
    return text;
}

std::string Hex4(uint16_t value) {
    // Four digits and the terminating zero fill the buffer exactly. A uint16_t never needs more,
    // and 0x0A3F keeps its leading zero as "0A3F".
    char text[5];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

bool BannerOnTop(const pcsim::Machine& m) {
    // The cast matters where char is signed: 0xC9 would then be negative and never equal the int
    // 0xC9. The title must begin at column 22 exactly, so a shifted banner fails too.
    return static_cast<uint8_t>(m.ScreenLine(0)[0]) == 0xC9 && m.ScreenLine(1).find("VORTREL") == 22;
}

TEST(Help, UsageThroughDosWithTheBannerAndExitCodeZero) {
    // The extra words would unload or name an existing key file if they stood alone. Behind /?
    // they must have no effect.
    for (const char* tail : {" /?", " /? -u", " /?   keys.kbd"}) {
        SCOPED_TRACE(tail);
        Vortrel v;
        v.m.PutFile("KEYS.KBD", KeyFile({{0, F2}}));
        auto run = v.Start(tail);
        ASSERT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
        EXPECT_EQ(run.exitCode, 0);
        const std::string text = Output(v);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // "starts with" test: nothing may be printed ahead of the usage.
        EXPECT_EQ(text.rfind("VORTREL replaces the function keys", 0), 0u) << text;
        EXPECT_NE(text.find("  VORTREL /C file   checks a key file"), std::string::npos);
        // The line breaks at both ends pin the whole line, not just a piece of it.
        EXPECT_NE(text.find("\n  VORTREL /L file   the same, but the copy stays in conventional memory\n"),
                  std::string::npos);
        EXPECT_NE(text.find("  /C     0 taken as it is   1 bad name, or the line unloads   2 with findings\n"),
                  std::string::npos);
        EXPECT_TRUE(BannerOnTop(v.m));
        EXPECT_FALSE(v.Beeped());
        EXPECT_EQ(CountCopies(v.m), 0);  // nothing installed
    }
    // A resident copy is left alone, "-u" behind the switch or not.
    Vortrel v;
    v.Install({{0, F2}});
    EXPECT_EQ(v.Start(" /? -u").exitCode, 0);
    EXPECT_EQ(CountCopies(v.m), 1);
    // Counting copies does not show that the table survived. F1 still arriving as F2 does.
    v.m.PressKey(F1);
    EXPECT_EQ(v.Read(), F2);
}

TEST(Status, NoCopyResident) {
    Vortrel v;
    auto run = v.Start(" /S");
    ASSERT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
    // Exit code 1 means no copy is resident. With a copy found, /S ends with 0, even if its table
    // cannot be read.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Output(v), "Vortrel is not installed.\n");
    EXPECT_TRUE(BannerOnTop(v.m));
    EXPECT_FALSE(v.Beeped());
}

TEST(Status, WhereHowLargeWhichVersionAndTheRemappedKeys) {
    // Loaded high, moved there by itself, kept low with /L.
    for (const char* how : {"LH", "", "/L"}) {
        SCOPED_TRACE(how);
        // Both "LH" and the plain start must end in upper memory; only /L keeps the copy low.
        const bool high = std::string(how) != "/L";
        Vortrel v;
        pcsim::RunOptions options;
        // Only the "LH" round asks the simulated DOS for upper memory. In the plain round the
        // program has to move itself.
        options.upperMemory = std::string(how) == "LH";
        // Slot 12 is changed to 4800 here, yet the report expected below has no line for it: /S
        // lists function keys only, while /C reports such a fixed slot as a finding.
        ResidentCopy copy = v.Install({{0, F2}, {3, 0x1E61}, {25, 0x4700}, {81, F11}, {12, 0x4800}}, "KEYS.KBD",
                                      options, high ? "" : "/L ");
        // The expected size comes from the memory block the copy's PSP owns, not from a fixed
        // number, so it follows the program as it grows. Blocks are counted in paragraphs of 16
        // bytes: 64 paragraphs are reported as 1024 bytes.
        uint16_t paragraphs = 0;
        for (const auto& mcb : v.m.Mcbs())
            if (mcb.owner == copy.psp) paragraphs = mcb.size;
        v.m.TakeOutput();
        // The lower-case letter is deliberate cover: the other status tests use /S.
        auto run = v.Start(" /s");
        ASSERT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(Output(v), "Vortrel is resident at segment " + Hex4(copy.psp) +
                                 (high ? " in upper memory:\n  " : " in conventional memory:\n  ") +
                                 std::to_string(paragraphs * 16) +
                                 " bytes, version 1.00.\n"
                                 "F1 -> F2\n"
                                 "F4 -> 1E61 (no key of the substitute list; delivered as it stands)\n"
                                 "Shift F1 -> White Home\n"
                                 "Alt F12 -> F11\n"
                                 "The resident copy does not keep the key file's description.\n");
        EXPECT_EQ(CountCopies(v.m), 1);
        v.m.PressKey(F1);
        EXPECT_EQ(v.Read(), F2);
    }
}

// A copy linked otherwise (its feed list elsewhere) or of another build (one
// resident code byte differs): its table is not looked for.
TEST(Status, ATableItCannotFindIsNotGuessed) {
    for (const bool otherBuild : {false, true}) {
        SCOPED_TRACE(otherBuild);
        Vortrel v;
        ResidentCopy copy = v.Install({{0, F2}});
        if (otherBuild) {
            const uint16_t at = Map()["CopyDownAndStay"];
            // Flipping one bit is sure to change the byte, whatever the build put there. Writing a
            // fixed value could happen to match.
            v.m.PokeByte(copy.code, at, static_cast<uint8_t>(v.m.PeekByte(copy.code, at) ^ 0x01));
        } else {
            // The code stays the same here; only the word in the data segment that holds the
            // list's place is wrong.
            v.m.PokeWord(copy.data, Map()["SubstitutionList"], 0x1234);
        }
        v.m.TakeOutput();
        EXPECT_EQ(v.Start(" /S").exitCode, 0);
        const std::string text = Output(v);
        EXPECT_NE(text.find("Its key table is kept in a form this VORTREL does not read.\n"), std::string::npos)
            << text;
        // No row may appear beside the refusal, as it would come from memory that may not be the
        // table.
        EXPECT_EQ(text.find("F1 ->"), std::string::npos);
    }
}

TEST(Status, NoKeyRemapped) {
    Vortrel v;
    v.Install({});
    v.m.TakeOutput();
    EXPECT_EQ(v.Start(" /S").exitCode, 0);
    // An empty table gets a sentence of its own instead of an empty list. The leading line break
    // makes sure it starts a line.
    EXPECT_NE(Output(v).find("\nNo function key is remapped.\n"), std::string::npos);
}

struct CheckCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::string tail;
    uint16_t exitCode;
    std::string output;   // standard output, exactly
    std::string message;  // the install's message line for a bad name, "" for none
};

// googletest finds this by argument lookup, so it must stay in the namespace of CheckCase. Without
// it a case would be printed as raw bytes, pointers included.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class Checks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Checks, ReportExitCodeAndNothingInstalledOrRemoved) {
    const CheckCase& c = GetParam();
    Vortrel v;
    // F3 differs from the F2 that the files below give F1, so the key read at the end shows whose
    // table is in effect.
    v.Install({{0, F3}});  // an older copy: a check must leave it in place
    v.m.PutFile("GOOD.KBD", KeyFile({{0, F2}, {81, F11}}));
    v.m.PutFile("MY-USER.KBD", KeyFile({{0, F2}}));
    v.m.PutFile("MY-FILE.KBD", KeyFile({{0, F2}}));
    // Cut to 100 bytes, the file holds 50 two-byte slots of the 106 in a full 212, which leaves
    // the 56 named in the report.
    v.m.PutFile("SHORT.KBD", KeyFile({{0, F2}}, 100));
    v.m.PutFile("ODD.KBD", KeyFile({{1, 0xFFFF}, {12, 0x4800}}));
    v.m.PutFile("LOCKED.KBD", KeyFile({}));
    // Attribute 01h is DOS's read-only bit.
    v.m.SetAttributes("LOCKED.KBD", 0x01);
    v.m.TakeOutput();
    auto run = v.Start(c.tail);
    ASSERT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(Output(v), c.output);
    if (!c.message.empty()) {
        EXPECT_EQ(MessageLine(v.m), c.message);  // else the report stands there
    }
    // The beep goes with the message line, not with exit code 1: the my-user.kbd case ends with 1
    // but reports on standard output and stays silent.
    EXPECT_EQ(v.Beeped(), !c.message.empty());
    EXPECT_EQ(CountCopies(v.m), 1);
    v.m.PressKey(F1);
    EXPECT_EQ(v.Read(), F3);  // the older copy's table still in effect
}

const char NO_REMAP[] = "No function key is remapped.\n";

// Exit code 0 means no findings, 2 means the install would take the file but there is something to
// report, and 1 means no file was checked. NUL can be opened in DOS without being a file, so it
// has to be refused like a missing name.
INSTANTIATE_TEST_SUITE_P(
    Vortrel, Checks,
    ::testing::Values(
        CheckCase{"AsItIs", " /C good.kbd", 0,
                  "212 bytes, the size of a key file.\nF1 -> F2\nAlt F12 -> F11\n"
                  "The install takes this file as it is.\n",
                  ""},
        // Without /C the line unloads (its first '-' is followed by u), so
        // the file would never be read: the check says so instead.
        CheckCase{"ANameWithDashUWouldUnload", " /c my-user.kbd", 1,
                  "Without /C this command line unloads Vortrel: its first \"-\" is followed by u.\n", ""},
        CheckCase{"ADashNotFollowedByU", " /C my-file.kbd", 0,
                  "212 bytes, the size of a key file.\nF1 -> F2\nThe install takes this file as it is.\n", ""},
        CheckCase{"Short", " /C SHORT.KBD", 2,
                  "100 bytes, not 212: the 56 slots it does not cover keep their own codes.\nF1 -> F2\n"
                  "The install takes this file with the findings above.\n",
                  ""},
        CheckCase{"Findings", " /C odd.kbd", 2,
                  "212 bytes, the size of a key file.\n"
                  "F2 -> FFFF (no key of the substitute list; delivered as it stands)\n"
                  "fixed slot 12 (scan code 47h) holds 4800, not 4700; those keys arrive as 4800.\n"
                  "The install takes this file with the findings above.\n",
                  ""},
        CheckCase{"Missing", " /C nofile.kbd", 1, "", "The file name was invalid."},
        // Only read: a read-only file is checked like any other.
        CheckCase{
            "ReadOnly", " /C locked.kbd", 0,
            std::string("212 bytes, the size of a key file.\n") + NO_REMAP + "The install takes this file as it is.\n",
            ""},
        CheckCase{"Device", " /C nul", 1, "", "The file name was invalid."},
        CheckCase{"NoName", " /C", 1, "", "You must supply the file name on the command line."},
        CheckCase{"TwoNames", " /C good.kbd short.kbd", 1, "", "You must supply the file name on the command line."}),
    [](const auto& info) { return std::string(info.param.name); });

// Words that are no switch mean what they meant before.
TEST(Switches, OtherWordsKeepTheirMeaning) {
    struct Case {
        std::string tail;
        std::string message;
        int copiesAfter;
    };
    // An unknown switch is taken for a file name, so /X and /SS fail as names that do not exist.
    // /S counts as a switch only in first place: behind a file name it is a second name, and
    // behind -u it is ignored and the copy goes.
    for (const Case& c : {Case{" /X", "The file name was invalid.", 1}, Case{" /SS", "The file name was invalid.", 1},
                          Case{" keys.kbd /S", "You must supply the file name on the command line.", 1},
                          Case{" -u /S", "Vortrel has been unloaded.", 0}}) {
        SCOPED_TRACE(c.tail);
        Vortrel v;
        v.Install({{0, F2}});
        v.m.TakeOutput();
        auto run = v.Start(c.tail);
        // Even the successful unload ends with 1.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(MessageLine(v.m), c.message);
        // These messages go to the screen line only; standard output is left to the switches.
        EXPECT_EQ(Output(v), "");
        EXPECT_EQ(CountCopies(v.m), c.copiesAfter);
    }
}

}  // namespace
}  // namespace vortrel::test
