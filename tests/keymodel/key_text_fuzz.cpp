// Fuzz target: arbitrary bytes as the text `kbdfile make` reads. A text it
// refuses names a line and column inside the text; a text it takes gives a
// file whose shown text is taken again and gives the same file.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "keymodel/key_text.h"

namespace {

void Require(bool condition) {
    if (!condition) abort();
}

void Append(const char* line, void* text) {
    *static_cast<std::string*>(text) += line;
    *static_cast<std::string*>(text) += '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    KeyText parsed;
    KeyTextError error;
    if (!ParseKeyText(text, size, parsed, error)) {
        size_t lines = 1;
        for (size_t i = 0; i < size; ++i) lines += text[i] == '\n';
        Require(error.line >= 1 && error.line <= lines && error.column >= 1 && error.what[0] != 0);
        Require(strlen(error.what) <= TextLine::CAPACITY);
        return 0;
    }
    Require(strlen(parsed.description) <= DESCRIPTION_CHARS);
    uint8_t file[KEY_FILE_BYTES];
    FormatKeyFile(parsed.description, parsed.keys, file);

    std::string shown;
    FormatKeyText(file, sizeof file, TextOutput{Append, &shown});
    KeyText again;
    Require(ParseKeyText(shown.data(), shown.size(), again, error));
    uint8_t fileAgain[KEY_FILE_BYTES];
    FormatKeyFile(again.description, again.keys, fileAgain);
    Require(memcmp(file, fileAgain, sizeof file) == 0);
    return 0;
}
