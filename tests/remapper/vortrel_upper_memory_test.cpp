// Where VORTREL puts its resident copy in pcsim: into an upper memory block by
// itself where DOS offers one large enough, so that conventional memory keeps
// nothing of it; in place otherwise (no upper memory, DOS 2, no block large
// enough, /L, a start loaded high). Every way the copy is found again works on
// it wherever it lies, and unloading gives both memory chains back as they were.
#include <gtest/gtest.h>

#include <tuple>

#include "keymodel/keycode.h"
#include "platform/dos_psp.h"
#include "tests/remapper/vortrel_fixture.h"

namespace vortrel::test {
namespace {

constexpr uint16_t F1 = KEY_F1, F2 = ExtendedKey(SCAN_F1 + 1), F3 = ExtendedKey(SCAN_F1 + 2);
constexpr uint16_t UPPER_MEMORY = 0xA000;
constexpr uint16_t UPPER_LINK_MCB = 0x9FFF;  // DOS's block from which pcsim's upper chain goes on

using Block = std::tuple<uint16_t, char, uint16_t, uint16_t>;  // segment, type, owner, size

// DOS's memory blocks, conventional and upper apart.
struct Chains {
    std::vector<Block> conventional, upper;
    bool operator==(const Chains&) const = default;
};

Chains ChainsOf(const pcsim::Machine& m) {
    Chains chains;
    for (const auto& b : m.Mcbs())
        (b.segment < UPPER_LINK_MCB ? chains.conventional : chains.upper)
            .emplace_back(b.segment, b.type, b.owner, b.size);
    return chains;
}

void PrintTo(const Chains& c, std::ostream* os) {
    for (const auto* chain : {&c.conventional, &c.upper}) {
        *os << (chain == &c.conventional ? "conventional:" : " upper:");
        for (const auto& [segment, type, owner, size] : *chain)
            *os << std::hex << " " << segment << type << owner << "/" << size;
    }
}

// Takes all of upper memory but a free block of `paragraphs`, for DOS itself.
void LeaveUpperMemory(pcsim::Machine& m, uint16_t paragraphs) {
    auto dos = [&](uint16_t ax, uint16_t bx) {
        pcsim::Regs r;
        r.ax = ax;
        r.bx = bx;
        return m.Interrupt(0x21, r);
    };
    dos(0x5803, 1);
    dos(0x5801, 0x40);
    const pcsim::Regs largest = dos(0x4800, 0xFFFF);  // refused: BX = the largest block
    ASSERT_FALSE(dos(0x4800, static_cast<uint16_t>(largest.bx - paragraphs - 1)).flags & 1);
    dos(0x5801, 0);
    dos(0x5803, 0);
}

// The first two lines of /S (where, then size and version), CR LF as LF.
std::string StatusLines(Vortrel& v) {
    v.m.TakeOutput();
    if (v.Start(" /S").exitCode != 0) return "(no copy)";
    std::string text;
    for (char c : v.m.TakeOutput())
        if (c != '\r') text += c;
    return text.substr(0, text.find('\n', text.find('\n') + 1));
}

struct Machine {
    const char* name;
    bool upperMemoryBlocks;
    bool dos2;
    uint16_t upperLeft;  // 0: all of upper memory free; else the paragraphs left free
    const char* words;   // in front of the key file's name
    bool loadedHigh;     // the start is loaded into upper memory (LH)
    bool copyUpper;      // where the copy must be
    bool startStays;     // the start stays resident itself (in place)
    friend void PrintTo(const Machine& c, std::ostream* os) { *os << c.name; }
};

class Placement : public ::testing::TestWithParam<Machine> {
protected:
    static pcsim::Profile ProfileOf(const Machine& c) {
        pcsim::Profile profile = c.dos2 ? *pcsim::Profile::Named("dos2") : pcsim::Profile{};
        profile.upperMemoryBlocks = c.upperMemoryBlocks;
        return profile;
    }
    Placement() : v(ProfileOf(GetParam())) {
        if (GetParam().upperLeft) LeaveUpperMemory(v.m, GetParam().upperLeft);
    }
    pcsim::RunResult Start(const std::string& name) {
        pcsim::RunOptions options;
        options.upperMemory = GetParam().loadedHigh;
        return v.Start(" " + std::string(GetParam().words) + name, options);
    }
    Vortrel v;
};

TEST_P(Placement, InstallReinstallStatusAndUnloadWhereverTheCopyLies) {
    const Machine& c = GetParam();
    const Chains before = ChainsOf(v.m);
    const uint16_t int16Segment = v.m.PeekWord(0, 0x5A), int08Segment = v.m.PeekWord(0, 0x22);
    v.m.PutFile("KEYS.KBD", KeyFile({{0, F2}}));
    auto run = Start("keys.kbd");
    ASSERT_NE(run.stop, pcsim::Stop::Error) << run.error;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.stop, c.startStays ? pcsim::Stop::Resident : pcsim::Stop::Exited);
    ASSERT_EQ(CountCopies(v.m), 1);
    const ResidentCopy copy = FindCopy(v.m);
    EXPECT_EQ(copy.psp >= UPPER_MEMORY, c.copyUpper) << std::hex << copy.psp;
    EXPECT_EQ(v.m.PeekWord(0, 0x5A), copy.code);
    EXPECT_EQ(v.m.PeekWord(0, 0x22), copy.code);
    // The copy is a program of its own: its block, named as DOS names a
    // program's, no environment and no open handle.
    for (const auto& mcb : v.m.Mcbs()) {
        if (mcb.segment + 1 != copy.psp) continue;
        EXPECT_EQ(mcb.owner, copy.psp);
        EXPECT_EQ(mcb.size * 16, 1808);
        if (!c.dos2) {
            EXPECT_EQ(mcb.name, "VORTREL");
        }
    }
    if (!c.startStays) {
        EXPECT_EQ(v.m.PeekWord(copy.psp, PSP_ENVIRONMENT), 0);
        for (uint16_t h = 0; h < PSP_HANDLES; ++h)
            EXPECT_EQ(v.m.PeekByte(copy.psp, PSP_HANDLE_TABLE + h), PSP_HANDLE_CLOSED) << h;
        EXPECT_EQ(v.m.PeekWord(copy.psp, PSP_HANDLE_POINTER + 2), copy.psp);  // its own handle table
        EXPECT_EQ(ChainsOf(v.m).conventional, before.conventional);           // nothing kept low
    }
    v.m.PressKey(F1);
    EXPECT_EQ(v.Read(), F2);
    const Chains installed = ChainsOf(v.m);

    // A re-install gives the copy the new table where it lies.
    v.m.PutFile("NEW.KBD", KeyFile({{0, F3}}));
    run = Start("new.kbd");
    EXPECT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ChainsOf(v.m), installed);
    EXPECT_EQ(FindCopy(v.m).psp, copy.psp);
    v.m.PressKey(F1);
    EXPECT_EQ(v.Read(), F3);

    char at[8];
    std::snprintf(at, sizeof at, "%04X", copy.psp);
    EXPECT_EQ(StatusLines(v), std::string("Vortrel is resident at segment ") + at +
                                  (c.copyUpper ? " in upper memory:" : " in conventional memory:") +
                                  "\n  1808 bytes, version 1.00.");

    run = Start("-u");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(MessageLine(v.m), "Vortrel has been unloaded.");
    EXPECT_EQ(ChainsOf(v.m), before);
    EXPECT_EQ(v.m.PeekWord(0, 0x5A), int16Segment);
    EXPECT_EQ(v.m.PeekWord(0, 0x22), int08Segment);
    v.m.PressKey(F1);
    EXPECT_EQ(v.Read(), F1);
}

TEST_P(Placement, TenInstallsAndUnloadsLeaveBothChainsAsTheyWere) {
    const Chains before = ChainsOf(v.m);
    v.m.PutFile("KEYS.KBD", KeyFile({{0, F2}}));
    for (int n = 1; n <= 10; ++n) {
        ASSERT_EQ(Start("keys.kbd").exitCode, 0);
        ASSERT_EQ(CountCopies(v.m), 1);
        ASSERT_EQ(Start("-u").exitCode, 1);
        ASSERT_EQ(MessageLine(v.m), "Vortrel has been unloaded.");
        EXPECT_EQ(ChainsOf(v.m), before) << "after cycle " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Vortrel, Placement,
                         ::testing::Values(Machine{"UpperMemoryOffered", true, false, 0, "", false, true, false},
                                           Machine{"NoUpperMemory", false, false, 0, "", false, false, true},
                                           Machine{"Dos2", true, true, 0, "", false, false, true},
                                           Machine{"UpperBlockTooSmall", true, false, 0x60, "", false, false, true},
                                           Machine{"UpperBlockJustLargeEnough", true, false, 0x71, "", false, true,
                                                   false},
                                           Machine{"KeptLowWithL", true, false, 0, "/L ", false, false, true},
                                           Machine{"LoadedHigh", true, false, 0, "", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// /L as the first word: the install as without it, with the copy kept in
// conventional memory; its other words keep their meaning, a line that
// unloads still unloads.
TEST(KeepLow, SlashLInFrontOfTheInstallWords) {
    struct Case {
        const char* tail;
        bool copyBefore;
        int exitCode;
        const char* message;  // "" for none
        int copiesAfter;
    };
    const Case cases[] = {
        {" /L keys.kbd", false, 0, "", 1},
        {" /l keys.kbd", false, 0, "", 1},
        {" /L", false, 1, "You must supply the file name on the command line.", 0},
        {" /L keys.kbd new.kbd", false, 1, "You must supply the file name on the command line.", 0},
        {" keys.kbd /L", false, 1, "You must supply the file name on the command line.", 0},
        {" /L nofile.kbd", true, 1, "The file name was invalid.", 1},
        {" /L -u", true, 1, "Vortrel has been unloaded.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        Vortrel v;
        v.m.PutFile("KEYS.KBD", KeyFile({{0, F3}}));
        if (c.copyBefore) v.Install({{0, F2}}, "OLD.KBD");
        auto run = v.Start(c.tail);
        ASSERT_NE(run.stop, pcsim::Stop::Error) << run.error;
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(MessageLine(v.m), c.message);
        EXPECT_EQ(CountCopies(v.m), c.copiesAfter);
        if (c.exitCode == 0) {
            EXPECT_EQ(run.stop, pcsim::Stop::Resident);  // in place, where it was loaded
            EXPECT_LT(FindCopy(v.m).psp, UPPER_MEMORY);
            v.m.PressKey(F1);
            EXPECT_EQ(v.Read(), F3);
        }
    }
}

// A copy of another build is replaced by one in upper memory, wherever the old
// one lay, and conventional memory keeps nothing of either.
TEST(Replacement, AnotherBuildsCopyGivesWayToOneInUpperMemory) {
    for (const char* oldCopy : {"/L", "LH", ""}) {
        SCOPED_TRACE(oldCopy);
        Vortrel v;
        const Chains before = ChainsOf(v.m);
        pcsim::RunOptions high;
        high.upperMemory = std::string(oldCopy) == "LH";
        const ResidentCopy old = v.Install({{0, F2}}, "KEYS.KBD", high, std::string(oldCopy) == "/L" ? "/L " : "");
        v.m.PokeWord(old.code, 0x06, 0x0063);  // another version
        v.m.PutFile("NEW.KBD", KeyFile({{0, F3}}));
        auto run = v.Start(" new.kbd");
        EXPECT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(MessageLine(v.m), "");
        ASSERT_EQ(CountCopies(v.m), 1);
        const ResidentCopy now = FindCopy(v.m);
        EXPECT_GE(now.psp, UPPER_MEMORY);
        EXPECT_EQ(v.m.PeekWord(now.code, 0x06), 0x0064);
        EXPECT_EQ(ChainsOf(v.m).conventional, before.conventional);
        v.m.PressKey(F1);
        EXPECT_EQ(v.Read(), F3);
        EXPECT_EQ(v.Start(" -u").exitCode, 1);
        EXPECT_EQ(ChainsOf(v.m), before);
    }
}

// "VORTREL [/L] X.KBD > OUT.TXT" as a shell runs it: the output redirected
// through DOS onto handle 1, the program started, handle 1 put back. The copy,
// low or high, then holds no handle and names no environment, so that the
// output file's entry in DOS's file table is free again once the shell has
// put its handle back; and -u and a new install still work.
TEST(Residency, TheCopyHoldsNoHandleAndNamesNoEnvironment) {
    for (const char* words : {"/L ", ""}) {
        SCOPED_TRACE(words);
        Vortrel v;
        auto dos = [&](uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
            pcsim::Regs r;
            r.ax = ax;
            r.bx = bx;
            r.cx = cx;
            r.ds = pcsim::Machine::kScratchSegment;
            return v.m.Interrupt(0x21, r);
        };
        v.m.WriteMemory(pcsim::Machine::Linear(pcsim::Machine::kScratchSegment, 0), "OUT.TXT", 8);
        const uint16_t file = dos(0x3C00).ax;
        const uint16_t savedOutput = dos(0x4500, 1).ax;
        dos(0x4600, file, 1);
        dos(0x3E00, file);

        const ResidentCopy copy = v.Install({{0, F2}}, "X.KBD", {}, words);
        dos(0x4600, savedOutput, 1);
        dos(0x3E00, savedOutput);

        for (uint16_t h = 0; h < PSP_HANDLES; ++h)
            EXPECT_EQ(v.m.PeekByte(copy.psp, PSP_HANDLE_TABLE + h), PSP_HANDLE_CLOSED) << "handle " << h;
        EXPECT_EQ(v.m.PeekWord(copy.psp, PSP_ENVIRONMENT), 0);
        for (const pcsim::FileTableEntry& f : v.m.OpenFiles())
            EXPECT_EQ(f.dosPath.find("OUT.TXT"), std::string::npos) << f.dosPath << " still open";
        v.m.PressKey(F1);
        EXPECT_EQ(v.Read(), F2);
        EXPECT_EQ(v.Start(" -u").exitCode, 1);
        EXPECT_EQ(CountCopies(v.m), 0);
        v.Install({{0, F3}}, "X.KBD", {}, words);
        v.m.PressKey(F1);
        EXPECT_EQ(v.Read(), F3);
    }
}

}  // namespace
}  // namespace vortrel::test
