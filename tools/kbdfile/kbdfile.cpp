// kbdfile: key files from Linux, no DOS needed.
//
//   kbdfile show FILE          the description and every remapped key, as text
//                              that `make` reads back
//   kbdfile check FILE         what VORTREL /C reports, with its exit codes
//                              (0 as it is, 1 unreadable, 2 with findings)
//   kbdfile make OUT [TEXT]    a key file from a text (standard input without
//                              TEXT); an error is reported as
//                              "line N, column M: what is wrong", exit 1, and
//                              nothing is written
//   kbdfile diff A B           the keys (and the description) that differ;
//                              exit 0 same, 1 different, 2 trouble
//   kbdfile keys               every key name a text may use, with its code
//   kbdfile --help, -h         the usage on standard output, exit 0
// A command line it does not know gets the usage on standard error, exit 2.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "keymodel/key_report.h"
#include "keymodel/key_text.h"

namespace {

constexpr int EXIT_TROUBLE = 1;
constexpr int EXIT_USAGE = 2;

void PrintLine(const char* line, void*) { std::printf("%s\n", line); }
const TextOutput STANDARD_OUTPUT{PrintLine, nullptr};
// check's lines as VORTREL /C writes them, fitted to 80 columns.
const TextOutput FITTED_OUTPUT{SendFitted, const_cast<TextOutput*>(&STANDARD_OUTPUT)};

constexpr char USAGE[] =
    "usage: kbdfile show FILE        the key file as a text that make reads back\n"
    "       kbdfile check FILE       what VORTREL /C says of it (exit 0 as it is,\n"
    "                                1 unreadable, 2 with findings)\n"
    "       kbdfile make OUT [TEXT]  a key file from a text (standard input\n"
    "                                without TEXT)\n"
    "       kbdfile diff A B         the keys that differ (exit 0 the same,\n"
    "                                1 different, 2 trouble)\n"
    "       kbdfile keys             the key names a text may use, with codes\n"
    "       kbdfile --help           this text\n"
    "A text has one KEY = KEY line per changed key (Shift F1 = White Home) and\n"
    "a line description = text.\n";

// The whole file, or nothing after a message naming what went wrong.
std::optional<std::string> ReadWhole(const std::string& name) {
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec)) {
        std::fprintf(stderr, "kbdfile: %s is a directory\n", name.c_str());
        return std::nullopt;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kbdfile: cannot read %s: %s\n", name.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "kbdfile: cannot read %s\n", name.c_str());
        return std::nullopt;
    }
    return bytes;
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// A file that reads as a key text was most likely meant for `make`: say so
// beside the report. (A key file never does: its codes hold NUL bytes.)
void NoteKeyText(const std::string& name, const std::string& file) {
    if (file.empty()) return;
    KeyText parsed;
    KeyTextError error;
    if (!ParseKeyText(file.data(), file.size(), parsed, error)) return;
    std::fprintf(stderr, "kbdfile: %s reads as a key text; kbdfile make OUT %s makes a key file of it\n", name.c_str(),
                 name.c_str());
}

int Show(const std::string& name) {
    const auto file = ReadWhole(name);
    if (!file) return EXIT_TROUBLE;
    NoteKeyText(name, *file);
    FormatKeyText(Bytes(*file), file->size(), STANDARD_OUTPUT);
    return 0;
}

int Check(const std::string& name) {
    const auto file = ReadWhole(name);
    if (!file) return CHECK_REFUSED;
    NoteKeyText(name, *file);
    const uint16_t read = static_cast<uint16_t>(file->size() < KEY_FILE_BYTES ? file->size() : KEY_FILE_BYTES);
    const uint32_t size = file->size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(file->size());
    return CheckKeyFile(Bytes(*file), read, size, FITTED_OUTPUT);
}

// Writes the whole file under a temporary name beside it, then renames it, so
// that a failed write leaves an older file as it was.
bool WriteKeyFile(const std::string& name, const uint8_t (&file)[KEY_FILE_BYTES]) {
    const std::string temporary = name + ".kbdfile-new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file), KEY_FILE_BYTES);
        out.close();
        if (!out) {
            std::fprintf(stderr, "kbdfile: cannot write %s\n", name.c_str());
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, name, ec);
    if (ec) {
        std::fprintf(stderr, "kbdfile: cannot write %s: %s\n", name.c_str(), ec.message().c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

int Make(const std::string& out, const char* textName) {
    std::optional<std::string> text;
    if (textName && std::strcmp(textName, "-") != 0) {
        text = ReadWhole(textName);
    } else {
        text = std::string((std::istreambuf_iterator<char>(std::cin.rdbuf())), std::istreambuf_iterator<char>());
    }
    if (!text) return EXIT_TROUBLE;
    KeyText parsed;
    KeyTextError error;
    if (!ParseKeyText(text->data(), text->size(), parsed, error)) {
        std::fprintf(stderr, "line %u, column %u: %s\n", error.line, error.column, error.what);
        return EXIT_TROUBLE;
    }
    uint8_t file[KEY_FILE_BYTES];
    FormatKeyFile(parsed.description, parsed.keys, file);
    return WriteKeyFile(out, file) ? 0 : EXIT_TROUBLE;
}

// A key file as both programs read it: the description up to its NUL and the
// table with own codes where the file ends.
struct ReadFile {
    std::string description;
    RemapTable table;
};

ReadFile Read(const std::string& bytes) {
    ReadFile f;
    const size_t field = bytes.size() < DESCRIPTION_CHARS ? bytes.size() : DESCRIPTION_CHARS;
    f.description = bytes.substr(0, field).c_str();
    ReadRemapTable(Bytes(bytes), bytes.size(), f.table);
    return f;
}

int Diff(const std::string& a, const std::string& b) {
    const auto fileA = ReadWhole(a), fileB = ReadWhole(b);
    if (!fileA || !fileB) return 2;
    const ReadFile left = Read(*fileA), right = Read(*fileB);
    int differences = 0;
    if (left.description != right.description) {
        std::printf("description: \"%s\" | \"%s\"\n", left.description.c_str(), right.description.c_str());
        ++differences;
    }
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) {
        if (left.table.slots[slot] == right.table.slots[slot]) continue;
        TextLine line;
        PutSlotName(line, slot).Put(": ");
        PutValueName(line, left.table.slots[slot]).Put(" | ");
        PutValueName(line, right.table.slots[slot]).SendTo(STANDARD_OUTPUT);
        ++differences;
    }
    return differences ? 1 : 0;
}

// Every name a key text accepts, in the editor's order, with its code.
int Keys() {
    std::printf("Function keys, the left side of KEY = KEY:\n");
    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        const KeyName name = TrimmedName(FunctionKeyCatalogue[i].name);
        std::printf("  %-20.*s%04X\n", name.length, name.text, FunctionKeyIdentity(i));
    }
    std::printf("Keys a function key can give, the right side:\n");
    for (uint16_t i = 0; i < SUBSTITUTE_KEY_COUNT; ++i) {
        const KeyName name = TrimmedName(SubstituteKeys[i].name);
        std::printf("  %-20.*s%04X\n", name.length, name.text, SubstituteKeys[i].code);
    }
    std::printf(
        "White: keypad cursor keys. Gray: the separate cursor block and grey - + * /.\n"
        "Any other key by its code, four hexadecimal digits: F3 = 1E61.\n");
    return 0;
}

int Usage(std::FILE* to, int exitCode) {
    std::fputs(USAGE, to);
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if ((command == "--help" || command == "-h") && argc == 2) return Usage(stdout, 0);
    if (command == "keys" && argc == 2) return Keys();
    if (command == "show" && argc == 3) return Show(argv[2]);
    if (command == "check" && argc == 3) return Check(argv[2]);
    if (command == "make" && (argc == 3 || argc == 4)) return Make(argv[2], argc == 4 ? argv[3] : nullptr);
    if (command == "diff" && argc == 4) return Diff(argv[2], argv[3]);
    return Usage(stderr, EXIT_USAGE);
}
