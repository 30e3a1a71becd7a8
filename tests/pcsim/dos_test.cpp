// DOS as programs see it: loading (PSP, environment, MCBs), residency,
// memory functions and files on C:.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/dos_errors.h"
#include "platform/dos_find.h"
#include "platform/dos_psp.h"
#include "tests/pcsim/dos_calls.h"

namespace pcsim::test {
namespace {

std::string EnvironmentOf(const Machine& m, uint16_t psp) {
    uint16_t env = m.PeekWord(psp, PSP_ENVIRONMENT);
    auto bytes = m.ReadMemory(Machine::Linear(env, 0), 256);
    return std::string(bytes.begin(), bytes.end());
}

TEST(DosLoader, ProgramSegmentPrefixAndEnvironment) {
    Machine m;
    std::vector<Mcb> boot = m.Mcbs();
    Install(m, "readkey", "READKEY.COM");
    ASSERT_EQ(m.Run("C:\\readkey.com", " 0 x").stop, Stop::WaitingForInput);
    uint16_t psp = m.CurrentPsp();
    EXPECT_EQ(m.PeekWord(psp, 0), 0x20CD);
    auto tail = m.ReadMemory(Machine::Linear(psp, PSP_TAIL_COUNT), 6);
    EXPECT_EQ(std::string(tail.begin(), tail.end()), std::string("\x04 0 x\r", 6));
    auto handles = m.ReadMemory(Machine::Linear(psp, PSP_HANDLE_TABLE), PSP_HANDLES);
    EXPECT_EQ(handles[0], 0);
    EXPECT_EQ(handles[1], 1);
    EXPECT_EQ(handles[2], 2);
    EXPECT_EQ(handles[3], 0xFF);
    EXPECT_EQ(handles[19], 0xFF);

    std::string env = EnvironmentOf(m, psp);
    size_t end = env.find(std::string("\0\0", 2));
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(env.substr(0, end).find("PATH=C:\\"), std::string::npos);
    EXPECT_EQ(env.substr(end + 2, 2), std::string("\x01\x00", 2));
    EXPECT_EQ(env.substr(end + 4, 15), std::string("C:\\READKEY.COM\0", 15));

    // Both blocks belong to the PSP; the program's carries its name; the
    // memory top word is the end of its block.
    uint16_t envSeg = m.PeekWord(psp, PSP_ENVIRONMENT);
    int owned = 0;
    for (const Mcb& b : m.Mcbs()) {
        if (b.owner != psp) continue;
        owned++;
        if (b.segment + 1 == psp) {
            EXPECT_EQ(b.name, "READKEY");
            EXPECT_EQ(m.PeekWord(psp, 2), b.segment + 1 + b.size);
        } else {
            EXPECT_EQ(b.segment + 1, envSeg);
        }
    }
    EXPECT_EQ(owned, 2);

    m.PressKey(0x1E61);
    RunResult r = m.Resume();
    ASSERT_EQ(r.stop, Stop::Exited);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(m.Mcbs().size(), boot.size());
    EXPECT_EQ(m.Mcbs()[0].size, boot[0].size);  // environment and program freed
}

TEST(DosLoader, ProgramEndClosesItsFiles) {
    // Each run leaves 17 files open; the system file table holds 40, so only
    // closing them at the program's end lets the third run open its own.
    Machine m;
    Install(m, "readkey", "READKEY.COM");
    m.PutFile("DATA.TXT", "x");
    Dos dos{m};
    for (int run = 0; run < 3; run++) {
        SCOPED_TRACE(run);
        ASSERT_EQ(m.Run("C:\\READKEY.COM").stop, Stop::WaitingForInput);
        for (int i = 0; i < 17; i++) EXPECT_EQ(dos.Error(dos.WithName(0x3D00, "DATA.TXT")), 0);
        m.PressKey(0x1E61);
        ASSERT_EQ(m.Resume().stop, Stop::Exited);
    }
}

TEST(DosLoader, DosTwoHasNoProgramPathAndReportsItsVersion) {
    Machine m(*Profile::Named("dos2"));
    EXPECT_EQ(m.Interrupt(0x21, Ax(0x3000)).ax & 0xFF, 2);
    Install(m, "readkey", "READKEY.COM");
    ASSERT_EQ(m.Run("C:\\READKEY.COM").stop, Stop::WaitingForInput);
    std::string env = EnvironmentOf(m, m.CurrentPsp());
    size_t end = env.find(std::string("\0\0", 2));
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(env.substr(end + 2, 2), std::string("\0\0", 2));  // no count word, no path
    EXPECT_EQ(Machine().Interrupt(0x21, Ax(0x3000)).ax, 0x0005);
}

TEST(DosLoader, MzImageIsRelocatedToItsLoadSegment) {
    Machine m;
    Install(m, "mzreloc", "MZRELOC.EXE");
    RunResult r = m.Run("C:\\MZRELOC.EXE");
    ASSERT_EQ(r.stop, Stop::Exited) << r.error;
    EXPECT_EQ(r.exitCode, 0x42);
}

TEST(DosLoader, MissingProgramIsAnError) {
    Machine m;
    EXPECT_EQ(m.Run("C:\\NOPE.EXE").stop, Stop::Error);
}

TEST(DosLoader, RunProgramCapturesOutput) {
    ProgramResult p = RunProgram(Fixture("readkey"), " 1", Profile{}, {0x8C00});
    ASSERT_EQ(p.run.stop, Stop::Exited) << p.run.error;
    EXPECT_EQ(p.output, "8C00\r\n");
}

// The resident test program remaps F1 for every later reader, keeps its
// block, counts ticks, and gives everything back when unhooked and freed.
TEST(DosResident, TsrRemapsKeysAndGivesMemoryBack) {
    for (bool upper : {false, true}) {
        SCOPED_TRACE(upper ? "upper memory" : "conventional memory");
        Machine m;
        std::vector<Mcb> boot = m.Mcbs();
        uint32_t old16 = uint32_t(m.PeekWord(0, 0x5A)) << 16 | m.PeekWord(0, 0x58);
        uint32_t old08 = uint32_t(m.PeekWord(0, 0x22)) << 16 | m.PeekWord(0, 0x20);
        Install(m, "tsr", "TSR.COM");
        Install(m, "readkey", "READKEY.COM");
        RunOptions options;
        options.upperMemory = upper;
        RunResult r = m.Run("C:\\TSR.COM", "", options);
        ASSERT_EQ(r.stop, Stop::Resident) << r.error;

        uint16_t tsr = m.PeekWord(0, 0x5A);  // INT 16h now points into the program's PSP segment
        EXPECT_EQ(upper, tsr >= 0xC000);
        const Mcb* kept = nullptr;
        std::vector<Mcb> chain = m.Mcbs();
        for (const Mcb& b : chain)
            if (b.owner == tsr) kept = &b;
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->segment + 1, tsr);
        EXPECT_EQ(kept->size, 0x16);  // the paragraphs it asked to keep
        EXPECT_EQ(kept->name, "TSR");

        m.AdvanceTicks(3);
        EXPECT_EQ(m.PeekWord(tsr, 0x103), 3);

        m.QueueKeys({0x3B00, 0x3C00});
        ASSERT_EQ(m.Run("C:\\READKEY.COM", " 0").stop, Stop::Exited);
        ASSERT_EQ(m.Run("C:\\READKEY.COM", " 1").stop, Stop::Exited);
        EXPECT_EQ(m.TakeOutput(), "5400\r\n3C00\r\n");

        Regs set16 = Ax(0x2516);
        set16.ds = uint16_t(old16 >> 16);
        set16.dx = uint16_t(old16);
        m.Interrupt(0x21, set16);
        Regs set08 = Ax(0x2508);
        set08.ds = uint16_t(old08 >> 16);
        set08.dx = uint16_t(old08);
        m.Interrupt(0x21, set08);
        Regs freeIt = Ax(0x4900);
        freeIt.es = tsr;
        EXPECT_FALSE(m.Interrupt(0x21, freeIt).flags & kCF);
        // As in DOS, the freed block stays apart from its free neighbours
        // until DOS next looks for memory in its chain: here a request for
        // more than there is, from that chain only.
        EXPECT_GT(m.Mcbs().size(), boot.size());
        auto dos = [&](uint16_t ax, uint16_t bx) {
            Regs r = Ax(ax);
            r.bx = bx;
            return m.Interrupt(0x21, r);
        };
        dos(0x5803, 1);
        dos(0x5801, upper ? 0x40 : 0x00);
        EXPECT_TRUE(dos(0x4800, 0xFFFF).flags & kCF);
        dos(0x5801, 0);
        dos(0x5803, 0);
        chain = m.Mcbs();
        ASSERT_EQ(chain.size(), boot.size());
        for (size_t i = 0; i < chain.size(); i++) {
            EXPECT_EQ(chain[i].size, boot[i].size);
            EXPECT_EQ(chain[i].owner, boot[i].owner);
        }
        m.PressKey(0x3B00);
        EXPECT_EQ(m.Interrupt(0x16, Ax(0x0000)).ax, 0x3B00);
    }
}

TEST(DosMemory, ResizeAndFreeErrors) {
    Machine m;
    Install(m, "readkey", "READKEY.COM");
    ASSERT_EQ(m.Run("C:\\READKEY.COM").stop, Stop::WaitingForInput);
    uint16_t psp = m.CurrentPsp();
    uint16_t size = 0;
    for (const Mcb& b : m.Mcbs())
        if (b.segment + 1 == psp) size = b.size;
    Dos dos{m};
    Regs r = Ax(0x4A00);
    r.es = psp;
    r.bx = 0x100;
    EXPECT_EQ(dos.Error(dos.Call(r)), 0);  // shrink
    r.bx = 0xFFFF;
    Regs grow = dos.Call(r);
    EXPECT_EQ(dos.Error(grow), DOS_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(grow.bx, size);  // everything up to the end of conventional memory
    r.bx = grow.bx;
    EXPECT_EQ(dos.Error(dos.Call(r)), 0);
    Regs bad = Ax(0x4900);
    bad.es = 0x5000;  // not a block
    EXPECT_EQ(dos.Error(dos.Call(bad)), DOS_INVALID_BLOCK);
}

TEST(DosFiles, CreateWriteReadAndEightThreeNames) {
    Machine m;
    Dos dos{m};
    std::filesystem::create_directory(m.DriveDirectory() / "SUB");
    Regs c = dos.WithName(0x3C00, "c:\\longfilename.text");
    ASSERT_EQ(dos.Error(c), 0);
    uint16_t h = c.ax;
    EXPECT_EQ(h, 3);  // 0-2 are the console
    dos.Put(0x1000, "hello");
    EXPECT_EQ(dos.Io(0x4000, h, 5).ax, 5);
    EXPECT_EQ(dos.Error(dos.Io(0x3E00, h, 0)), 0);
    EXPECT_EQ(m.ReadFile("LONGFILE.TEX"), "hello");
    EXPECT_TRUE(std::filesystem::exists(m.DriveDirectory() / "LONGFILE.TEX"));

    Regs o = dos.WithName(0x3D00, ".\\SUB\\..\\LongFile.Tex");
    ASSERT_EQ(dos.Error(o), 0);
    Regs rd = dos.Io(0x3F00, o.ax, 100, 0x2000);
    EXPECT_EQ(rd.ax, 5);
    EXPECT_EQ(m.ReadMemory(Machine::Linear(kScratch, 0x2000), 5), std::vector<uint8_t>({'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(dos.Io(0x3F00, o.ax, 100, 0x2000).ax, 0);  // end of file
    dos.Io(0x3E00, o.ax, 0);

    dos.Put(0x1000, "out");
    EXPECT_EQ(dos.Io(0x4000, 1, 3).ax, 3);
    EXPECT_EQ(m.TakeOutput(), "out");
}

TEST(DosFiles, ErrorCodes) {
    Machine m;
    Dos dos{m};
    m.PutFile("RO.TXT", "x");
    m.SetAttributes("RO.TXT", 0x01);
    m.PutFile("W.TXT", "x");
    std::filesystem::create_directory(m.DriveDirectory() / "SUB");
    EXPECT_EQ(dos.Error(dos.WithName(0x3D00, "MISSING.TXT")), DOS_FILE_NOT_FOUND);
    EXPECT_EQ(dos.Error(dos.WithName(0x3D00, "NODIR\\A.TXT")), DOS_PATH_NOT_FOUND);
    EXPECT_EQ(dos.Error(dos.WithName(0x3D03, "W.TXT")), DOS_INVALID_ACCESS_CODE);
    EXPECT_EQ(dos.Error(dos.WithName(0x3D02, "RO.TXT")), DOS_ACCESS_DENIED);
    EXPECT_EQ(dos.Error(dos.WithName(0x3D00, "SUB")), DOS_ACCESS_DENIED);
    EXPECT_EQ(dos.Error(dos.WithName(0x4100, "RO.TXT")), DOS_ACCESS_DENIED);
    EXPECT_EQ(dos.Error(dos.WithName(0x3C00, "RO.TXT")), DOS_ACCESS_DENIED);
    EXPECT_EQ(dos.Error(dos.WithName(0x4100, "MISSING.TXT")), DOS_FILE_NOT_FOUND);
    EXPECT_EQ(dos.Error(dos.Io(0x3E00, 9, 0)), DOS_INVALID_HANDLE);
    Regs ro = dos.WithName(0x3D00, "W.TXT");
    ASSERT_EQ(dos.Error(ro), 0);
    EXPECT_EQ(dos.Error(dos.Io(0x4000, ro.ax, 1)), DOS_ACCESS_DENIED);  // opened for reading only
    // The handle table has 20 entries, three of them the console.
    int opened = 1;
    while (dos.Error(dos.WithName(0x3D00, "W.TXT")) == 0) opened++;
    EXPECT_EQ(opened, 17);
    EXPECT_EQ(dos.Error(dos.WithName(0x3D00, "W.TXT")), DOS_TOO_MANY_OPEN_FILES);
    EXPECT_EQ(dos.Error(dos.WithName(0x4E00, "*.XYZ")), DOS_NO_MORE_FILES);
}

// Names against DOS's name rule, beside what MS-DOS answers to a create
// (3Ch): pcsim gives that code to create, open and find-first alike and
// makes no host file of them (no dot-file, no name with a part dropped).
// Other DOSes answer otherwise, which is why the programs judge names
// themselves: FreeDOS 2040 gives error 2 for these characters and dots but
// creates A.KBD for "A B.KBD"; DOSBox-X refuses only the second dot (error
// 2) and creates the rest, .KBD as a host dot-file and "A B.KBD" as AB.KBD.
TEST(DosFiles, NamesAgainstTheNameRuleAreRefusedAsMsDosRefusesThem) {
    const std::pair<std::string, int> cases[] = {
        {"A|B.KBD", DOS_PATH_NOT_FOUND},  {"A\"B.KBD", DOS_PATH_NOT_FOUND},   {"A<B.KBD", DOS_PATH_NOT_FOUND},
        {"A>B.KBD", DOS_PATH_NOT_FOUND},  {"A+B.KBD", DOS_PATH_NOT_FOUND},    {"A,B.KBD", DOS_PATH_NOT_FOUND},
        {"A;B.KBD", DOS_PATH_NOT_FOUND},  {"A=B.KBD", DOS_PATH_NOT_FOUND},    {"A[B.KBD", DOS_PATH_NOT_FOUND},
        {"A]B.KBD", DOS_PATH_NOT_FOUND},  {"A B.KBD", DOS_PATH_NOT_FOUND},    {"A\aB.KBD", DOS_PATH_NOT_FOUND},
        {"AB:C.KBD", DOS_PATH_NOT_FOUND}, {".KBD", DOS_PATH_NOT_FOUND},       {"X..KBD", DOS_PATH_NOT_FOUND},
        {"X.K.B", DOS_PATH_NOT_FOUND},    {"A,B\\X.KBD", DOS_PATH_NOT_FOUND}, {"SUB\\.KBD", DOS_PATH_NOT_FOUND},
    };
    Machine m;
    Dos dos{m};
    std::filesystem::create_directory(m.DriveDirectory() / "SUB");
    for (const auto& [name, msDos] : cases) {
        EXPECT_EQ(dos.Error(dos.WithName(0x3C00, name)), msDos) << "create " << name;
        EXPECT_EQ(dos.Error(dos.WithName(0x3D00, name)), msDos) << "open " << name;
        EXPECT_EQ(dos.Error(dos.WithName(0x4E00, name)), msDos) << "find " << name;
    }
    // A well-formed name that is a directory is refused by the create itself.
    EXPECT_EQ(dos.Error(dos.WithName(0x3C00, "SUB")), DOS_ACCESS_DENIED);
    std::vector<std::string> hostFiles;
    for (const auto& e : std::filesystem::recursive_directory_iterator(m.DriveDirectory()))
        hostFiles.push_back(e.path().lexically_relative(m.DriveDirectory()).string());
    EXPECT_EQ(hostFiles, std::vector<std::string>{"SUB"});
    // Parts over 8.3 are cut, as MS-DOS cuts them; a trailing dot ends the name.
    ASSERT_EQ(dos.Error(dos.WithName(0x3C00, "ABCDEFGHI.KBDX")), 0);
    ASSERT_EQ(dos.Error(dos.WithName(0x3C00, "X.")), 0);
    EXPECT_TRUE(m.ReadFile("ABCDEFGH.KBD"));
    EXPECT_TRUE(std::filesystem::exists(m.DriveDirectory() / "X"));
}

// Function 36h knows drive C: (0, the current drive, or 3) and no other.
TEST(DosFiles, FreeSpaceAnswersForDriveCOnly) {
    Machine m;
    Dos dos{m};
    m.SetDiskSpace(8192);
    Regs c = Ax(0x3600);
    c.dx = 3;
    c = dos.Call(c);
    EXPECT_EQ(uint32_t(c.ax) * c.bx * c.cx, 8192u);
    for (uint16_t drive : {1, 4, 26}) {
        Regs r = Ax(0x3600);
        r.dx = drive;
        EXPECT_EQ(dos.Call(r).ax, 0xFFFF) << drive;
    }
}

TEST(DosFiles, RenameAndDelete) {
    Machine m;
    Dos dos{m};
    m.PutFile("A.TXT", "a");
    m.PutFile("B.TXT", "b");
    auto rename = [&](const std::string& from, const std::string& to) {
        Regs r = Ax(0x5600);
        r.ds = kScratch;
        r.dx = dos.Put(0x100, from);
        r.es = kScratch;
        r.di = dos.Put(0x200, to);
        return dos.Error(dos.Call(r));
    };
    EXPECT_EQ(rename("A.TXT", "B.TXT"), 5);
    EXPECT_EQ(rename("NONE.TXT", "C.TXT"), 2);
    EXPECT_EQ(rename("a.txt", "c.txt"), 0);
    EXPECT_EQ(m.ReadFile("C.TXT"), "a");
    EXPECT_FALSE(m.ReadFile("A.TXT"));
    EXPECT_EQ(dos.Error(dos.WithName(0x4100, "C.TXT")), 0);
    EXPECT_FALSE(m.ReadFile("C.TXT"));
}

TEST(DosFiles, CreateUniqueFileTakesANameNothingHasAndWritesItBack) {
    Machine m;
    Dos dos{m};
    std::filesystem::create_directory(m.DriveDirectory() / "SUB");
    // The first name the counter would give is taken by a hidden file.
    m.PutFile("SUB\\3A7C0000", "mine");
    m.SetAttributes("SUB\\3A7C0000", 0x02);
    std::vector<std::string> made;
    for (const char* dir : {"SUB\\", "C:SUB", ""}) {
        Regs r = dos.WithName(0x5A00, dir);
        ASSERT_EQ(dos.Error(r), 0) << dir;
        dos.Io(0x3E00, r.ax, 0);
        auto bytes = m.ReadMemory(Machine::Linear(kScratch, 0x100), 32);
        made.push_back(reinterpret_cast<const char*>(bytes.data()));
    }
    EXPECT_EQ(made, std::vector<std::string>({"SUB\\3A7C0001", "C:SUB\\3A7C0002", "3A7C0003"}));
    EXPECT_EQ(m.ReadFile("SUB\\3A7C0000"), "mine");
    EXPECT_EQ(m.ReadFile("SUB\\3A7C0001"), "");
    EXPECT_EQ(m.ReadFile("3A7C0003"), "");
    EXPECT_EQ(dos.Error(dos.WithName(0x5A00, "NODIR\\")), DOS_PATH_NOT_FOUND);
}

TEST(DosFiles, FindHonoursTheAttributeMaskAndFillsTheRecord) {
    Machine m;
    Dos dos{m};
    m.PutFile("A.TXT", "12345");
    m.PutFile("B.TXT", "");
    m.SetAttributes("B.TXT", 0x02);
    m.PutFile("S.TXT", "");
    m.SetAttributes("S.TXT", 0x04);
    m.PutFile("C.DAT", "");
    std::filesystem::create_directory(m.DriveDirectory() / "SUB.TXT");
    Regs dta = Ax(0x1A00);
    dta.ds = kScratch;
    dta.dx = 0x3000;
    dos.Call(dta);
    auto names = [&](uint8_t mask, const std::string& pattern) {
        std::vector<std::string> found;
        Regs r = dos.WithName(0x4E00, pattern, mask);
        while (dos.Error(r) == 0) {
            found.emplace_back(reinterpret_cast<const char*>(m.Memory() + Machine::Linear(kScratch, 0x301E)));
            r = dos.Call(Ax(0x4F00));
        }
        EXPECT_EQ(dos.Error(r), DOS_NO_MORE_FILES);
        return found;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(0x00, "*.TXT"), V({"A.TXT"}));
    EXPECT_EQ(names(0x02, "*.TXT"), V({"A.TXT", "B.TXT"}));
    EXPECT_EQ(names(0x16, "C:\\*.TXT"), V({"A.TXT", "B.TXT", "S.TXT", "SUB.TXT"}));
    EXPECT_EQ(names(0x08, "*.*"), V({"A.TXT", "C.DAT"}));
    EXPECT_EQ(names(0x00, "?.DAT"), V({"C.DAT"}));

    ASSERT_EQ(dos.Error(dos.WithName(0x4E00, "A.TXT", 0)), 0);
    const uint8_t* rec = m.Memory() + Machine::Linear(kScratch, 0x3000);
    EXPECT_EQ(rec[FIND_ATTRIBUTES], 0x20);
    uint32_t size;
    std::memcpy(&size, rec + FIND_SIZE, 4);
    EXPECT_EQ(size, 5u);
    Regs get = dos.Call(Ax(0x2F00));
    EXPECT_EQ(get.es, kScratch);
    EXPECT_EQ(get.bx, 0x3000);
}

TEST(DosFiles, WriteOfNoBytesCutsTheFileAtThePosition) {
    Machine m;
    Dos dos{m};
    m.PutFile("NOTE.TXT", "hello world");
    Regs o = dos.WithName(0x3D02, "NOTE.TXT");
    ASSERT_EQ(dos.Error(o), 0);
    Regs seek = Ax(0x4200);
    seek.bx = o.ax;
    seek.dx = 5;
    EXPECT_EQ(dos.Call(seek).ax, 5);
    Regs w = dos.Io(0x4000, o.ax, 0);
    EXPECT_EQ(dos.Error(w), 0);
    EXPECT_EQ(w.ax, 0);
    dos.Io(0x3E00, o.ax, 0);
    EXPECT_EQ(m.ReadFile("NOTE.TXT"), "hello");
}

TEST(DosFiles, FullDiskWritesFewerBytes) {
    Machine m;
    Dos dos{m};
    m.SetDiskSpace(10);
    Regs c = dos.WithName(0x3C00, "SAVE.DAT");
    ASSERT_EQ(dos.Error(c), 0);
    Regs w = dos.Io(0x4000, c.ax, 25);
    EXPECT_EQ(dos.Error(w), 0);
    EXPECT_EQ(w.ax, 10);
    EXPECT_EQ(dos.Io(0x4000, c.ax, 5).ax, 0);
    dos.Io(0x3E00, c.ax, 0);
    EXPECT_EQ(m.ReadFile("SAVE.DAT")->size(), 10u);
}

}  // namespace
}  // namespace pcsim::test
