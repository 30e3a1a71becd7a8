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

void PrintLine(const char* line, void*) { std::printf("%s\n", line); }
const TextOutput STANDARD_OUTPUT{PrintLine, nullptr};

int Usage() {
    std::fprintf(stderr,
                 "usage: kbdfile show FILE\n"
                 "       kbdfile check FILE\n"
                 "       kbdfile make OUT [TEXT]\n"
                 "       kbdfile diff A B\n");
    return EXIT_TROUBLE;
}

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

int Show(const std::string& name) {
    const auto file = ReadWhole(name);
    if (!file) return EXIT_TROUBLE;
    FormatKeyText(Bytes(*file), file->size(), STANDARD_OUTPUT);
    return 0;
}

int Check(const std::string& name) {
    const auto file = ReadWhole(name);
    if (!file) return CHECK_REFUSED;
    const uint16_t read = static_cast<uint16_t>(file->size() < KEY_FILE_BYTES ? file->size() : KEY_FILE_BYTES);
    const uint32_t size = file->size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(file->size());
    return CheckKeyFile(Bytes(*file), read, size, STANDARD_OUTPUT);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    if (command == "show" && argc == 3) return Show(argv[2]);
    if (command == "check" && argc == 3) return Check(argv[2]);
    if (command == "make" && (argc == 3 || argc == 4)) return Make(argv[2], argc == 4 ? argv[3] : nullptr);
    if (command == "diff" && argc == 4) return Diff(argv[2], argv[3]);
    return Usage();
}
