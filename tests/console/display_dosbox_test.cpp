// DISPROBE in DOSBox, whose BIOS and video adapter are not ours: display setup
// finds the VGA line of the outcome table, and the full-screen box it draws
// is, cell for cell, the screen that pcsim shows for the same program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pcsim/machine.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DisplayDosbox, SameAdapterOutcomeAndSameScreenAsPcsim) {
    const fs::path dir = fs::temp_directory_path() / ("disprobe_dosbox_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(DISPROBE_EXE, dir / "DISPROBE.EXE", fs::copy_options::overwrite_existing);
    std::ofstream(dir / "RUN.BAT") << "@echo off\r\nDISPROBE STATE > STATE.TXT\r\nDISPROBE DRAW\r\n";
    const std::string command = std::string("sh ") + DOSBOX_RUN + " " + dir.string() + " RUN.BAT 60";
    ASSERT_EQ(std::system(command.c_str()), 0);

    // Colour VGA, plain writers, 80 x 25; where DOS left the cursor is DOSBox's business.
    const std::string state = ReadAll(dir / "STATE.TXT");
    EXPECT_EQ(state.substr(0, 45), "B800 B800 03DA 00FF 0000 0007 0607 0019 0050 ") << state;
    EXPECT_EQ(state.substr(54), "\r\n") << state;

    pcsim::Machine m;
    m.PutHostFile("DISPROBE.EXE", DISPROBE_EXE);
    ASSERT_EQ(m.Run("DISPROBE.EXE", " DRAW").stop, pcsim::Stop::Exited);
    const std::optional<std::string> expected = m.ReadFile("SCREEN.BIN");
    ASSERT_TRUE(expected.has_value());
    ASSERT_EQ(expected->size(), 4000u);
    EXPECT_EQ(static_cast<uint8_t>((*expected)[0]), 0xC9);
    EXPECT_EQ(ReadAll(dir / "SCREEN.BIN"), *expected);
    fs::remove_all(dir);
}

}  // namespace
