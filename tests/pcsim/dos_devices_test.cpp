// DOS character devices and file attributes as programs see them: device
// names in every directory, NUL and CON, and the hidden, system and
// read-only rules of find, open, create and delete.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/dos_errors.h"
#include "platform/dos_find.h"
#include "tests/pcsim/dos_calls.h"

namespace pcsim::test {
namespace {

namespace fs = std::filesystem;

// Find-first into a record at scratch 3000h: the error, the attribute and the name.
struct Found {
    int error;
    uint8_t attr;
    std::string name;
};
Found FindFirst(Dos& dos, const std::string& pattern, uint16_t mask) {
    Regs dta = Ax(0x1A00);
    dta.ds = kScratch;
    dta.dx = 0x3000;
    dos.Call(dta);
    int e = dos.Error(dos.WithName(0x4E00, pattern, mask));
    const uint8_t* rec = dos.m.Memory() + Machine::Linear(kScratch, 0x3000);
    return {e, e ? uint8_t(0) : rec[FIND_ATTRIBUTES], e ? "" : reinterpret_cast<const char*>(rec + FIND_NAME)};
}

// The devices the cross-check cannot cover (DOSBox lacks them), and device
// names with paths and extensions: found, opened, told apart from files.
TEST(DosDevices, EveryDeviceNameExistsInEveryDirectory) {
    Machine m;
    Dos dos{m};
    fs::create_directory(m.DriveDirectory() / "SUB");
    const struct {
        const char* path;
        const char* device;
    } cases[] = {
        {"CLOCK$", "CLOCK$"},        {"LPT2", "LPT2"},    {"LPT3", "LPT3"}, {"COM3", "COM3"}, {"COM4", "COM4"},
        {"c:\\sub\\aux.bin", "AUX"}, {"SUB\\Con", "CON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Found f = FindFirst(dos, c.path, 0);
        EXPECT_EQ(f.error, 0);
        EXPECT_EQ(f.attr, 0x40);
        EXPECT_EQ(f.name, c.device);
        EXPECT_EQ(dos.Error(dos.Call(Ax(0x4F00))), DOS_NO_MORE_FILES);  // the device was the only match
        Regs o = dos.WithName(0x3D00, c.path);
        ASSERT_EQ(dos.Error(o), 0);
        Regs info = Ax(0x4400);
        info.bx = o.ax;
        EXPECT_TRUE(dos.Call(info).dx & 0x80);
        dos.Io(0x3E00, o.ax, 0);
    }
    EXPECT_EQ(FindFirst(dos, "NODIR\\NUL", 0).error, DOS_PATH_NOT_FOUND);  // the directory must exist
    m.PutFile("FILE.TXT", "x");
    Regs o = dos.WithName(0x3D00, "FILE.TXT");
    Regs info = Ax(0x4400);
    info.bx = o.ax;
    EXPECT_EQ(dos.Call(info).dx, 0x0002);  // a file on drive C:
}

TEST(DosDevices, NulReadsNothingSwallowsWritesAndIsNoFile) {
    Machine m;
    Dos dos{m};
    Regs c = dos.WithName(0x3C00, "NUL.TXT");  // create opens the device
    ASSERT_EQ(dos.Error(c), 0);
    dos.Put(0x1000, "hello");
    Regs w = dos.Io(0x4000, c.ax, 5);
    EXPECT_EQ(dos.Error(w), 0);
    EXPECT_EQ(w.ax, 5);
    Regs r = dos.Io(0x3F00, c.ax, 16);
    EXPECT_EQ(dos.Error(r), 0);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(dos.Error(dos.Io(0x3E00, c.ax, 0)), 0);
    EXPECT_TRUE(fs::is_empty(m.DriveDirectory()));
    EXPECT_EQ(m.TakeOutput(), "");
    EXPECT_EQ(dos.Error(dos.WithName(0x4100, "NUL")), DOS_ACCESS_DENIED);
    // A host file with a device's name cannot be reached.
    std::ofstream(m.DriveDirectory() / "prn.txt") << "x";
    EXPECT_EQ(FindFirst(dos, "*.*", 0).error, DOS_NO_MORE_FILES);
}

// CON takes a line from the key buffer, with echo and Backspace, up to Enter:
// a program that reads it waits for input until the line is done.
TEST(DosDevices, ConsoleReadWaitsForALine) {
    Machine m;
    Install(m, "readline", "READLINE.COM");
    ASSERT_EQ(m.Run("C:\\READLINE.COM").stop, Stop::WaitingForInput);
    m.QueueKeys({0x1E61, 0x2D78});  // a x
    ASSERT_EQ(m.Resume().stop, Stop::WaitingForInput);
    m.QueueKeys({0x0E08, 0x3062, 0x1C0D});  // Backspace b Enter
    RunResult r = m.Resume();
    ASSERT_EQ(r.stop, Stop::Exited) << r.error;
    EXPECT_EQ(m.TakeOutput(), "ab\r\n|04");
    EXPECT_EQ(m.ScreenLine(0).substr(0, 2), "ab");
}

TEST(DosFiles, HiddenSystemAndReadOnlyFilesAsDosTreatsThem) {
    const struct {
        uint8_t attr;
        bool foundByDefault;
        int openWrite, create, remove;
    } cases[] = {
        {0x02, false, 0, 5, 0},
        {0x04, false, 0, 5, 0},
        {0x01, true, 5, 5, 5},
        {0x21, true, 5, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.attr));
        Machine m;
        Dos dos{m};
        m.PutFile("F.TXT", "data");
        m.SetAttributes("F.TXT", c.attr);
        EXPECT_EQ(FindFirst(dos, "*.TXT", 0).error == 0, c.foundByDefault);
        Found f = FindFirst(dos, "F.TXT", 0x06);
        EXPECT_EQ(f.error, 0);
        EXPECT_EQ(f.attr, c.attr);
        Regs get = dos.WithName(0x4300, "F.TXT");
        EXPECT_EQ(dos.Error(get), 0);
        EXPECT_EQ(get.cx, c.attr);
        Regs rd = dos.WithName(0x3D00, "F.TXT");
        EXPECT_EQ(dos.Error(rd), 0);
        dos.Io(0x3E00, rd.ax, 0);
        Regs wr = dos.WithName(0x3D01, "F.TXT");
        EXPECT_EQ(dos.Error(wr), c.openWrite);
        if (!dos.Error(wr)) dos.Io(0x3E00, wr.ax, 0);
        EXPECT_EQ(dos.Error(dos.WithName(0x3C00, "F.TXT")), c.create);
        EXPECT_EQ(m.ReadFile("F.TXT"), "data");
        // Kept by the drive: the host file stays writable.
        EXPECT_NE(fs::status(m.DriveDirectory() / "F.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
        EXPECT_EQ(dos.Error(dos.WithName(0x4100, "F.TXT")), c.remove);
    }
}

TEST(DosFiles, AttributesAreReadAndSet) {
    Machine m;
    Dos dos{m};
    m.PutFile("F.TXT", "x");
    fs::create_directory(m.DriveDirectory() / "SUB");
    EXPECT_EQ(dos.WithName(0x4300, "F.TXT").cx, 0x20);  // archive, as files are by default
    EXPECT_EQ(dos.WithName(0x4300, "SUB").cx, 0x10);
    EXPECT_EQ(dos.Error(dos.WithName(0x4301, "F.TXT", 0x01)), 0);
    EXPECT_EQ(dos.Error(dos.WithName(0x3D02, "F.TXT")), DOS_ACCESS_DENIED);
    EXPECT_EQ(dos.Error(dos.WithName(0x4301, "F.TXT", 0x00)), 0);
    EXPECT_EQ(dos.WithName(0x4300, "F.TXT").cx, 0x00);
    EXPECT_EQ(dos.Error(dos.WithName(0x3D02, "F.TXT")), 0);
    EXPECT_EQ(dos.Error(dos.WithName(0x4301, "F.TXT", 0x10)), DOS_ACCESS_DENIED);  // not a directory by decree
    EXPECT_EQ(dos.Error(dos.WithName(0x4301, "SUB", 0x02)), 0);
    EXPECT_EQ(FindFirst(dos, "SUB", 0x10).error, DOS_NO_MORE_FILES);  // hidden now
    EXPECT_EQ(FindFirst(dos, "SUB", 0x12).attr, 0x12);
    EXPECT_EQ(dos.Error(dos.WithName(0x4300, "NONE.TXT")), DOS_FILE_NOT_FOUND);
    EXPECT_EQ(dos.Error(dos.WithName(0x4300, "NODIR\\F.TXT")), DOS_PATH_NOT_FOUND);
}

}  // namespace
}  // namespace pcsim::test
