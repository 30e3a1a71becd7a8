// kbdfile: key files from Linux, no DOS needed.
//
//   kbdfile show FILE          the description and every remapped key, as text
//                              that `make` reads back (UTF-8)
//   kbdfile check FILE         what VORTREL /C reports, with its exit codes
//                              (0 as it is, 1 unreadable, 2 with findings)
//   kbdfile make [--force] OUT [TEXT]
//                              a key file from a text (standard input without
//                              TEXT); each fault (up to 20) is reported as
//                              "TEXT:LINE:COLUMN: what is wrong", exit 2, and
//                              nothing is written. OUT must be new or a file
//                              of 212 bytes (a key file) unless --force is
//                              given, and never the text itself; exit 1 then
//                              and for a file that cannot be read or written
//   kbdfile diff A B           the keys (and the description) that differ;
//                              exit 0 same, 1 different, 2 trouble
//   kbdfile keys               every key name a text may use, with its code
//   kbdfile --help, -h         the usage on standard output, exit 0
//   kbdfile --version          the version on standard output, exit 0
// A command line it does not know gets a line saying why on standard error, exit 2.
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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "keymodel/key_report.h"
#include "keymodel/key_text.h"

namespace {

constexpr int EXIT_TROUBLE = 1;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_FAULTS = 2;  // make: the text has faults
constexpr char VERSION[] = "kbdfile 1.00";

void PrintLine(const char* line, void*) { std::printf("%s\n", line); }
const TextOutput STANDARD_OUTPUT{PrintLine, nullptr};
// check's lines as VORTREL /C writes them, fitted to 80 columns.
const TextOutput FITTED_OUTPUT{SendFitted, const_cast<TextOutput*>(&STANDARD_OUTPUT)};

constexpr char USAGE[] =
    "usage: kbdfile show FILE        the key file as a text that make reads back\n"
    "       kbdfile check FILE       what VORTREL /C says of it (exit 0 as it is,\n"
    "                                1 unreadable, 2 with findings)\n"
    "       kbdfile make [--force] OUT [TEXT]\n"
    "                                a key file from a text (standard input\n"
    "                                without TEXT); an existing OUT other than a\n"
    "                                212-byte file is replaced only with --force\n"
    "       kbdfile diff A B         the keys that differ (exit 0 the same,\n"
    "                                1 different, 2 trouble)\n"
    "       kbdfile keys             the key names a text may use, with codes\n"
    "       kbdfile --help           this text\n"
    "       kbdfile --version        the version\n"
    "A text has one KEY = KEY line per changed key (Shift F1 = White Home) and\n"
    "a line description = text (UTF-8); # starts a comment.\n";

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
    auto fail = [&](int error) {
        std::fprintf(stderr, "kbdfile: cannot write %s: %s\n", name.c_str(), std::strerror(error));
        std::remove(temporary.c_str());
        return false;
    };
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        const int error = errno;
        std::fprintf(stderr, "kbdfile: cannot write %s: %s\n", name.c_str(), std::strerror(error));
        return false;
    }
    const ssize_t written = ::write(fd, file, KEY_FILE_BYTES);
    const int writeError = written < 0 ? errno : ENOSPC;
    if (written != static_cast<ssize_t>(KEY_FILE_BYTES)) {
        ::close(fd);
        return fail(writeError);
    }
    if (::close(fd) != 0) return fail(errno);
    if (std::rename(temporary.c_str(), name.c_str()) != 0) return fail(errno);
    return true;
}

// Whether two open or named files are one (the same device and inode).
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The output may be new or a key file; the text is never replaced by it.
bool MayWrite(const std::string& out, const char* textName, bool force) {
    struct stat target;
    if (::stat(out.c_str(), &target) != 0) return true;  // new (or the write says why not)
    struct stat input;
    const bool fromFile = textName && std::strcmp(textName, "-") != 0;
    if ((fromFile ? ::stat(textName, &input) : ::fstat(0, &input)) == 0 && SameFile(input, target)) {
        std::fprintf(stderr, "kbdfile: %s is the text being read; name another file to write\n", out.c_str());
        return false;
    }
    if (S_ISDIR(target.st_mode)) {
        std::fprintf(stderr, "kbdfile: %s is a directory\n", out.c_str());
        return false;
    }
    if (force || (S_ISREG(target.st_mode) && target.st_size == KEY_FILE_BYTES)) return true;
    std::fprintf(stderr,
                 "kbdfile: %s is there and is no key file (%lld bytes, not 212); kbdfile make --force replaces it\n",
                 out.c_str(), static_cast<long long>(target.st_size));
    return false;
}

int Make(const std::string& out, const char* textName, bool force) {
    if (!MayWrite(out, textName, force)) return EXIT_TROUBLE;
    std::optional<std::string> text;
    const bool fromFile = textName && std::strcmp(textName, "-") != 0;
    if (fromFile) {
        text = ReadWhole(textName);
    } else {
        text = std::string((std::istreambuf_iterator<char>(std::cin.rdbuf())), std::istreambuf_iterator<char>());
    }
    if (!text) return EXIT_TROUBLE;
    KeyText parsed;
    KeyTextErrors errors;
    if (!ParseKeyText(text->data(), text->size(), parsed, errors)) {
        const char* shown = fromFile ? textName : "<stdin>";
        for (uint16_t i = 0; i < errors.count; ++i) {
            const KeyTextError& e = errors.at[i];
            std::fprintf(stderr, "%s:%u:%u: %s\n", shown, e.line, e.column, e.what);
        }
        if (errors.more) std::fprintf(stderr, "%s: stopped after %u faults\n", shown, errors.count);
        return EXIT_FAULTS;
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

// A description's code page 437 bytes as UTF-8 (control characters as '?').
std::string Utf8(const std::string& cp437) {
    std::string text;
    for (char c : cp437) {
        char utf8[3];
        const uint8_t byte = static_cast<uint8_t>(c);
        text.append(utf8, Cp437ToUtf8(byte < 0x20 ? '?' : byte, utf8));
    }
    return text;
}

int Diff(const std::string& a, const std::string& b) {
    const auto fileA = ReadWhole(a), fileB = ReadWhole(b);
    if (!fileA || !fileB) return 2;
    const ReadFile left = Read(*fileA), right = Read(*fileB);
    int differences = 0;
    if (left.description != right.description) {
        std::printf("description: \"%s\" | \"%s\"\n", Utf8(left.description).c_str(), Utf8(right.description).c_str());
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
        "A key of the second list may also be given by its code: F3 = 4700.\n");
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
    if (command == "--version" && argc == 2) {
        std::printf("%s\n", VERSION);
        return 0;
    }
    if (command == "keys" && argc == 2) return Keys();
    if (command == "show" && argc == 3) return Show(argv[2]);
    if (command == "check" && argc == 3) return Check(argv[2]);
    if (command == "diff" && argc == 4) return Diff(argv[2], argv[3]);
    if (command == "make") {
        std::vector<const char*> names;
        bool force = false;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--force") == 0) force = true;
            else names.push_back(argv[i]);
        }
        if (names.size() == 1 || names.size() == 2)
            return Make(names[0], names.size() == 2 ? names[1] : nullptr, force);
    }
    const bool known = command == "--help" || command == "-h" || command == "--version" || command == "keys" ||
                       command == "show" || command == "check" || command == "diff" || command == "make";
    if (!command.empty() && !known) {
        std::fprintf(stderr, "kbdfile: unknown command '%s' (kbdfile --help lists the commands)\n", command.c_str());
        return EXIT_USAGE;
    }
    return Usage(stderr, EXIT_USAGE);
}
