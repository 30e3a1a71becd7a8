// Command-line option values of pcsim and pcsim_bench, checked: a list of key
// codes (--keys 1C0D,3B00) and a count (--keys-after 4). A bad value gives
// the message the program prints after its own name, never an exception.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pcsim::cli {

// Four hexadecimal digits per key, separated by commas. On a bad word:
// nullopt and, in error, "--keys: 'zz' is not a key code (four hex digits)".
std::optional<std::vector<uint16_t>> ParseKeyList(std::string_view option, std::string_view text, std::string* error);

// A whole decimal number up to limit. On a bad value: nullopt and, in error,
// "--keys-after: 'x' is not a number of ticks" (with what as "ticks").
std::optional<uint32_t> ParseCount(std::string_view option, std::string_view text, std::string_view what,
                                   uint32_t limit, std::string* error);

}  // namespace pcsim::cli
