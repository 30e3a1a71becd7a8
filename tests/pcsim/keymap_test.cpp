// Terminal byte sequences to BIOS key codes.
#include <gtest/gtest.h>

#include "pcsim/cli/keymap.h"

namespace pcsim::cli {
namespace {

std::vector<uint16_t> Decode(std::string_view bytes) {
    KeyDecoder d;
    d.Feed(bytes);
    d.Flush();
    return d.Take();
}

struct Case {
    const char* bytes;
    uint16_t code;
};

TEST(KeyDecoder, TerminalSequences) {
    const Case cases[] = {
        {"\x1bOP", 0x3B00},
        {"\x1b[11~", 0x3B00},
        {"\x1b[[A", 0x3B00},  // F1: xterm, rxvt, console
        {"\x1b[1;2P", 0x5400},
        {"\x1b[1;5P", 0x5E00},
        {"\x1b[1;3P", 0x6800},  // Shift, Ctrl, Alt F1
        {"\x1b[21~", 0x4400},
        {"\x1b[21;2~", 0x5D00},
        {"\x1b[21;3~", 0x7100},  // F10
        {"\x1b[23~", 0x8500},
        {"\x1b[24;2~", 0x8800},
        {"\x1b[24;5~", 0x8A00},  // F11, Shift/Ctrl F12
        {"\x1b[24;3~", 0x8C00},
        {"\x1b[25~", 0x5600},  // Alt F12; rxvt Shift F3
        {"\x1b[A", 0x48E0},
        {"\x1bOB", 0x50E0},
        {"\x1b[1;5D", 0x73E0},  // Up, Down, Ctrl+Left
        {"\x1b[1;3C", 0x9D00},
        {"\x1b[H", 0x47E0},
        {"\x1b[4~", 0x4FE0},  // Alt+Right, Home, End
        {"\x1b[2~", 0x52E0},
        {"\x1b[3~", 0x53E0},
        {"\x1b[5~", 0x49E0},  // Ins, Del, PgUp
        {"\x1b[6;5~", 0x76E0},
        {"\x1b[Z", 0x0F00},
        {"\x1bOM", 0xE00D},  // Ctrl+PgDn, Shift+Tab, keypad Enter
        {"\r", 0x1C0D},
        {"\x1b", 0x011B},
        {"\x7f", 0x0E08},  // Enter, Esc, Backspace
        {"\t", 0x0F09},
        {"a", 0x1E61},
        {"A", 0x1E41},
        {"\x01", 0x1E01},
        {"\x1bx", 0x2D00},
        {"\x1b"
         "1",
         0x7800},  // Ctrl+A, Alt+X, Alt+1
        {" ", 0x3920},
        {"/", 0x352F},
        {"?", 0x353F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(Decode(c.bytes), std::vector<uint16_t>{c.code});
    }
}

TEST(KeyDecoder, SequencesSplitAcrossReadsAndRunTogether) {
    KeyDecoder d;
    d.Feed("\x1b[24");
    EXPECT_TRUE(d.Take().empty());  // incomplete: wait for the rest
    d.Feed(";3~q\x1bOP");
    EXPECT_EQ(d.Take(), (std::vector<uint16_t>{0x8C00, 0x1071, 0x3B00}));
    d.Feed("\x1b");
    EXPECT_TRUE(d.Take().empty());
    d.Flush();  // nothing followed: the Esc key itself
    EXPECT_EQ(d.Take(), std::vector<uint16_t>{0x011B});
}

}  // namespace
}  // namespace pcsim::cli
