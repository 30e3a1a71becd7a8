// Switch words of the programs' command lines: a slash and one letter, in
// either case ("/S", "/s", "/?").
#pragma once

constexpr bool IsSwitchWord(const char* word, char letter) {
    return word[0] == '/' && word[1] != 0 && (word[1] | 0x20) == (letter | 0x20) && word[2] == 0;
}
static_assert(IsSwitchWord("/s", 's') && IsSwitchWord("/S", 's') && IsSwitchWord("/?", '?'));
static_assert(!IsSwitchWord("/", '?') && !IsSwitchWord("/ss", 's') && !IsSwitchWord("-s", 's'));
