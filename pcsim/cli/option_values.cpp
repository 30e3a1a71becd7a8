/*
 * Turns option text into numbers one character at a time. Both parsers keep a validity flag while
 * they accumulate and judge it after the scan, so the message quotes the whole bad word; error
 * must not be null.
 */
#include "pcsim/cli/option_values.h"

#include <cctype>

namespace pcsim::cli {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

}  // namespace

std::optional<std::vector<uint16_t>> ParseKeyList(std::string_view option, std::string_view text, std::string* error) {
    std::vector<uint16_t> keys;
    for (size_t at = 0;;) {
        size_t end = text.find(',', at);
        std::string_view word = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        uint16_t code = 0;
        bool ok = word.size() == 4;
        for (char c : word) {
            int d = HexDigit(c);
            ok = ok && d >= 0;
            // 1C0D grows as 1, 1C, 1C0, 1C0D. A bad digit's -1 is masked to 15, but ok is already
            // false and the code is dropped.
            code = uint16_t(code << 4 | (d & 15));
        }
        if (!ok) {
            *error = std::string(option) + ": '" + std::string(word) + "' is not a key code (four hex digits)";
            return std::nullopt;
        }
        keys.push_back(code);
        if (end == std::string_view::npos) return keys;
        // After a trailing comma this equals text.size(), so the next word is empty and refused.
        at = end + 1;
    }
}

std::optional<uint32_t> ParseCount(std::string_view option, std::string_view text, std::string_view what,
                                   uint32_t limit, std::string* error) {
    uint64_t n = 0;
    // Ten digits stay below 10^10, so n cannot wrap before the limit check; leading zeros count
    // too.
    bool ok = !text.empty() && text.size() <= 10;
    for (char c : text) {
        ok = ok && std::isdigit(static_cast<unsigned char>(c));
        n = n * 10 + uint64_t(c - '0');
    }
    if (!ok || n > limit) {
        *error = std::string(option) + ": '" + std::string(text) + "' is not a number of " + std::string(what);
        return std::nullopt;
    }
    return uint32_t(n);
}

}  // namespace pcsim::cli
