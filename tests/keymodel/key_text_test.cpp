// The text form of key files: which texts `kbdfile make` takes and what it
// makes of them, where it reports faults, and show's text read back to the
// same bytes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "keymodel/key_text.h"
#include "tests/support/key_file_bytes.h"

namespace {

// A key code has the scan code in the high byte and the character in the low byte. The low byte
// tells a gray arrow key from the white key with the same scan code: it is E0h in 48E0 and zero in
// 4800.
constexpr KeyCode F2 = 0x3C00, F11 = 0x8500, WHITE_HOME = 0x4700, GRAY_UP = 0x48E0;
// These are indices into the parsed keys, not codes, although the names look like those above: a
// pair {F1, F2} means entry 0 gets code 3C00h. The indices run in blocks of twelve: plain, Shift,
// Ctrl, Alt. So Ctrl F11 is 24 + 10 = 34 and Alt F12 is 36 + 11 = 47, the last.
constexpr uint16_t F1 = 0, F3 = 2, F12 = 11, SHIFT_F1 = 12, CTRL_F11 = 34, ALT_F12 = 47;

struct Good {
    const char* name;
    std::string text;
    std::string description;
    // A key left out of the map is expected to keep its own code, so an empty map means that the
    // text changes nothing.
    std::map<uint16_t, KeyCode> changed;  // function-key index -> value
};

class GoodTexts : public ::testing::TestWithParam<Good> {};

TEST_P(GoodTexts, GiveTheDescriptionAndTheKeys) {
    const Good& c = GetParam();
    KeyText parsed;
    KeyTextError error;
    // A refused text ends the test here, with the reported place and message, because the checks
    // below are about a successful parse.
    ASSERT_TRUE(ParseKeyText(c.text.data(), c.text.size(), parsed, error))
        << "line " << error.line << ", column " << error.column << ": " << error.what;
    EXPECT_EQ(std::string(parsed.description), c.description);
    // The loop goes through the whole table, not just the changed keys, so a line that also
    // altered a neighbouring key would fail too.
    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        const auto it = c.changed.find(i);
        EXPECT_EQ(parsed.keys[i].value, it == c.changed.end() ? FunctionKeyIdentity(i) : it->second) << i;
    }
}

// The function at the end turns each case's name into the test's name, so names must be unique and
// made of letters and digits. Some literals are split after a hex escape: in "\xBC" "ber" the
// letters b and e are hex digits too and would otherwise be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    KeyText, GoodTexts,
    ::testing::Values(Good{"Empty", "", "", {}}, Good{"CommentsAndBlankLines", "# keys\n\n; more\n   \n", "", {}},
                      Good{"Plain",
                           "description = Emulator keys\nF1 = F2\nAlt F12 = F11\n",
                           "Emulator keys",
                           {{F1, F2}, {ALT_F12, F11}}},
                      Good{"AnyCaseBlanksTabsAndCrLf",
                           "DESCRIPTION=x\r\n\tshift   f1\t=  white  HOME \r\nctrl f11=f11",
                           "x",
                           {{SHIFT_F1, WHITE_HOME}, {CTRL_F11, F11}}},
                      Good{"GrayKeysAndCodesOfListedKeys",
                           "F1 = Gray Up Arrow\nF3 = 4700\nF12 = 48e0",
                           "",
                           {{F1, GRAY_UP}, {F3, WHITE_HOME}, {F12, GRAY_UP}}},
                      Good{"OwnCodeIsNoChange", "F1 = F1", "", {}},
                      Good{"QuotesKeepLeadingBlanks", "description = \"  two = words\"", "  two = words", {}},
                      Good{"QuoteOnlyAtTheStartIsText", "description = \"open", "\"open", {}},
                      Good{"FortyEightCharacters", "description = " + std::string(48, 'd'), std::string(48, 'd'), {}},
                      Good{"Utf8DescriptionInCodePage437",
                           "description = \xC3\xBC"
                           "ber \xE2\x95\x90\xE2\x95\x90 caf\xC3\xA9 \xC2\xA0",
                           "\x81"
                           "ber \xCD\xCD caf\x82 \xFF",
                           {}},
                      Good{"ByteOrderMarkSkipped",
                           "\xEF\xBB\xBF"
                           "F1 = F2",
                           "",
                           {{F1, F2}}},
                      Good{"CommentsAfterKeysNotInTheDescription",
                           "F1 = F2 # gives F2\nF3 = White Home#\ndescription = C# # sharp",
                           "C# # sharp",
                           {{F1, F2}, {F3, WHITE_HOME}}},
                      Good{"FortyEightCharactersInUtf8",
                           "description = " + std::string(24, 'x') +
                               [] {
                                   // U+2588 takes three bytes in UTF-8, so this half of the
                                   // description is 72 bytes long but becomes 24 bytes DBh. With
                                   // the 24 letters before it that makes exactly 48 characters:
                                   // the limit counts converted characters, not the bytes of the
                                   // text.
                                   std::string u;
                                   for (int i = 0; i < 24; ++i) u += "\xE2\x96\x88";
                                   return u;
                               }(),
                           std::string(24, 'x') + std::string(24, '\xDB'),
                           {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Bad {
    const char* name;
    std::string text;
    // Both count from 1. The prefix "description = " is 14 characters long, so its value starts in
    // column 15 and the 49th character, the first one too many, is in column 63.
    uint32_t line, column;
    const char* what;  // a part of the message
};

class BadTexts : public ::testing::TestWithParam<Bad> {};

TEST_P(BadTexts, AreReportedWhereTheFaultIs) {
    const Bad& c = GetParam();
    KeyText parsed;
    KeyTextError error;
    // The parse has to fail before the place is compared, as the error is only of interest for a
    // refused text.
    ASSERT_FALSE(ParseKeyText(c.text.data(), c.text.size(), parsed, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    // Searching for a part lets a case give just the words that set its fault apart, while the
    // line and column above must match exactly.
    EXPECT_NE(std::string(error.what).find(c.what), std::string::npos) << error.what;
}

// The NulByte case passes a length of 8 to std::string, as the constructor without a length would
// stop before the NUL and leave the valid text "F1 = F2". The two cases with 49 characters, one
// plain and one ending in a two-byte UTF-8 character, must report the same column.
INSTANTIATE_TEST_SUITE_P(
    KeyText, BadTexts,
    ::testing::Values(Bad{"NoEquals", "F1 F2", 1, 1, "expected KEY = KEY"},
                      Bad{"NoKeyBefore", "  = F2", 1, 3, "missing before '='"},
                      Bad{"NoKeyAfter", "F1 =  ", 1, 5, "missing after '='"},
                      Bad{"UnknownFunctionKey", "# ok\nF13 = F2", 2, 1, "'F13' is not a function key (F1 to F12"},
                      Bad{"NotAFunctionKey", "White Home = F1", 1, 1, "'White Home' is not a function key"},
                      Bad{"UnknownSubstitute", "F1 =  White Hom", 1, 7, "'White Hom' is not a key name"},
                      Bad{"LetterIsNoSubstitute", "F1 = A", 1, 6, "'A' is not a key name nor a 4-digit code"},
                      Bad{"FiveDigits", "F1 = 12345", 1, 6, "nor a 4-digit code"},
                      Bad{"NotHex", "F1 = 12G4", 1, 6, "nor a 4-digit code"},
                      Bad{"SetTwice", "F1 = F2\r\n f1 = F3", 2, 2, "F1 is already set on line 1"},
                      Bad{"DescriptionTwice", "description = a\ndescription = b", 2, 1, "already set on line 1"},
                      Bad{"DescriptionTooLong", "description = " + std::string(49, 'x'), 1, 63, "49 characters"},
                      Bad{"TabInDescription", "description = a\tb", 1, 16, "tab"},
                      Bad{"ControlCharacter", "F1 = F2\x01", 1, 8, "control character 01h"},
                      Bad{"LoneCarriageReturn", "F1\r= F2", 1, 3, "control character 0Dh"},
                      Bad{"NulByte", std::string("F1 = F2\0", 8), 1, 8, "control character 00h"},
                      // What the check flags in a key file: a code no key of the list has.
                      Bad{"ReservedCode", "F1 = FFFF", 1, 6, "FFFF: no key of the substitute list"},
                      Bad{"CodeOfNoListedKey", "F1 = F2\nF3 = 1E61", 2, 6, "1E61: no key of the substitute list"},
                      Bad{"ZeroCode", "F12 = 0000", 1, 7, "0000: no key of the substitute list"},
                      Bad{"GrayScanAlone", "F12 = E000", 1, 7, "E000: no key of the substitute list"},
                      Bad{"NotInCodePage437", "description = 5 \xE2\x82\xAC", 1, 17,
                          "'\xE2\x82\xAC' (U+20AC) is not in code page 437"},
                      Bad{"NotUtf8",
                          "description = \x81"
                          "ber",
                          1, 15, "byte 81h is not UTF-8"},
                      Bad{"CutUtf8", "description = ab\xC3", 1, 17, "byte C3h is not UTF-8"},
                      Bad{"CommentBeforeEquals", "F1 # = F2", 1, 1, "expected KEY = KEY"},
                      Bad{"Utf8TooLong", "description = " + std::string(48, 'x') + "\xC3\xA9", 1, 63, "49 characters"}),
    [](const auto& info) { return std::string(info.param.name); });

// A name that is none is answered with the closest names, or with what names
// look like when none is close, or too many are alike.
struct Misnamed {
    const char* text;
    const char* message;  // the whole message
};

class MisnamedKeys : public ::testing::TestWithParam<Misnamed> {};

// The whole message is compared here, so the choice of suggestions, their order and the wording
// around them are all fixed by the table.
TEST_P(MisnamedKeys, GetTheClosestNames) {
    const Misnamed& c = GetParam();
    KeyText parsed;
    KeyTextError error;
    // The length is taken up to the first NUL, so a case in this table cannot contain one.
    ASSERT_FALSE(ParseKeyText(c.text, std::string(c.text).size(), parsed, error));
    EXPECT_STREQ(error.what, c.message);
}

// The side of the equals sign decides which names are searched: "Home" on the right is offered the
// white and gray keys, on the left it gets only the description of function keys. The long name at
// the end has 50 characters, of which the message quotes the first 40. These cases have no name
// function, so gtest numbers them, and one inserted in the middle shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(
    KeyText, MisnamedKeys,
    ::testing::Values(
        // The words of a name: which kind is meant?
        Misnamed{"Shift F1 = Home", "'Home' is not a key name; did you mean 'White Home' or 'Gray Home'?"},
        Misnamed{"F1 = up arrow", "'up arrow' is not a key name; did you mean 'White Up Arrow' or 'Gray Up Arrow'?"},
        Misnamed{"F1 = Enter", "'Enter' is not a key name; did you mean 'Keypad Enter'?"},
        Misnamed{"F1 = +", "'+' is not a key name; did you mean 'Gray +'?"},
        // Other spellings of the same key.
        Misnamed{"F1 = White Page Up", "'White Page Up' is not a key name; did you mean 'White PgUp'?"},
        Misnamed{"F1 = Gray PgDn", "'Gray PgDn' is not a key name; did you mean 'Gray Page Down'?"},
        Misnamed{"F1 = PgUp", "'PgUp' is not a key name; did you mean 'White PgUp' or 'Gray Page Up'?"},
        Misnamed{"F1 = Grey Ins", "'Grey Ins' is not a key name; did you mean 'Gray Insert'?"},
        Misnamed{"F1 = whitehome", "'whitehome' is not a key name; did you mean 'White Home'?"},
        // Typing slips.
        Misnamed{"F1 = White Hom", "'White Hom' is not a key name; did you mean 'White Home'?"},
        Misnamed{"F1 = Gray Rihgt Arrow", "'Gray Rihgt Arrow' is not a key name; did you mean 'Gray Right Arrow'?"},
        Misnamed{"Shft F1 = F2", "'Shft F1' is not a function key; did you mean 'Shift F1'?"},
        Misnamed{"Ctl F11 = F2", "'Ctl F11' is not a function key; did you mean 'Ctrl F11'?"},
        Misnamed{"Alt-F12 = F2", "'Alt-F12' is not a function key; did you mean 'Alt F12'?"},
        Misnamed{"ShiftF1 = F2", "'ShiftF1' is not a function key; did you mean 'Shift F1'?"},
        // A wrong number is no slip; a word shared by many names says nothing.
        Misnamed{"F13 = F2", "'F13' is not a function key (F1 to F12, alone or with Shift, Ctrl or Alt)"},
        Misnamed{"Shift F13 = F2", "'Shift F13' is not a function key (F1 to F12, alone or with Shift, Ctrl or Alt)"},
        Misnamed{"F1 = F13", "'F13' is not a key name nor a 4-digit code (kbdfile keys lists the names)"},
        Misnamed{"F1 = Gray", "'Gray' is not a key name nor a 4-digit code (kbdfile keys lists the names)"},
        Misnamed{"F1 = A", "'A' is not a key name nor a 4-digit code (kbdfile keys lists the names)"},
        Misnamed{"Home = F2", "'Home' is not a function key (F1 to F12, alone or with Shift, Ctrl or Alt)"},
        // A long name is cut in the message, which stays whole.
        Misnamed{"F1 = Gray Right Arrow Gray Right Arrow Gray Right Arrow",
                 "'Gray Right Arrow Gray Right Arrow Gray R' is not a key name nor a 4-digit code "
                 "(kbdfile keys lists the names)"}));

// --- show's text, read back ----------------------------------------------------

std::string Show(const std::string& bytes) {
    std::string text;
    // The lines arrive without their line ends, so the callback adds them. It captures nothing and
    // reaches the string through the untyped pointer given beside it.
    FormatKeyText(
        reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
        TextOutput{[](const char* line, void* out) { *static_cast<std::string*>(out) += line + std::string("\n"); },
                   &text});
    return text;
}

// A refusal comes back as a string starting with "error: ", so that callers can compare either
// result, file or message, with one EXPECT_EQ.
std::string Make(const std::string& text) {
    KeyText parsed;
    KeyTextError error;
    if (!ParseKeyText(text.data(), text.size(), parsed, error)) return "error: " + std::string(error.what);
    uint8_t file[KEY_FILE_BYTES];
    FormatKeyFile(parsed.description, parsed.keys, file);
    // The explicit size is needed because a key file contains zero bytes, at which a plain
    // conversion would stop.
    return std::string(reinterpret_cast<const char*>(file), sizeof file);
}

// The editor's file with the function keys of `changed` (by list index) set.
std::string EditorFile(const char* description, const std::map<uint16_t, KeyCode>& changed) {
    std::map<uint8_t, KeyCode> codes;
    // The tests name function keys by list index, but the file builder wants scan codes, so each
    // index is translated here.
    for (const auto& [index, value] : changed) codes[FunctionKeyScan(index)] = value;
    return test_support::KeyFileBytes(description, codes);
}

TEST(ShowAndMake, EveryFileInTheEditorsFormComesBackByteForByte) {
    std::map<uint16_t, KeyCode> everyKey;  // each function key to another substitute
    // Index 0 takes entry 3 of the substitute list, index 1 entry 10, and so on, with the
    // remainder keeping the result inside the list. Every code therefore belongs to a listed key,
    // which the way back through Make requires.
    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i)
        everyKey[i] = SubstituteKeys[(i * 7 + 3) % SUBSTITUTE_KEY_COUNT].code;
    // The descriptions are the hard part of the round trip. Leading blanks and outer quotes would
    // be lost if written bare, and bytes such as 81h must be shown as UTF-8 or they would be
    // refused. The 48 letters z fill the whole field before the first key slot, leaving no room
    // for a NUL.
    const std::string files[] = {
        EditorFile("", {}),
        EditorFile("Sample: F1 gives F2, Shift F1 Home, Alt F12 F11",
                   {{F1, F2}, {SHIFT_F1, WHITE_HOME}, {ALT_F12, F11}}),
        EditorFile("every key", everyKey),
        EditorFile("code page 437: \x81\xCD\xFF\xE1", {}),
        EditorFile("  leading blanks", {}),
        EditorFile("\"quoted\"", {}),
        EditorFile(std::string(48, 'z').c_str(), {}),
        EditorFile("# not a comment = no key", {}),  // on its description line
    };
    for (const std::string& file : files) {
        const std::string text = Show(file);
        SCOPED_TRACE(text);
        // Remarks on what the text cannot carry would stand at its top, so looking at the first
        // two characters is enough.
        EXPECT_NE(text.substr(0, 2), "# ");  // no comment: nothing the text could not carry
        EXPECT_EQ(Make(text), file);
    }
}

TEST(ShowAndMake, CodesNoListedKeyHasAreShownAndRefused) {
    const std::string text = Show(EditorFile("codes", {{F3, 0x1E61}, {F12, 0xFFFC}, {CTRL_F11, 0x0000}}));
    // A code without a listed name is shown as its four hex digits, so the reader sees the value
    // although the text is refused when read back.
    EXPECT_NE(text.find("F3 = 1E61\n"), std::string::npos) << text;
    // Make parses with the single error, which gives the first fault in the text: F3 comes before
    // F12 and Ctrl F11. The list of errors used below collects all three.
    EXPECT_EQ(Make(text), "error: 1E61: no key of the substitute list (kbdfile keys lists them with their codes)");
    KeyText parsed;
    KeyTextErrors errors;
    ASSERT_FALSE(ParseKeyText(text.data(), text.size(), parsed, errors));
    EXPECT_EQ(errors.count, 3u);  // every fault, one per line
    EXPECT_FALSE(errors.more);
}

TEST(ShowAndMake, TheFaultsOfALongTextStopAtTwenty) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "F1 = nothing\n";
    KeyText parsed;
    KeyTextErrors errors;
    ASSERT_FALSE(ParseKeyText(text.data(), text.size(), parsed, errors));
    // The text has 30 faulty lines, so the list is full and the flag below tells that faults were
    // left out.
    EXPECT_EQ(errors.count, MAX_KEY_TEXT_ERRORS);
    EXPECT_TRUE(errors.more);
    // The first twenty faults are kept, one for each line. If setting F1 again counted as a second
    // fault, the last entry would name an earlier line.
    EXPECT_EQ(errors.at[19].line, 20u);
}

TEST(ShowAndMake, WhatTheTextCannotCarryIsNamedInComments) {
    std::string odd = EditorFile("odd", {{F1, F2}});
    // The slots start after the 48 description bytes and take two bytes each, low byte first. Slot
    // 12 is thus at offset 72, and 00h followed by 48h reads as 4800.
    odd[48 + 2 * 12] = 0x00;  // fixed slot 12 (Home, 47h) holds 4800
    odd[48 + 2 * 12 + 1] = 0x48;
    odd[10] = 'x';  // a byte behind the description's NUL
    const std::string text = Show(odd);
    EXPECT_NE(text.find("# fixed slot 12 (scan code 47h) holds 4800; a file made from this text holds 4700 there."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("not in the editor's form"), std::string::npos) << text;
    // The remarks are comments to the parser, so the new file has the regular slot and clean
    // padding, while the change to F1 survives.
    EXPECT_EQ(Make(text), EditorFile("odd", {{F1, F2}}));

    // Sixty bytes are the description and 12 bytes of slots, so 6 of the 82 slots are covered and
    // 76 are not. The slot of F1 is among the six, that of Alt F12 is cut off.
    const std::string shortFile = EditorFile("short", {{F1, F2}, {ALT_F12, F11}}).substr(0, 60);
    const std::string shortText = Show(shortFile);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the remark is the first line.
    EXPECT_EQ(shortText.rfind("# 60 bytes, not 212: the 76 slots it does not cover keep their own codes.\n", 0), 0u)
        << shortText;
    // The result is a file of full length again, in which Alt F12 has gone back to its own code.
    EXPECT_EQ(Make(shortText), EditorFile("short", {{F1, F2}}));

    // A tab is refused in a description, so show writes a question mark in its place to keep the
    // text readable by make. The original byte is lost, which is why a remark has to mention it.
    std::string control = EditorFile("tab\there", {});
    EXPECT_NE(Show(control).find("control characters"), std::string::npos);
    EXPECT_EQ(Make(Show(control)), EditorFile("tab?here", {}));
}

}  // namespace
