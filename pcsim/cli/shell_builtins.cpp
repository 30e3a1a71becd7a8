// The shell's built-in commands, with the messages DOS users know.
#include <cctype>
#include <cstdio>

#include "pcsim/cli/shell.h"
#include "platform/dos_errors.h"

namespace pcsim::cli {
namespace {

constexpr uint8_t kDirectory = 0x10;

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The directory part of a DOS name, with its last backslash ("" for none).
std::string DirectoryOf(const std::string& name) {
    size_t at = name.find_last_of("\\/:");
    return at == std::string::npos ? std::string() : name.substr(0, at + 1);
}

std::string BaseOf(const std::string& name) { return name.substr(DirectoryOf(name).size()); }

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// The console device, as DOS finds it by name: CON, CON:, CON.TXT.
bool IsConsole(const std::string& name) {
    std::string base = Upper(BaseOf(name));
    if (!base.empty() && base.back() == ':') base.pop_back();
    return base.substr(0, base.find('.')) == "CON";
}

constexpr uint16_t kCtrlBreakKey = 0x0000;
constexpr uint16_t kF6 = 0x4000;  // types Ctrl-Z, DOS's end of the text
constexpr char kCtrlZ = 0x1A;

// The same file for DOS: names compared in upper case, without "C:" and a
// leading backslash (there are no directories to change into).
std::string Canonical(std::string name) {
    name = Upper(name);
    for (char& c : name)
        if (c == '/') c = '\\';
    if (name.rfind("C:", 0) == 0) name = name.substr(2);
    if (name.rfind("\\", 0) == 0) name = name.substr(1);
    return name;
}

// What COMMAND.COM says for a DOS error on a named file.
std::string FileError(int error, const std::string& name) {
    switch (error) {
    case DOS_FILE_NOT_FOUND: return "File not found - " + name;
    case DOS_PATH_NOT_FOUND: return "Path not found";
    case DOS_ACCESS_DENIED: return "Access denied";
    case DOS_TOO_MANY_OPEN_FILES: return "Too many files open";
    default: return "Error " + std::to_string(error) + " on " + name;
    }
}

}  // namespace

bool Shell::Builtin(const std::string& name, const std::string& rest) {
    if (name == "TYPE") Type(rest);
    else if (name == "MORE") More(rest);
    else if (name == "COPY") Copy(rest);
    else if (name == "DEL" || name == "ERASE") Delete(rest);
    else if (name == "REN" || name == "RENAME") Rename(rest);
    else if (name == "DIR") Directory(rest);
    else if (name == "MEM") Memory();
    else if (name == "ECHO") EchoCommand(rest);
    else if (name == "VER") Version();
    else if (name == "HELP") Help();
    else if (name == "REM") {
    } else if (name == "CLS") m_.Interrupt(0x10, Regs{0x0003});
    else return false;
    return true;
}

// Typed keys shown where the user types: on the screen through the BIOS,
// whatever standard output is redirected to.
void Shell::ShowTyped(const std::string& text) {
    for (char c : text) {
        if (c == '\n') m_.Interrupt(0x10, Regs{0x0E0D});
        m_.Interrupt(0x10, Regs{uint16_t(0x0E00 | uint8_t(c))});
    }
}

// Lines typed at the console, as DOS's CON gives them: each ended by Enter
// (CR LF), up to the line with Ctrl-Z (or F6, shown as ^Z); with
// repeatLines each finished line goes to standard output too. False after Ctrl-Break. At the end of the
// input the text ends too.
bool Shell::ReadConsole(std::string* text, bool repeatLines) {
    std::string line;
    for (;;) {
        uint16_t key = ReadKey();
        if (inputOver_ || Ending()) {
            *text += line.substr(0, line.find(kCtrlZ));
            return true;
        }
        if (key == kCtrlBreakKey) {
            ShowTyped("^C\n");
            return false;
        }
        char ch = key == kF6 ? kCtrlZ : char(key & 0xFF);
        if (ch == '\r') {
            ShowTyped("\n");
            size_t end = line.find(kCtrlZ);
            if (end != std::string::npos) {
                *text += line.substr(0, end);
                return true;
            }
            line += "\r\n";
            *text += line;
            if (repeatLines) dos_.Write(1, line);
            line.clear();
        } else if (ch == '\b') {
            if (!line.empty()) {
                ShowTyped(line.back() == kCtrlZ ? "\b\b  \b\b" : "\b \b");
                line.pop_back();
            }
        } else if (ch == kCtrlZ) {
            line += ch;
            ShowTyped("^Z");
        } else if ((uint8_t(ch) >= 0x20 || ch == '\t') && line.size() < 127) {
            line += ch;
            ShowTyped(std::string(1, ch));
        }
    }
}

void Shell::Type(const std::string& rest) {
    std::vector<std::string> words = ShellWords(rest);
    if (words.empty()) return Message("Required parameter missing");
    if (words.size() > 1) return Message("Too many parameters - " + words[1]);
    if (HasWildcard(words[0])) return Message("Invalid filename or file not found");
    if (IsConsole(words[0])) {  // each line again once Enter ends it
        std::string text;
        ReadConsole(&text, true);
        return;
    }
    uint16_t h = 0;
    if (int e = dos_.Open(words[0], 0, &h)) return Message(FileError(e, words[0]));
    // As TYPE does: the bytes as they are, up to the end or a Ctrl+Z.
    std::string chunk;
    while (dos_.Read(h, &chunk) == 0 && !chunk.empty()) {
        size_t eof = chunk.find('\x1A');
        dos_.Write(1, chunk.substr(0, eof));
        if (eof != std::string::npos) break;
    }
    dos_.Close(h);
}

// A screen at a time, from the file named or from standard input (a file
// or a pipe): "-- More --" and a key between screens; Ctrl-Break stops.
void Shell::More(const std::string& rest) {
    constexpr uint16_t kConsoleInput = 0x81, kConsoleOutput = 0x82;
    std::vector<std::string> words = ShellWords(rest);
    uint16_t in = 0, info = 0;
    if (words.size() > 1) return Message("Too many parameters - " + words[1]);
    if (!words.empty()) {
        if (int e = dos_.Open(words[0], 0, &in)) return Message(FileError(e, words[0]));
    } else if (dos_.DeviceInfo(0, &info) == 0 && (info & kConsoleInput) == kConsoleInput) {
        return Message("MORE shows a file: MORE file, MORE < file or command | MORE");
    }
    std::string text, chunk;
    while (dos_.Read(in, &chunk) == 0 && !chunk.empty()) text += chunk;
    if (in != 0) dos_.Close(in);
    text = text.substr(0, text.find('\x1A'));
    bool paged = dos_.DeviceInfo(1, &info) == 0 && (info & kConsoleOutput) == kConsoleOutput;
    const int page = m_.Rows() - 1, columns = m_.Columns();
    int rows = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        at = end;
        size_t shown = line.find_last_not_of("\r\n") + 1;
        int height = shown == 0 ? 1 : int((shown + size_t(columns) - 1) / size_t(columns));
        if (paged && rows + height > page) {
            Write("-- More --");
            uint16_t key = ReadKey();
            Write("\n");
            if (key == 0 || Ending()) return;
            rows = 0;
        }
        dos_.Write(1, line);
        rows += height;
    }
}

void Shell::Copy(const std::string& rest) {
    std::vector<std::string> words = ShellWords(rest);
    const std::string none = "        0 file(s) copied";
    if (words.empty()) return Message("Required parameter missing");
    if (words.size() > 2) return Message("Too many parameters - " + words[2]);
    std::string from = words[0];
    std::string to = words.size() > 1 ? words[1] : BaseOf(from);
    if (HasWildcard(from) || HasWildcard(to)) {
        Message("Wildcards (* and ?) are not supported by this shell's COPY");
        return Write(none + "\n");
    }
    uint16_t attributes = 0;
    if (dos_.Attributes(to, &attributes) == 0 && (attributes & kDirectory))
        to += (to.back() == '\\' || to.back() == ':' ? "" : "\\") + BaseOf(from);
    if (Canonical(from) == Canonical(to)) {
        Message("File cannot be copied onto itself");
        return Write(none + "\n");
    }
    // The whole source first, so that a failure on the way leaves no file.
    std::string bytes;
    if (IsConsole(from)) {
        if (!ReadConsole(&bytes, false)) return;  // Ctrl-Break: nothing copied
        bytes += kCtrlZ;                          // as DOS ends a text from CON
    } else {
        uint16_t in = 0;
        if (int e = dos_.Open(from, 0, &in)) {
            Message(FileError(e, from));
            return Write(none + "\n");
        }
        std::string chunk;
        while (dos_.Read(in, &chunk) == 0 && !chunk.empty()) bytes += chunk;
        dos_.Close(in);
    }
    uint16_t out = 0;
    if (dos_.Create(to, &out) != 0) {
        Message("File creation error");
        return Write(none + "\n");
    }
    size_t written = 0;
    bool full = dos_.Write(out, bytes, &written) != 0 || written < bytes.size();
    dos_.Close(out);
    if (full) {  // no half file is left behind
        dos_.Delete(to);
        Message("Insufficient disk space");
        return Write(none + "\n");
    }
    Write("        1 file(s) copied\n");
}

void Shell::Delete(const std::string& rest) {
    std::vector<std::string> words = ShellWords(rest);
    if (words.empty()) return Message("Required parameter missing");
    if (words.size() > 1) return Message("Too many parameters - " + words[1]);
    std::string name = words[0];
    if (!HasWildcard(name)) {
        uint16_t attributes = 0;
        if (dos_.Attributes(name, &attributes) == 0 && (attributes & kDirectory)) name += "\\*.*";
        else if (int e = dos_.Delete(name))
            return Message(e == DOS_FILE_NOT_FOUND ? "File not found" : FileError(e, name));
        else return;
    }
    if (BaseOf(name) == "*.*" || BaseOf(name) == "*") {
        Write("All files in directory will be deleted!\nAre you sure (Y/N)?");
        for (;;) {
            char c = char(std::toupper(uint8_t(ReadKey())));
            if (Ending()) return;
            if (c == 'Y' || c == 'N') {
                Write(std::string(1, c) + "\n");
                if (c == 'N') return;
                break;
            }
        }
    }
    std::vector<ShellDos::Entry> entries;
    if (dos_.Find(name, 0, &entries) != 0) return Message("File not found");
    for (const ShellDos::Entry& e : entries)
        if (int error = dos_.Delete(DirectoryOf(name) + e.name)) Message(FileError(error, e.name));
}

void Shell::Rename(const std::string& rest) {
    std::vector<std::string> words = ShellWords(rest);
    if (words.size() < 2) return Message("Required parameter missing");
    if (words.size() > 2) return Message("Too many parameters - " + words[2]);
    if (!DirectoryOf(words[1]).empty()) return Message("Invalid parameter");
    if (HasWildcard(words[0]) || HasWildcard(words[1]))
        return Message("Wildcards (* and ?) are not supported by this shell's REN");
    if (dos_.Rename(words[0], DirectoryOf(words[0]) + words[1]) != 0) Message("Duplicate file name or file not found");
}

void Shell::Directory(const std::string& rest) {
    std::vector<std::string> words = ShellWords(rest);
    std::string pattern = words.empty() ? "*.*" : words[0];
    uint16_t attributes = 0;
    if (!HasWildcard(pattern) && dos_.Attributes(pattern, &attributes) == 0 && (attributes & kDirectory))
        pattern += "\\*.*";
    std::vector<ShellDos::Entry> entries;
    if (dos_.Find(pattern, kDirectory, &entries) != 0) return Message("File not found");
    std::string out;
    for (const ShellDos::Entry& e : entries) {
        char line[64];
        if (e.attributes & kDirectory) std::snprintf(line, sizeof line, "%-12s  <DIR>\n", e.name.c_str());
        else std::snprintf(line, sizeof line, "%-12s %10u\n", e.name.c_str(), unsigned(e.size));
        out += line;
    }
    Write(out + std::to_string(entries.size()) + " file(s)\n");
}

void Shell::Memory() {
    std::string out = "Segment  Type  Owner  Paragraphs  Name\n";
    for (const Mcb& b : m_.Mcbs()) {
        char line[96];
        std::snprintf(line, sizeof line, " %04X     %c    %04X     %5u     %s\n", b.segment, b.type, b.owner,
                      unsigned(b.size), b.owner == 0 ? "(free)" : b.name.c_str());
        out += line;
    }
    Write(out);
}

void Shell::EchoCommand(const std::string& rest) {
    // rest is what follows the name: a blank (or the . of ECHO.) and the text.
    if (rest.find_first_not_of(" \t") == std::string::npos) {
        if (rest.empty() || rest[0] != '.') return Write(std::string("ECHO is ") + (Echo() ? "on" : "off") + "\n");
    }
    std::string text = rest.substr(1);
    std::string word = Upper(text);
    word.erase(0, word.find_first_not_of(" \t"));
    word.erase(word.find_last_not_of(" \t") + 1);
    if (rest[0] != '.' && (word == "ON" || word == "OFF")) {
        (frames_.empty() ? echo_ : frames_.back().echo) = word == "ON";
        return;
    }
    Write(text + "\n");
}

void Shell::Version() {
    const Profile& p = m_.GetProfile();
    char text[64];
    std::snprintf(text, sizeof text, "\npcsim DOS Version %u.%02u\n", unsigned(p.dosMajor), unsigned(p.dosMinor));
    Write(text);
}

void Shell::Help() {
    Write(
        "The commands of this DOS prompt (drive C: is a folder of the host):\n"
        "  DIR [name]     lists the files          TYPE file      shows a text file\n"
        "  MORE file      shows it a screen at a time (MORE < file, command | MORE)\n"
        "  COPY from to   copies a file            DEL file       deletes files (ERASE)\n"
        "  REN old new    renames a file           ECHO text      writes the text\n"
        "  MEM            lists the memory blocks  CLS            clears the screen\n"
        "  VER            the DOS version          HELP           this list\n"
        "  LH prog args   loads a program into upper memory (LOADHIGH)\n"
        "  EXIT           leaves pcsim\n"
        "Programs: NAME, NAME.COM or NAME.EXE; NAME or NAME.BAT runs a batch file with\n"
        "  @, ECHO ON|OFF|text, REM, :label, GOTO, IF [NOT] ERRORLEVEL n, IF [NOT]\n"
        "  EXIST name, IF [NOT] a==b, CALL, PAUSE, SHIFT and %1-%9.\n"
        "Redirection: > file (new), >> file (added to), < file, a | b; > NUL drops it.\n"
        "Keys: Ctrl+\\ leaves pcsim at once; Ctrl+C is the PC's Ctrl-Break.\n");
}

}  // namespace pcsim::cli
