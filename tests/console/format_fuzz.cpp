// Fuzz target: any format string, from any position on any of the screen
// geometries, through PrintFormatted. Every store must land in the screen's
// cells, the position must end on the screen and the result must be -1 or a
// count (which holds at 32,767); a hang or a crash is a finding.
//
// Input: attribute, start column, start row, geometry, then the format.
#include <stdint.h>
#include <string.h>

#include <string>

#include "console/format.h"
#include "tests/console/checking_screen.h"

namespace {

constexpr size_t MAX_FORMAT = 256;
constexpr int MAX_CONVERSIONS = 10;  // each takes at most 3 arguments: *, .* and the value
constexpr int ARGUMENTS = 3 * MAX_CONVERSIONS;

// Every argument serves as a number, a string and a %n target at once.
union Argument {
    char text[8];
    int32_t count;
};
Argument arguments[ARGUMENTS];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    checking::Geometry(data[3]);
    attribute = data[0];
    column = static_cast<uint16_t>(data[1] % columns);
    row = static_cast<uint16_t>(data[2] % rows);

    std::string format(reinterpret_cast<const char*>(data + 4), size - 4 < MAX_FORMAT ? size - 4 : MAX_FORMAT);
    format = format.substr(0, format.find('\0'));
    int percents = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && ++percents > MAX_CONVERSIONS) {
            format.resize(i);
            break;
        }
    }
    static const char shortText[8] = "ab", longText[8] = "LAYOUT";
    for (int i = 0; i < ARGUMENTS; ++i) memcpy(arguments[i].text, i % 2 ? shortText : longText, 8);

#define A(i) &arguments[i]
    int16_t result = PrintFormatted(format.c_str(), A(0), A(1), A(2), A(3), A(4), A(5), A(6), A(7), A(8), A(9), A(10),
                                    A(11), A(12), A(13), A(14), A(15), A(16), A(17), A(18), A(19), A(20), A(21), A(22),
                                    A(23), A(24), A(25), A(26), A(27), A(28), A(29));
#undef A
    checking::Require(result >= -1);
    checking::Require(column < columns && row < rows);
    return 0;
}
