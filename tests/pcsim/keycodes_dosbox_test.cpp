// The same KEYCODES scenarios in pcsim and in DOSBox give the same output,
// byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tests/pcsim/fixture.h"

namespace {

using pcsim::test::Slurp;

namespace fs = std::filesystem;

const char* const kTails[] = {
    " 3B00 1E61 4800 48E0",  // plain reads: grey keys folded
    " /E 8500 48E0 E00D",    // enhanced reads: as stored
    " 8500",                 // a key the plain read drops: the read times out
    " /P 3B00",              // peeks before the read
    " /E /P 5400 8C00",
    " zz",  // not a key code
};

TEST(KeycodesCrossCheck, PcsimMatchesDosbox) {
    if (std::system("command -v dosbox > /dev/null 2>&1") != 0) GTEST_SKIP() << "dosbox not installed";
    fs::path dir = fs::temp_directory_path() / ("pcsim-kc-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(KEYCODES_EXE, dir / "KEYCODES.EXE", fs::copy_options::overwrite_existing);
    std::ofstream batch(dir / "RUN.BAT", std::ios::binary);
    size_t n = std::size(kTails);
    for (size_t i = 0; i < n; i++) batch << "KEYCODES" << kTails[i] << " > OUT" << i << ".TXT\r\n";
    batch.close();
    std::string cmd = "sh " DOSBOX_RUN " " + dir.string() + " RUN.BAT > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (size_t i = 0; i < n; i++) {
        SCOPED_TRACE(kTails[i]);
        pcsim::ProgramResult p = pcsim::RunProgram(KEYCODES_EXE, kTails[i]);
        ASSERT_EQ(p.run.stop, pcsim::Stop::Exited) << p.run.error;
        EXPECT_EQ(p.output, Slurp(dir / ("OUT" + std::to_string(i) + ".TXT")));
        EXPECT_FALSE(p.output.empty());
    }
    fs::remove_all(dir);
}

}  // namespace
