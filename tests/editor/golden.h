// Golden screens: a block of screen rows as text (box characters shown as
// their glyphs) and, below it, one letter per cell for its attribute with a
// legend. Set MORVANE_UPDATE_GOLDEN=1 to write the files anew, then review
// the diff.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace editor_test {

// Bytes 0x20 to 0x7E stand for themselves and the listed box bytes become UTF-8 glyphs. Any other
// byte turns into a four-character hex tag, so 0x07 gives "<07>" and the rest of that text row
// shifts right against its attribute row.
inline std::string Glyph(uint8_t ch) {
    static const std::map<uint8_t, const char*> boxes = {{0xC9, "\u2554"}, {0xBB, "\u2557"}, {0xC8, "\u255A"},
                                                         {0xBC, "\u255D"}, {0xCD, "\u2550"}, {0xBA, "\u2551"},
                                                         {0xDB, "\u2588"}, {0xC4, "\u2500"}, {0xB3, "\u2502"}};
    if (ch >= 0x20 && ch < 0x7F) return std::string(1, static_cast<char>(ch));
    auto it = boxes.find(ch);
    if (it != boxes.end()) return it->second;
    char hex[8];
    std::snprintf(hex, sizeof hex, "<%02X>", ch);
    return hex;
}

// cell(row, column) gives character and attribute.
using CellReader = std::function<std::pair<uint8_t, uint8_t>(int, int)>;

// Both row bounds are inclusive. Letters go to attributes in the order the scan first meets them,
// so a color change in an early cell can reletter the whole block.
inline std::string ScreenBlock(const CellReader& cell, int firstRow, int lastRow, int columns = 80) {
    std::ostringstream text, attrs, legend;
    std::map<uint8_t, char> letters;
    for (int r = firstRow; r <= lastRow; ++r) {
        text << r / 10 << r % 10 << ' ';
        attrs << r / 10 << r % 10 << ' ';
        for (int c = 0; c < columns; ++c) {
            auto [ch, attr] = cell(r, c);
            text << Glyph(ch);
            auto it = letters.find(attr);
            // The size is read before the insertion, so the first attribute gets 'a' and the
            // second 'b'.
            if (it == letters.end()) it = letters.emplace(attr, static_cast<char>('a' + letters.size())).first;
            attrs << it->second;
        }
        text << '\n';
        attrs << '\n';
    }
    legend << "attributes:";
    // The map is sorted by attribute, not letter: 0x70 met first and 0x07 second print as " b=07
    // a=70".
    for (auto [attr, letter] : letters) {
        char entry[16];
        std::snprintf(entry, sizeof entry, " %c=%02X", letter, attr);
        legend << entry;
    }
    return text.str() + legend.str() + '\n' + attrs.str();
}

inline void ExpectGolden(const std::string& actual, const std::string& name) {
    const std::string path = std::string(EDITOR_GOLDEN_DIR) + "/" + name + ".txt";
    // Only a value starting with '1' counts; update mode then returns without comparing anything.
    if (const char* update = std::getenv("MORVANE_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    // Binary mode here and in the write keeps line ends untranslated, so the comparison is byte
    // for byte.
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no golden screen " << path << " (MORVANE_UPDATE_GOLDEN=1 writes it)";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str()) << "screen differs from " << path;
}

}  // namespace editor_test
