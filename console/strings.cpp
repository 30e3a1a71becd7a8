/*
 * Byte loops with 16-bit indexes, so each string's NUL must come by index 65,535.
 */
#include "console/strings.h"

uint16_t StringLength(const char* text) {
    uint16_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

char* StringCopy(char* destination, const char* source) {
    uint16_t i = 0;
    while ((destination[i] = source[i]) != '\0') ++i;
    return destination;
}

uint16_t FindChar(char ch, const char* text) {
    for (uint16_t i = 0; text[i] != '\0'; ++i) {
        // 'b' in "abc" sits at index 1 and gives 2, leaving 0 for a miss.
        if (text[i] == ch) return static_cast<uint16_t>(i + 1);
    }
    return 0;
}
