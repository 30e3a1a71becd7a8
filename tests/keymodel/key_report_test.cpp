// What VORTREL /C and kbdfile check say about a key file, and their verdict.
#include <gtest/gtest.h>

#include <string>

#include "keymodel/key_report.h"
#include "keymodel/keyfile.h"

namespace {

// A key file with identity codes in every slot but the given ones.
std::string File(std::initializer_list<std::pair<uint16_t, KeyCode>> slots, size_t length = KEY_FILE_BYTES) {
    // The description starts out empty in the written form: a NUL at offset 0, then 47 blanks.
    std::string bytes(DESCRIPTION_CHARS, ' ');
    bytes[0] = 0;
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) {
        KeyCode v = SlotIdentityCode(slot);
        // The pairs may come in any order. The search does not stop at a match, so if a slot were
        // listed twice its last value would win.
        for (const auto& [s, value] : slots)
            if (s == slot) v = value;
        // Words are stored low byte first: 0x3C00 becomes the bytes 00 3C.
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>(v >> 8);
    }
    // Cuts or pads the finished file: a length of 100 leaves (100 - 48) / 2 = 26 whole slots,
    // while 300 adds 88 bytes of 55h behind the table.
    bytes.resize(length, '\x55');
    return bytes;
}

struct Check {
    const char* name;
    std::string file;
    uint16_t verdict;
    std::string report;
};

class Checks : public ::testing::TestWithParam<Check> {};

TEST_P(Checks, ListTheFindingsAndGiveTheVerdict) {
    const Check& c = GetParam();
    std::string report;
    // The lambda captures nothing, so the string it appends to has to travel through the void
    // pointer.
    const TextOutput out{[](const char* line, void* r) { *static_cast<std::string*>(r) += line + std::string("\n"); },
                         &report};
    // The check gets two numbers: what one read delivers, capped at 212, and the full length. For
    // the 300-byte case these are 212 and 300.
    const uint16_t read = static_cast<uint16_t>(c.file.size() < KEY_FILE_BYTES ? c.file.size() : KEY_FILE_BYTES);
    EXPECT_EQ(
        CheckKeyFile(reinterpret_cast<const uint8_t*>(c.file.data()), read, static_cast<uint32_t>(c.file.size()), out),
        c.verdict);
    // Comparing the whole text also fixes the order of the lines and rules out extra ones.
    EXPECT_EQ(report, c.report);
}

const char AS_IS[] = "The install takes this file as it is.\n";
const char WITH_FINDINGS[] = "The install takes this file with the findings above.\n";
const char SIZE_OK[] = "212 bytes, the size of a key file.\n";

// Slot 81 is Alt F12, 0 is F1 and 25 is Shift F1, so the second case shows the report following
// the function keys and not the slots. A fixed slot's scan code is 3Bh plus its number: 12 gives
// 47h, 73 gives 84h. In "Short", slot 30 would lie at offset 108, behind the cut at 100, so its
// 4700 is not reported. At 211 bytes the last slot has only its low byte and counts as not
// covered.
INSTANTIATE_TEST_SUITE_P(
    KeyReport, Checks,
    ::testing::Values(
        Check{"Identity", File({}), CHECK_AS_IS, SIZE_OK + std::string("No function key is remapped.\n") + AS_IS},
        Check{"RemapsInTheEditorsOrder", File({{81, 0x8500}, {0, 0x3C00}, {25, 0x48E0}}), CHECK_AS_IS,
              SIZE_OK + std::string("F1 -> F2\nShift F1 -> Gray Up Arrow\nAlt F12 -> F11\n") + AS_IS},
        Check{"NoSubstituteKey", File({{75, 0x1E61}, {1, 0xFFFF}}), CHECK_WITH_FINDINGS,
              SIZE_OK +
                  std::string("F2 -> FFFF (no key of the substitute list; delivered as it stands)\n"
                              "F12 -> 1E61 (no key of the substitute list; delivered as it stands)\n") +
                  WITH_FINDINGS},
        Check{"FixedSlots", File({{12, 0x4800}, {73, 0x0000}}), CHECK_WITH_FINDINGS,
              SIZE_OK +
                  std::string("No function key is remapped.\n"
                              "fixed slot 12 (scan code 47h) holds 4800, not 4700; those keys arrive as 4800.\n"
                              "fixed slot 73 (scan code 84h) holds 0000, not 8400; those keys arrive as 0000.\n") +
                  WITH_FINDINGS},
        Check{"Short", File({{0, 0x3C00}, {30, 0x4700}}, 100), CHECK_WITH_FINDINGS,
              "100 bytes, not 212: the 56 slots it does not cover keep their own codes.\nF1 -> F2\n" +
                  std::string(WITH_FINDINGS)},
        Check{"OneByteShort", File({}, 211), CHECK_WITH_FINDINGS,
              "211 bytes, not 212: the last slot keeps its own code.\nNo function key is remapped.\n" +
                  std::string(WITH_FINDINGS)},
        Check{"DescriptionOnly", File({}, 20), CHECK_WITH_FINDINGS,
              "20 bytes, not 212: every slot keeps its own code.\nNo function key is remapped.\n" +
                  std::string(WITH_FINDINGS)},
        Check{"Long", File({{0, 0x3C00}}, 300), CHECK_WITH_FINDINGS,
              "300 bytes, not 212: the install reads the first 212 and ignores the rest.\nF1 -> F2\n" +
                  std::string(WITH_FINDINGS)}),
    [](const auto& info) { return std::string(info.param.name); });

// The size comes from the bytes read, whatever the directory entry says (an
// emulator keeps the size of 1 byte after an attribute change); the entry
// only tells whether more follow behind the 212 bytes a read takes.
TEST(KeyReport, TheSizeIsTheBytesRead) {
    // A read of 212 bytes with an entry of 1 still reports 212; an entry of 300 counts because the
    // read was full.
    const struct {
        size_t read;
        uint32_t directorySize;
        const char* sizeLine;
    } cases[] = {
        {212, 1, "212 bytes, the size of a key file."},
        {100, 212, "100 bytes, not 212: the 56 slots it does not cover keep their own codes."},
        {212, 300, "300 bytes, not 212: the install reads the first 212 and ignores the rest."},
    };
    // All cases share this full file, so in the 100-byte case only the count passed in makes it
    // short.
    const std::string file = File({});
    for (const auto& c : cases) {
        std::string report;
        const TextOutput out{
            [](const char* line, void* r) { *static_cast<std::string*>(r) += line + std::string("\n"); }, &report};
        CheckKeyFile(reinterpret_cast<const uint8_t*>(file.data()), static_cast<uint16_t>(c.read), c.directorySize,
                     out);
        // Only the first line is compared, since the lines after it depend on the keys.
        EXPECT_EQ(report.substr(0, report.find('\n')), c.sizeLine) << c.read << " read, " << c.directorySize;
    }
}

}  // namespace
