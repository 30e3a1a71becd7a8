// The two catalogues, the start state of the editor's list and ValueName.
#include <gtest/gtest.h>

#include <string>

#include "keymodel/catalogue.h"

namespace {

// " name" padded with blanks to width.
std::string Padded(const std::string& name, size_t width) {
    // The leading blank counts towards width, so "F1" padded to 20 is one blank, two letters and
    // 17 blanks. A name may have at most width - 1 characters: the subtraction below is unsigned
    // and would wrap for a longer one.
    std::string text = " " + name;
    return text + std::string(width - text.size(), ' ');
}

struct FunctionKeyCase {
    uint16_t index;
    const char* name;
    uint8_t scan;
};

// The corners of the table: for each shift state the first and last of F1 to F10, then F11 and
// F12. A shift state takes 12 entries, so Ctrl F11 is 2 * 12 + 10 = 34.
const FunctionKeyCase FUNCTION_KEY_CASES[] = {
    {0, "F1", 0x3B},        {9, "F10", 0x44},        {10, "F11", 0x85},       {11, "F12", 0x86},
    {12, "Shift F1", 0x54}, {21, "Shift F10", 0x5D}, {22, "Shift F11", 0x87}, {23, "Shift F12", 0x88},
    {24, "Ctrl F1", 0x5E},  {33, "Ctrl F10", 0x67},  {34, "Ctrl F11", 0x89},  {35, "Ctrl F12", 0x8A},
    {36, "Alt F1", 0x68},   {45, "Alt F10", 0x71},   {46, "Alt F11", 0x8B},   {47, "Alt F12", 0x8C},
};

TEST(Catalogue, FunctionKeyNamesAndScanCodes) {
    for (const auto& c : FUNCTION_KEY_CASES) {
        const FunctionKeyEntry& e = FunctionKeyCatalogue[c.index];
        EXPECT_EQ(std::string(e.name), Padded(c.name, 20)) << c.index;
        EXPECT_EQ(e.scan, c.scan) << c.index;
        // The start value has the scan code in the high byte and zero in the low one: 0x3B gives
        // 0x3B00.
        EXPECT_EQ(e.value, c.scan << 8) << c.index;
    }
}

TEST(Catalogue, F1IsPaddedWithSeventeenBlanks) {
    // The explicit length of 21 takes the terminator into the comparison, which a plain conversion
    // from the C string would stop at.
    EXPECT_EQ(std::string(FunctionKeyCatalogue[0].name, 21), std::string(" F1") + std::string(17, ' ') + '\0');
}

TEST(Catalogue, FunctionKeyRangesRiseByOne) {
    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        const FunctionKeyEntry& e = FunctionKeyCatalogue[i];
        EXPECT_EQ(e.name[20], '\0') << i;
        EXPECT_EQ(e.name[0], ' ') << i;
        EXPECT_EQ(e.value, IdentityCode(e.scan)) << i;
        EXPECT_EQ(e.scan, FunctionKeyScan(i)) << i;
        // Entries 0 and 10 of each dozen start a new run of scan codes: F10 is 0x44 but F11 is
        // 0x85, and Shift F1 goes back to 0x54. Skipping them also keeps i - 1 from going below
        // the table at entry 0.
        if (i % 12 != 0 && i % 12 != 10) {
            EXPECT_EQ(e.scan, FunctionKeyCatalogue[i - 1].scan + 1) << i;
        }
        // The substitute list repeats the function keys, padded to 25, from entry 25.
        const SubstituteKeyEntry& s = SubstituteKeys[SUBSTITUTE_FIRST_FUNCTION_KEY + i];
        // Five more blanks take the 20-column name to the 25 columns of the substitute list.
        EXPECT_EQ(std::string(s.name), std::string(e.name) + "     ") << i;
        EXPECT_EQ(s.code, e.value) << i;
    }
}

struct SubstituteCase {
    uint16_t index;
    const char* name;
    KeyCode code;
};

TEST(Catalogue, SubstituteKeys) {
    // Entries 0 to 24 are spelled out in full; from 25 on a few function keys are enough, as
    // FunctionKeyRangesRiseByOne compares the rest with the other catalogue.
    const SubstituteCase cases[] = {
        {0, "White Home", 0x4700},
        {1, "White Up Arrow", 0x4800},
        {2, "White PgUp", 0x4900},
        {3, "Gray -", 0x4A2D},
        {4, "White Left Arrow", 0x4B00},
        {5, "White Right Arrow", 0x4D00},
        {6, "Gray +", 0x4E2B},
        {7, "Gray *", 0x372A},
        {8, "White End", 0x4F00},
        {9, "White Down Arrow", 0x5000},
        {10, "White PgDn", 0x5100},
        {11, "White Ins", 0x5200},
        {12, "White Del", 0x5300},
        {13, "Gray /", 0xE02F},
        {14, "Gray Home", 0x47E0},
        {15, "Gray Up Arrow", 0x48E0},
        {16, "Gray Page Up", 0x49E0},
        {17, "Gray Left Arrow", 0x4BE0},
        {18, "Gray Right Arrow", 0x4DE0},
        {19, "Gray End", 0x4FE0},
        {20, "Gray Down Arrow", 0x50E0},
        {21, "Gray Page Down", 0x51E0},
        {22, "Gray Insert", 0x52E0},
        {23, "Gray Delete", 0x53E0},
        {24, "Keypad Enter", 0xE00D},
        {25, "F1", 0x3B00},
        {34, "F10", 0x4400},
        {35, "F11", 0x8500},
        {36, "F12", 0x8600},
        {37, "Shift F1", 0x5400},
        {72, "Alt F12", 0x8C00},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(SubstituteKeys[c.index].name, 26), Padded(c.name, 25) + '\0') << c.index;
        EXPECT_EQ(SubstituteKeys[c.index].code, c.code) << c.index;
    }
}

TEST(Catalogue, SubstituteCodesAreDistinctKeyCodes) {
    for (uint16_t i = 0; i < SUBSTITUTE_KEY_COUNT; ++i) {
        EXPECT_FALSE(IsFeedCommand(SubstituteKeys[i].code)) << i;
        // Starting at i + 1 compares each pair once and never an entry with itself.
        for (uint16_t j = i + 1; j < SUBSTITUTE_KEY_COUNT; ++j)
            EXPECT_NE(SubstituteKeys[i].code, SubstituteKeys[j].code);
    }
}

// Goes from index to slot and back, so two function keys sharing a slot would fail here. The slot
// and the index must also agree on the identity code.
TEST(Catalogue, SlotOfEveryFunctionKeyMapsBack) {
    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        const uint16_t slot = SlotOfFunctionKey(i);
        EXPECT_TRUE(IsFunctionKeySlot(slot)) << i;
        EXPECT_EQ(FunctionKeyOfSlot(slot), i);
        EXPECT_EQ(SlotIdentityCode(slot), FunctionKeyIdentity(i));
    }
}

TEST(Catalogue, InitRestoresTheStartState) {
    FunctionKeyList list;
    for (auto& e : list.entries) {
        // This overwrites the terminators too, so InitFunctionKeyList has to write whole names and
        // not just the visible letters.
        for (char& ch : e.name) ch = 'x';
        e.scan = 0;
        e.value = 0x1234;
    }
    InitFunctionKeyList(list);
    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        EXPECT_EQ(std::string(list[i].name), std::string(FunctionKeyCatalogue[i].name));
        EXPECT_EQ(list[i].scan, FunctionKeyCatalogue[i].scan);
        EXPECT_EQ(list[i].value, FunctionKeyIdentity(i));
        // With its own code as value, an entry shows its own 20-column name.
        EXPECT_EQ(std::string(ValueName(list, i)), std::string(FunctionKeyCatalogue[i].name)) << i;
    }
}

// The width of shown matters as much as its text: it tells the list's own name (20) from a
// substitute's name or a hexadecimal code (25).
struct ValueNameCase {
    uint16_t index;
    KeyCode value;
    std::string shown;
};

TEST(Catalogue, ValueName) {
    // The same value can give different widths: 0x3B00 is F1's own code at entry 0 but a
    // substitute at entry 1. 0x3B01 shows that the whole word has to match, not just the scan
    // code, and 0x0000 that leading zeros are kept.
    const ValueNameCase cases[] = {
        {0, 0x3B00, Padded("F1", 20)},  // own code: the list's own 20-column name
        {0, 0x3C00, Padded("F2", 25)},  // another function key: the substitute's name
        {1, 0x3B00, Padded("F1", 25)},
        {10, 0x8500, Padded("F11", 20)},
        {10, 0x3B00, Padded("F1", 25)},
        {47, 0x8C00, Padded("Alt F12", 20)},
        {0, 0x8C00, Padded("Alt F12", 25)},
        {0, 0x48E0, Padded("Gray Up Arrow", 25)},
        {0, 0x4800, Padded("White Up Arrow", 25)},
        {5, 0xE00D, Padded("Keypad Enter", 25)},
        {0, 0x1234, Padded("1234", 25)},  // no substitute: the code in hexadecimal
        {0, 0xABCD, Padded("ABCD", 25)},
        {0, 0x0000, Padded("0000", 25)},
        {0, 0x3B01, Padded("3B01", 25)},
        {0, 0x4500, Padded("4500", 25)},  // a fixed slot's identity code is no substitute
        {3, 0xFFFF, Padded("FFFF", 25)},
    };
    for (const auto& c : cases) {
        // A fresh list for each case keeps the value set by one case out of the next.
        FunctionKeyList list;
        InitFunctionKeyList(list);
        list[c.index].value = c.value;
        EXPECT_EQ(std::string(ValueName(list, c.index)), c.shown) << c.index << " " << std::hex << c.value;
    }
}

TEST(Catalogue, ValueNameOutsideTheList) {
    FunctionKeyList list;
    InitFunctionKeyList(list);
    // The count itself is the first index past the end, and 0xFFFF the largest a uint16_t holds.
    // The result must be an empty string, since EXPECT_STREQ does not take a null pointer as equal
    // to "".
    EXPECT_STREQ(ValueName(list, FUNCTION_KEY_COUNT), "");
    EXPECT_STREQ(ValueName(list, 0xFFFF), "");
}

}  // namespace
