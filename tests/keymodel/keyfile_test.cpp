// The key file: layout, writer, both readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "guarded_buffer.h"
#include "keymodel/keyfile.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The list has no values of its own until InitFunctionKeyList fills it, so the tests start from
// here.
FunctionKeyList StartList() {
    FunctionKeyList list;
    InitFunctionKeyList(list);
    return list;
}

Bytes Write(const FileDescriptionText& description, const FunctionKeyList& list) {
    uint8_t file[KEY_FILE_BYTES];
    // The filler makes a byte the writer skips show up as AAh instead of passing by chance.
    std::memset(file, 0xAA, sizeof file);
    FormatKeyFile(description, list, file);
    return Bytes(file, file + KEY_FILE_BYTES);
}

// Puts the word together from single bytes, low one first, so the result does not depend on the
// byte order of the machine running the test.
KeyCode WordAt(const Bytes& bytes, size_t offset) {
    return static_cast<KeyCode>(bytes[offset] | bytes[offset + 1] << 8);
}

void PutWord(Bytes& bytes, size_t offset, KeyCode value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// A full file in which every slot holds a value that is neither an identity
// code nor anything else the other slots hold, and the description 'D's.
Bytes MarkedFile() {
    // The D's fill all 212 bytes first; the loop then overwrites everything from offset 48 on.
    Bytes bytes(KEY_FILE_BYTES, 'D');
    // The slot number can be read off the value: slot 25 holds A019h. A value that lands in the
    // wrong place therefore tells where it came from.
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) PutWord(bytes, KeyFileSlotOffset(slot), 0xA000 + slot);
    return bytes;
}

TEST(KeyFile, AllIdentityFileWithEmptyDescription) {
    const FileDescriptionText empty{};
    // Spelled out byte by byte, without the slot helpers, so that a fault shared by writer and
    // helpers is still caught: 1 + 47 + 82 * 2 = 212.
    Bytes expected = {0x00};
    expected.insert(expected.end(), 47, 0x20);
    for (unsigned scan = 0x3B; scan <= 0x8C; ++scan) {
        expected.push_back(0x00);
        expected.push_back(static_cast<uint8_t>(scan));
    }
    ASSERT_EQ(expected.size(), 212u);
    EXPECT_EQ(Write(empty, StartList()), expected);
}

// Ties a function key's place in the list to a byte offset in the file.
struct SlotCase {
    uint16_t entry;   // FunctionKeyList index
    uint16_t offset;  // where the writer puts its value
};

TEST(KeyFile, SlotOrderPutsF11AndF12AtTheEnd) {
    // Entry 12, Shift F1, goes to slot 25 and so to 48 + 2 * 25 = 98. Entry 10, F11, goes to slot
    // 74 at offset 196. The cases take the first and last key of each run of ten, then all eight
    // F11 and F12 slots.
    const SlotCase cases[] = {
        {0, 48},   {9, 66},   {12, 98},  {21, 116}, {24, 118}, {33, 136}, {36, 138}, {45, 156},
        {10, 196}, {11, 198}, {22, 200}, {23, 202}, {34, 204}, {35, 206}, {46, 208}, {47, 210},
    };
    FunctionKeyList list = StartList();
    // With the keys' own codes a swap of two entries might go unseen; these values show which
    // entry was written.
    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i) list[i].value = 0x0100 + i;  // distinct, no identity
    const FileDescriptionText empty{};
    const Bytes file = Write(empty, list);
    for (const auto& c : cases) {
        EXPECT_EQ(WordAt(file, c.offset), 0x0100 + c.entry) << c.entry;
        EXPECT_EQ(KeyFileSlotOffset(SlotOfFunctionKey(c.entry)), c.offset);
    }
    // Also covers the fixed slots, which no list entry feeds.
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) {
        EXPECT_EQ(WordAt(file, KeyFileSlotOffset(slot)), SlotValue(list, slot)) << slot;
    }
}

struct SlotEntryCase {
    uint16_t slot;
    uint16_t entry;
};

TEST(KeyFile, SlotToEntryMap) {
    // Both ends of each run are listed. The last eight slots go in pairs, F11 and F12 for each
    // shift state: 74 and 75 are entries 10 and 11, 76 and 77 are 22 and 23. Slot 82 lies behind
    // the table.
    const SlotEntryCase cases[] = {
        {0, 0},
        {9, 9},
        {10, NO_FUNCTION_KEY},
        {24, NO_FUNCTION_KEY},
        {25, 12},
        {34, 21},
        {35, 24},
        {44, 33},
        {45, 36},
        {54, 45},
        {55, NO_FUNCTION_KEY},
        {73, NO_FUNCTION_KEY},
        {74, 10},
        {75, 11},
        {76, 22},
        {77, 23},
        {78, 34},
        {79, 35},
        {80, 46},
        {81, 47},
        {82, NO_FUNCTION_KEY},
    };
    for (const auto& c : cases) EXPECT_EQ(FunctionKeyOfSlot(c.slot), c.entry) << c.slot;
}

TEST(KeyFile, GrayUpArrowForF1) {
    FunctionKeyList list = StartList();
    list[0].value = 0x48E0;
    const FileDescriptionText empty{};
    const Bytes file = Write(empty, list);
    // Low byte first: the E0h that marks the gray key comes before its scan code 48h.
    EXPECT_EQ(file[48], 0xE0);
    EXPECT_EQ(file[49], 0x48);
}

struct DescriptionCase {
    std::string typed;    // what the 48-character field holds (NUL-ended if shorter)
    std::string written;  // the 48 bytes of the file
};

// The two helpers keep the padding countable in the cases below.
std::string Blanks(size_t n) { return std::string(n, ' '); }
// Made by count, because a string built from the literal "\0" would be empty.
std::string Nul() { return std::string(1, '\0'); }

TEST(KeyFile, Description) {
    const std::string x47(47, 'x'), x48(48, 'x');
    // Trailing blanks are cut first, then a NUL and blanks fill the field up to 48 bytes. 45 x's
    // and three blanks thus become 45 x's, a NUL and two blanks. With 48 characters left there is
    // no room for the NUL and none is written.
    const DescriptionCase cases[] = {
        {"", Nul() + Blanks(47)},
        {"Blanks only   ", "Blanks only" + Nul() + Blanks(36)},
        {Blanks(48), Nul() + Blanks(47)},
        {"abc", "abc" + Nul() + Blanks(44)},
        {"  abc  ", "  abc" + Nul() + Blanks(42)},  // leading blanks stay
        {x47, x47 + Nul()},                         // NUL at offset 47
        {x48, x48},                                 // no NUL
        {std::string(45, 'x') + Blanks(3), std::string(45, 'x') + Nul() + Blanks(2)},
        {"ab" + Nul() + "zz", "ab" + Nul() + Blanks(45)},  // text ends at its NUL
        {"a\tb", "a\tb" + Nul() + Blanks(44)},             // only blanks are cut
    };
    for (const auto& c : cases) {
        // The zeroed array ends shorter texts and keeps a NUL behind a full 48 characters, since
        // the copy stops at 48.
        FileDescriptionText description{};
        // Copies by length and not as a C string, so that the "zz" behind the NUL really gets into
        // the field.
        std::memcpy(description, c.typed.data(), std::min<size_t>(c.typed.size(), DESCRIPTION_CHARS));
        const Bytes file = Write(description, StartList());
        EXPECT_EQ(std::string(file.begin(), file.begin() + 48), c.written) << '"' << c.typed << '"';

        uint8_t field[DESCRIPTION_CHARS];
        // The same text through FormatDescription alone must give the same 48 bytes as the start
        // of the whole file.
        FormatDescription(description, field);
        EXPECT_EQ(std::string(field, field + 48), c.written);
    }
}

TEST(KeyFile, DescriptionOfFortyEightCharactersFromTheReader) {
    // A loaded 48-byte description without NUL ends at the field's terminator.
    FileDescriptionText description{};
    FunctionKeyList list = StartList();
    const Bytes file = MarkedFile();
    ReadKeyFileIntoEditor(file.data(), file.size(), description, list);
    // All 48 bytes of the file are text, so this NUL can only be the one in the field's 49th
    // place.
    EXPECT_EQ(description[48], '\0');
    EXPECT_EQ(std::string(description), std::string(48, 'D'));
}

TEST(KeyFile, EditorRewritesFixedSlotsAsIdentity) {
    FileDescriptionText description{};
    FunctionKeyList list = StartList();
    const Bytes original = MarkedFile();
    EXPECT_EQ(ReadKeyFileIntoEditor(original.data(), original.size(), description, list), REMAP_SLOTS);
    const Bytes written = Write(description, list);
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) {
        // A function-key slot keeps the marked value it was loaded with. The A000h values of the
        // fixed slots have no place in the list and are lost on rewriting.
        const KeyCode expected = IsFunctionKeySlot(slot) ? 0xA000 + slot : SlotIdentityCode(slot);
        EXPECT_EQ(WordAt(written, KeyFileSlotOffset(slot)), expected) << slot;
    }
}

TEST(KeyFile, EditorRoundTrip) {
    FunctionKeyList list = StartList();
    // Changing only every third key leaves changed and unchanged ones side by side.
    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; i += 3) list[i].value = SubstituteKeys[i].code;
    FileDescriptionText description{};
    std::strcpy(description, "  round trip");
    const Bytes file = Write(description, list);

    FunctionKeyList back = StartList();
    FileDescriptionText readBack{};
    ReadKeyFileIntoEditor(file.data(), file.size(), readBack, back);
    EXPECT_STREQ(readBack, "  round trip");
    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i) EXPECT_EQ(back[i].value, list[i].value) << i;
    // Writing what was read must give the same bytes again, so loading and saving a file
    // repeatedly does not alter it.
    EXPECT_EQ(Write(readBack, back), file);
}

TEST(KeyFile, ResidentReaderTakesEverySlotAsStored) {
    Bytes file = MarkedFile();
    // The words the kernel's feeder takes as commands (0xFFFC-0xFFFF).
    const KeyCode reserved[] = {0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF};
    // Slots 20 to 23 are fixed ones. The reader must neither filter the command words nor put
    // identity codes there, as the editor's writer would.
    for (uint16_t i = 0; i < 4; ++i) PutWord(file, KeyFileSlotOffset(20 + i), reserved[i]);  // fixed slots
    PutWord(file, KeyFileSlotOffset(0), 0xFFFF);                                             // F1
    RemapTable table;
    EXPECT_EQ(ReadRemapTable(file.data(), file.size(), table), REMAP_SLOTS);
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) {
        EXPECT_EQ(table.slots[slot], WordAt(file, KeyFileSlotOffset(slot))) << slot;
    }
    EXPECT_EQ(table.slots[0], 0xFFFF);
    EXPECT_EQ(table.slots[23], 0xFFFF);
}

TEST(KeyFile, BytesPastTheFileAreIgnored) {
    Bytes file = MarkedFile();
    // Taken before the resize, so it keeps the 212 bytes without the tail.
    const Bytes exact = file;
    // Adds 88 bytes of 77h; if any were read, the two results would differ.
    file.resize(300, 0x77);
    RemapTable fromLong, fromExact;
    EXPECT_EQ(ReadRemapTable(file.data(), file.size(), fromLong), REMAP_SLOTS);
    ReadRemapTable(exact.data(), exact.size(), fromExact);
    EXPECT_EQ(0, std::memcmp(&fromLong, &fromExact, sizeof(RemapTable)));

    FileDescriptionText d1{}, d2{};
    FunctionKeyList l1 = StartList(), l2 = StartList();
    EXPECT_EQ(ReadKeyFileIntoEditor(file.data(), file.size(), d1, l1), REMAP_SLOTS);
    ReadKeyFileIntoEditor(exact.data(), exact.size(), d2, l2);
    EXPECT_EQ(0, std::memcmp(d1, d2, sizeof d1));
    EXPECT_EQ(0, std::memcmp(&l1, &l2, sizeof l1));
}

// Short files: only whole slots the bytes cover are taken, by both readers.
TEST(KeyFile, ShortFiles) {
    // The lengths sit on both sides of the borders: 47 and 48 around the end of the description,
    // 49 and 51 with half a slot, 99 to 101 around Shift F1, 197 and 198 around F11, 211 and 212
    // at the end.
    const size_t lengths[] = {0, 1, 2, 30, 47, 48, 49, 50, 51, 67, 68, 99, 100, 101, 197, 198, 210, 211, 212};
    const Bytes full = MarkedFile();
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        // Holds just the first `length` bytes, so the rest of the marked file is not there to be
        // read.
        const GuardedBuffer file(Bytes(full.begin(), full.begin() + length));
        // Lengths below 48 need their own branch because the unsigned subtraction would wrap to a
        // huge count. The division drops a half slot: (101 - 48) / 2 = 26.
        const uint16_t covered = length < 48 ? 0 : static_cast<uint16_t>((length - 48) / 2);

        RemapTable table;
        // A slot the reader fails to set would stay at 5555h, which is neither a marked value nor
        // an identity code.
        std::memset(&table, 0x55, sizeof table);
        EXPECT_EQ(ReadRemapTable(file.data(), file.size(), table), covered);
        for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) {
            EXPECT_EQ(table.slots[slot], slot < covered ? 0xA000 + slot : SlotIdentityCode(slot)) << slot;
        }

        FileDescriptionText description{};
        FunctionKeyList list = StartList();
        EXPECT_EQ(ReadKeyFileIntoEditor(file.data(), file.size(), description, list), covered);
        // Unlike slots, the description is taken byte by byte: a file of 30 bytes gives 30 D's.
        EXPECT_EQ(std::string(description), std::string(std::min<size_t>(length, 48), 'D'));
        EXPECT_EQ(description[48], '\0');
        for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i) {
            // List order and slot order differ, so a cut in the file does not cut the list at one
            // point: F11 is lost long before Shift F1.
            const uint16_t slot = SlotOfFunctionKey(i);
            EXPECT_EQ(list[i].value, slot < covered ? 0xA000 + slot : FunctionKeyIdentity(i)) << i;
        }
    }
}

TEST(KeyFile, HundredByteFileSuppliesF1ToF10AndShiftF1) {
    const Bytes full = MarkedFile();
    const GuardedBuffer file(Bytes(full.begin(), full.begin() + 100));
    FileDescriptionText description{};
    FunctionKeyList list = StartList();
    ReadKeyFileIntoEditor(file.data(), file.size(), description, list);
    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        // 100 bytes cover slots 0 to 25. Slot 25 is Shift F1, entry 12, while F11 and F12, entries
        // 10 and 11, sit at slots 74 and 75.
        const bool fromFile = i <= 9 || i == 12;  // F1-F10, Shift F1
        // Works as a test for "came from the file" because no marked value equals a key's own
        // code.
        EXPECT_EQ(list[i].value != FunctionKeyIdentity(i), fromFile) << i;
    }
}

TEST(KeyFile, NothingAtAll) {
    RemapTable table;
    // Size 0 has to be enough for both readers to leave the pointer alone.
    EXPECT_EQ(ReadRemapTable(nullptr, 0, table), 0);
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) EXPECT_EQ(table.slots[slot], SlotIdentityCode(slot));
    FileDescriptionText description{};
    FunctionKeyList list = StartList();
    EXPECT_EQ(ReadKeyFileIntoEditor(nullptr, 0, description, list), 0);
    // With nothing to read, the list must still equal the catalogue it was started from, byte for
    // byte.
    EXPECT_EQ(0, std::memcmp(&list, &FunctionKeyCatalogue, sizeof list));
    // Goes over the whole array, including the place behind the 48 characters.
    for (char c : description) EXPECT_EQ(c, '\0');
}

}  // namespace
