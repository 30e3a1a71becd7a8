// The device probe (find-first, open, IOCTL, read and write of each device
// name, with paths and extensions, and names that are not devices) gives the
// same output in pcsim as in DOSBox, byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tests/pcsim/fixture.h"

namespace pcsim::test {
namespace {

namespace fs = std::filesystem;

TEST(DevicesCrossCheck, PcsimMatchesDosbox) {
    if (std::system("command -v dosbox > /dev/null 2>&1") != 0) GTEST_SKIP() << "dosbox not installed";
    fs::path dir = fs::temp_directory_path() / ("pcsim-dev-" + std::to_string(::getpid()));
    fs::create_directories(dir / "SUB");
    fs::copy_file(Fixture("devices"), dir / "DEVICES.COM", fs::copy_options::overwrite_existing);
    std::ofstream(dir / "RUN.BAT", std::ios::binary) << "DEVICES > OUT.TXT\r\n";
    std::string cmd = "sh " DOSBOX_RUN " " + dir.string() + " RUN.BAT > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string dosbox = Slurp(dir / "OUT.TXT");
    fs::remove_all(dir);

    Machine m;
    Install(m, "devices", "DEVICES.COM");
    fs::create_directory(m.DriveDirectory() / "SUB");
    RunResult r = m.Run("C:\\DEVICES.COM");
    ASSERT_EQ(r.stop, Stop::Exited) << r.error;
    EXPECT_EQ(m.TakeOutput(), dosbox);
    EXPECT_NE(dosbox.find("NUL\tF:0000 40 NUL O:0000 8084"), std::string::npos) << dosbox;
    // Creating a device opened it: no file of that name came into being.
    EXPECT_TRUE(fs::is_empty(m.DriveDirectory() / "SUB"));
}

}  // namespace
}  // namespace pcsim::test
