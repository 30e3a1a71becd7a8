// The formatter's conversions, flags, widths and precisions, collected into a
// string instead of the screen.
#include <gtest/gtest.h>

#include <string>

#include "console/format.h"

namespace {

// Each check hands a format string and its arguments to Format, which runs them through
// FormatToSink with a sink that appends to a std::string. The text and the returned count come
// back together as one Formatted value, and the tests compare both. The tables call Format in
// their initialisers, so a table's output is produced before its loop compares the first entry.
struct Formatted {
    std::string text;
    int count;
};

// The context must be the address of a std::string, because the cast back from void* is unchecked;
// Format passes &out.text.
void Append(char ch, void* context) { static_cast<std::string*>(context)->push_back(ch); }

Formatted Format(const char* format, ...) {
    Formatted out;
    va_list args;
    va_start(args, format);
    // The sink fills out.text during this call, while count gets its value only when the call
    // returns.
    out.count = FormatToSink(&Append, &out.text, format, args);
    va_end(args);
    return out;
}

// The format member only labels a failure; the string really formatted is the one in the Format
// call beside it.
struct Case {
    const char* format;
    Formatted got;
    const char* want;
};

TEST(Format, ConversionsFlagsWidthsAndPrecisions) {
    // Plain %d and %u use the low 16 bits: 0x12345 keeps 0x2345, which prints as 9029, and -1
    // under %u prints as 65535. A sign or 0x prefix counts towards the width and stands before the
    // zeros, so %#06x of 255 gives 0x00ff.
    const Case cases[] = {
        {"\\nResult = %x\\n", Format("\nResult = %x\n", 0x011B), "\nResult = 11b\n"},
        {"Filename = %s\\n", Format("Filename = %s\n", "LAYOUT.DAT"), "Filename = LAYOUT.DAT\n"},
        {"%5d", Format("%5d", 42), "   42"},
        {"%-5d|", Format("%-5d|", 42), "42   |"},
        {"%05d", Format("%05d", 42), "00042"},
        {"%05d neg", Format("%05d", -42), "-0042"},
        {"%x 0", Format("%x", 0), "0"},
        {"%d", Format("%d %i", -5, 17), "-5 17"},
        {"%+d", Format("%+d %+d", 5, -5), "+5 -5"},
        {"% d", Format("% d % d", 5, -5), " 5 -5"},
        {"%+ d", Format("%+ d", 5), "+5"},
        {"%d int is 16 bits", Format("%d %d", 0x8000, 0x12345), "-32768 9029"},
        {"%u", Format("%u %u", 65535, -1), "65535 65535"},
        {"%ld", Format("%ld %li", -100000L, 70000L), "-100000 70000"},
        {"%lu %lx %lX %lo", Format("%lu %lx %lX %lo", 4000000000UL, 0x12345678UL, 0xDEADBEEFUL, 0xFFFFFFFFUL),
         "4000000000 12345678 DEADBEEF 37777777777"},
        {"%x %X", Format("%x %X", 0xBEEF, 0xBEEF), "beef BEEF"},
        {"%#x %#X %#x", Format("%#x %#X %#x", 255, 255, 0), "0xff 0XFF 0x0"},
        {"%#06x", Format("%#06x", 255), "0x00ff"},
        {"%#8x", Format("%#8x|%-#8x|", 255, 255), "    0xff|0xff    |"},
        {"%o %#o", Format("%o %#o", 8, 8), "10 010"},
        {"%c", Format("%c%3c%-3c|", 'A', 'B', 'C'), "A  BC  |"},
        {"%s", Format("%s|%6s|%-6s|", "ab", "ab", "ab"), "ab|    ab|ab    |"},
        {"%.3s", Format("%.3s|%.0s|%.9s", "LAYOUT", "LAYOUT", "ab"), "LAY||ab"},
        {"%5.2s", Format("%5.2s|", "LAYOUT"), "   LA|"},
        {"%s null", Format("[%s]", static_cast<const char*>(nullptr)), "[]"},
        {"%*d", Format("%*d|%*d|", 4, 7, -4, 7), "   7|7   |"},
        {"%.*s", Format("%.*s|%.*s", 2, "abc", -1, "abc"), "ab|abc"},
        {"%*.*s", Format("%*.*s|", 5, 1, "xyz"), "    x|"},
        {"%%", Format("100%% %5%"), "100% %"},
        {"%hd %hx", Format("%hd %hx", 5, 0x1F), "5 1f"},
        {"%.3d", Format("%.3d %.3d %.0d", 7, -7, 0), "007 -007 0"},
        {"%08.3d zero flag gives way to precision", Format("%08.3d|", 7), "     007|"},
        {"%+.3d", Format("%+.3d", 7), "+007"},
        {"%#.4x", Format("%#.4x", 0x1F), "0x001f"},
        {"%-05d minus beats zero", Format("%-05d|", 3), "3    |"},
        {"%d 0", Format("%d %u %o %5x", 0, 0, 0, 0), "0 0 0     0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.text, c.want) << c.format;
        // The expected count is simply the length of want, which works because no entry here stops
        // early or contains a NUL.
        EXPECT_EQ(c.got.count, static_cast<int>(std::string(c.want).size())) << c.format;
    }
}

TEST(Format, CountsEveryCharacterForTheResultAndForN) {
    EXPECT_EQ(Format("\nResult = %x\n", 0x011B).count, 14);
    EXPECT_EQ(Format("Filename = %s\n", "LAYOUT.DAT").count, 22);
    EXPECT_EQ(Format("\ta\b\r").count, 4) << "a control character is one character";

    // The targets differ in size because %n stores 16 bits and %ln stores 32. Neither prints
    // anything: 2 characters plus a width of 5 make 7, "cd" makes 9, and "!" makes 10.
    int16_t at = -1;
    int32_t longAt = -1;
    Formatted out = Format("ab%5d%ncd%ln!", 1, &at, &longAt);
    EXPECT_EQ(out.text, "ab    1cd!");
    EXPECT_EQ(at, 7);
    EXPECT_EQ(longAt, 9);
    EXPECT_EQ(out.count, 10);
}

TEST(Format, AnUnknownConversionStopsTheOutputWithMinusOne) {
    struct Stop {
        Formatted got;
        const char* written;
    };
    // Text ahead of the bad conversion stays written, but its own flags, width and precision
    // produce nothing. A lone % at the end and a doubled l count as unknown too.
    const Stop cases[] = {
        {Format("ab%qcd"), "ab"}, {Format("%d then %y", 5), "5 then "},
        {Format("abc%"), "abc"},  {Format("%-08.3lz"), ""},
        {Format("%ll"), ""},
    };
    for (const Stop& c : cases) {
        EXPECT_EQ(c.got.count, -1) << c.written;
        EXPECT_EQ(c.got.text, c.written);
    }
}

}  // namespace
