// make_keyfile: writes a key file from the command line, for tests.
//
//   make_keyfile OUT.KBD "description" [SLOTSCAN=CODE ...]
//
// Each assignment gives a function key's scan code and the key code it shall
// produce, both in hexadecimal: 3B=3C00 makes F1 deliver F2. Every other slot
// holds its identity code.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "keymodel/keyfile.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT.KBD \"description\" [SCAN=CODE ...]\n", argv[0]);
        return 2;
    }
    FunctionKeyList list;
    InitFunctionKeyList(list);
    for (int i = 3; i < argc; ++i) {
        char* end = nullptr;
        unsigned long scan = std::strtoul(argv[i], &end, 16);
        unsigned long code = (end && *end == '=') ? std::strtoul(end + 1, &end, 16) : 0x10000;
        bool found = false;
        for (uint16_t k = 0; k < FUNCTION_KEY_COUNT && code <= 0xFFFF && end && !*end; ++k) {
            if (list[k].scan == scan) {
                list[k].value = static_cast<KeyCode>(code);
                found = true;
            }
        }
        if (!found) {
            std::fprintf(stderr, "%s: not a function key assignment: %s\n", argv[0], argv[i]);
            return 2;
        }
    }
    FileDescriptionText description{};
    std::strncpy(description, argv[2], DESCRIPTION_CHARS);
    uint8_t file[KEY_FILE_BYTES];
    FormatKeyFile(description, list, file);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file), sizeof file);
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
