// Report lines on an 80-column screen: SendFitted breaks what is too wide at a
// blank and indents the rest, loses nothing, and the report of VORTREL /C
// comes out within the screen for the widest values it can hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keymodel/key_report.h"
#include "keymodel/keyfile.h"
#include "keymodel/text_line.h"

namespace {

TextOutput CollectInto(std::vector<std::string>& lines) {
    return {[](const char* l, void* to) { static_cast<std::vector<std::string>*>(to)->push_back(l); }, &lines};
}

std::vector<std::string> Fitted(const std::string& line) {
    std::vector<std::string> lines;
    const TextOutput collect = CollectInto(lines);
    SendFitted(line.c_str(), const_cast<TextOutput*>(&collect));
    return lines;
}

TEST(SendFitted, BreaksAtTheLastBlankThatFitsAndIndentsTheRest) {
    const std::string words79 = std::string(70, 'a') + " bbbbbbbb";  // 79 columns
    struct Case {
        std::string line;
        std::vector<std::string> lines;
    };
    for (const Case& c : {
             Case{"", {""}},
             Case{"F1 -> F2", {"F1 -> F2"}},
             Case{words79, {words79}},
             Case{words79 + "c", {std::string(70, 'a'), "  bbbbbbbbc"}},
             Case{std::string(70, 'a') + "    " + std::string(10, 'b'),
                  {std::string(70, 'a'), "  " + std::string(10, 'b')}},
             Case{std::string(100, 'x'), {std::string(79, 'x'), "  " + std::string(21, 'x')}},
             Case{std::string(79, 'x') + "   ", {std::string(79, 'x')}},
         }) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Fitted(c.line), c.lines);
    }
}

// A report line stands for the words of its pieces, joined by one blank.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), SCREEN_LINE_CHARS) << line;
        text += (text.empty() ? "" : " ") + line.substr(line.rfind("  ", 0) == 0 ? 2 : 0);
    }
    return text;
}

TEST(SendFitted, TheWidestCheckReportFitsAndLosesNoWord) {
    // Every fixed slot off its own code, every function key a code no
    // substitute has, and a file of 4 GB less one byte.
    uint8_t bytes[KEY_FILE_BYTES] = {};
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) {
        bytes[DESCRIPTION_CHARS + 2 * slot] = 0x61;
        bytes[DESCRIPTION_CHARS + 2 * slot + 1] = 0x1E;
    }
    std::vector<std::string> plain, fitted;
    const TextOutput collectFitted = CollectInto(fitted);
    const TextOutput out{SendFitted, const_cast<TextOutput*>(&collectFitted)};
    CheckKeyFile(bytes, KEY_FILE_BYTES, 0xFFFFFFFFu, CollectInto(plain));
    CheckKeyFile(bytes, KEY_FILE_BYTES, 0xFFFFFFFFu, out);
    EXPECT_GT(fitted.size(), plain.size());  // the size line is broken
    std::string words;
    for (const std::string& line : plain) words += (words.empty() ? "" : " ") + line;
    EXPECT_EQ(Joined(fitted), words);
}

}  // namespace
