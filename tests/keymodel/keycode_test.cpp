// Key codes, the remappable test, the slot lookup and identity codes.
#include <gtest/gtest.h>

#include "keymodel/keycode.h"

namespace {

struct RemappableCase {
    KeyCode key;
    bool remappable;
};

TEST(KeyCode, IsRemappableKeyEdges) {
    // A key qualifies if its scan code is 3Bh to 8Ch and its character code is exactly 00 or E0h.
    // The cases step just outside both ends and to both sides of E0h; 0x00E0 and 0xE00D show that
    // an E0h alone, or in the high byte, is not enough.
    const RemappableCase cases[] = {
        {0x3B00, true},  {0x8C00, true},  {0x3A00, false}, {0x8D00, false},  // range ends
        {0x3BE0, true},  {0x8CE0, true},  {0x3AE0, false}, {0x8DE0, false}, {0x3B61, false}, {0x3B01, false},
        {0x3BDF, false}, {0x3BE1, false},  // character code
        {0x3BFF, false}, {0x48E0, true},  {0x4800, true},  {0x7300, true},  {0x7800, true},  {0x00E0, false},
        {0x0000, false}, {0xE00D, false}, {0xE02F, false}, {0xFFFF, false}, {0xFFFC, false}, {0x011B, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsRemappableKey(c.key), c.remappable) << std::hex << c.key;
    }
}

TEST(KeyCode, EveryScanCodeAndCharacterCode) {
    int remappable = 0;
    // The counter is wider than a key code on purpose: a 16-bit one would wrap from FFFFh to 0 and
    // never leave the loop.
    for (unsigned key = 0; key <= 0xFFFF; ++key) remappable += IsRemappableKey(static_cast<KeyCode>(key));
    // 8Ch - 3Bh + 1 = 82 scan codes, each with two character codes, makes 164.
    EXPECT_EQ(remappable, 82 * 2);
}

struct SlotCase {
    KeyCode key;
    uint16_t slot;
};

TEST(KeyCode, SlotLookup) {
    // The slot is the scan code minus 3Bh: 48h - 3Bh = 13. The character code plays no part, so
    // 0x48E0 and 0x4800 share slot 13.
    const SlotCase cases[] = {
        {0x3B00, 0},  {0x4400, 9},  {0x4500, 10}, {0x48E0, 13}, {0x4800, 13}, {0x5300, 24}, {0x5400, 25}, {0x5E00, 35},
        {0x6800, 45}, {0x7300, 56}, {0x7800, 61}, {0x8400, 73}, {0x8500, 74}, {0x8600, 75}, {0x8C00, 81}, {0x8CE0, 81},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemapSlot(KeyScan(c.key)), c.slot) << std::hex << c.key;
    }
}

TEST(KeyCode, IdentityCodes) {
    EXPECT_EQ(IdentityCode(0x3B), 0x3B00);
    EXPECT_EQ(IdentityCode(0x8C), 0x8C00);
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) {
        EXPECT_EQ(SlotIdentityCode(slot), (0x3B + slot) << 8);
    }
}

TEST(KeyCode, LookUpInIdentityTable) {
    RemapTable table;
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) table.slots[slot] = SlotIdentityCode(slot);
    // Even an identity table changes one of these keys: 0x48E0 comes back as 0x4800, because both
    // use slot 13 and it holds a single word.
    const KeyCode delivered[][2] = {
        {0x3B00, 0x3B00}, {0x8C00, 0x8C00}, {0x48E0, 0x4800}, {0x4800, 0x4800}, {0x7300, 0x7300}, {0x7800, 0x7800},
    };
    for (const auto& d : delivered) EXPECT_EQ(LookUpReplacement(table, d[0]), d[1]) << std::hex << d[0];
}

TEST(KeyCode, FunctionKeyAndFixedSlots) {
    // [first, last, function-key slots?]
    const struct {
        // Both ends are included. The ranges cover slots 0 to 81 without a gap, so each slot of
        // the table is checked.
        uint16_t first, last;
        bool functionKeys;
    } ranges[] = {{0, 9, true},   {10, 24, false}, {25, 34, true}, {35, 44, true},
                  {45, 54, true}, {55, 73, false}, {74, 81, true}};
    int functionKeySlots = 0;
    for (const auto& r : ranges) {
        for (uint16_t slot = r.first; slot <= r.last; ++slot) {
            EXPECT_EQ(IsFunctionKeySlot(slot), r.functionKeys) << slot;
            functionKeySlots += IsFunctionKeySlot(slot);
        }
    }
    // Four runs of ten plus the eight F11 and F12 slots at the end make 48.
    EXPECT_EQ(functionKeySlots, FUNCTION_KEY_SLOTS);
    // 82 is the first number behind the table and must be turned down, not taken for one more F12.
    EXPECT_FALSE(IsFunctionKeySlot(82));
}

TEST(KeyCode, FeedCommandWords) {
    // The command words are the top four values, FFFCh to FFFFh; FFFBh is the last ordinary one.
    EXPECT_FALSE(IsFeedCommand(0xFFFB));
    EXPECT_TRUE(IsFeedCommand(0xFFFC));
    EXPECT_TRUE(IsFeedCommand(0xFFFF));
}

}  // namespace
