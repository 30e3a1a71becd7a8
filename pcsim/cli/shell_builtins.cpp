// The shell's built-in commands, with the messages DOS users know.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "keymodel/keycode.h"
#include "pcsim/cli/shell.h"
#include "platform/bios_functions.h"
#include "platform/interrupt_vectors.h"
#include "platform/bios_data.h"
#include "platform/dos_attributes.h"
#include "platform/dos_errors.h"
#include "platform/dos_find.h"
#include "platform/dos_functions.h"
#include "platform/dos_mcb.h"
#include "platform/video.h"

namespace pcsim::cli {
namespace {

constexpr uint8_t kDirectory = DOS_ATTRIBUTE_DIRECTORY;
constexpr uint8_t kEveryEntry = DOS_ATTRIBUTE_HIDDEN | DOS_ATTRIBUTE_SYSTEM | DOS_ATTRIBUTE_DIRECTORY;

// The cast keeps bytes above 0x7F from reaching toupper as negative values, for which its result
// is undefined.
std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The directory part of a DOS name, with its last backslash ("" for none).
std::string DirectoryOf(const std::string& name) {
    // The colon counts as a separator too, so "C:A.TXT" gives "C:" and "C:\SUB\A.TXT" gives
    // "C:\SUB\". Joining the result of this and of BaseOf gives back the name unchanged.
    size_t at = name.find_last_of("\\/:");
    return at == std::string::npos ? std::string() : name.substr(0, at + 1);
}

std::string BaseOf(const std::string& name) { return name.substr(DirectoryOf(name).size()); }

std::string TrimRightBlanks(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// The console device, as DOS finds it by name: CON, CON:, CON.TXT.
bool IsConsole(const std::string& name) {
    std::string base = Upper(BaseOf(name));
    if (!base.empty() && base.back() == ':') base.pop_back();
    return base.substr(0, base.find('.')) == "CON";
}

constexpr uint16_t kF6 = 0x4000;  // types Ctrl-Z, DOS's end of the text
constexpr char kCtrlZ = 0x1A;

// The same file for DOS: names compared in upper case, without "C:" and a
// leading backslash (there are no directories to change into).
std::string Canonical(std::string name) {
    // The order matters: upper case first, so that "c:" matches, then the slashes, then the drive
    // before the leading backslash. "c:/a.txt" goes through "C:/A.TXT", "C:\A.TXT" and "\A.TXT" to
    // "A.TXT".
    name = Upper(name);
    for (char& c : name)
        if (c == '/') c = '\\';
    if (name.rfind("C:", 0) == 0) name = name.substr(2);
    if (name.rfind("\\", 0) == 0) name = name.substr(1);
    return name;
}

// What COMMAND.COM says for a DOS error on a named file.
std::string FileError(int error, const std::string& name) {
    // The codes are those the ShellDos methods return. A code without a case of its own is shown
    // as a number with the name, so an unusual error can still be told apart.
    switch (error) {
    case DOS_FILE_NOT_FOUND: return "File not found - " + name;
    case DOS_PATH_NOT_FOUND: return "Path not found";
    case DOS_ACCESS_DENIED: return "Access denied";
    case DOS_TOO_MANY_OPEN_FILES: return "Too many files open";
    default: return "Error " + std::to_string(error) + " on " + name;
    }
}

// A name with DOS's wildcards applied from another: each '?' of the pattern
// takes the name's character there, '*' the rest of the part (name or
// extension); "*.BAK" of "A.TXT" is "A.BAK".
std::string ApplyWildcards(const std::string& pattern, const std::string& name) {
    auto part = [](const std::string& pat, const std::string& from) {
        std::string out;
        for (size_t i = 0; i < pat.size(); i++) {
            if (pat[i] == '*') return out + (i < from.size() ? from.substr(i) : std::string());
            if (pat[i] == '?') {
                if (i < from.size()) out += from[i];
            } else {
                out += pat[i];
            }
        }
        return out;
    };
    const size_t pd = pattern.find('.'), nd = name.find('.');
    const std::string base = part(pattern.substr(0, pd), name.substr(0, nd));
    if (pd == std::string::npos) return base;
    const std::string ext = part(pattern.substr(pd + 1), nd == std::string::npos ? std::string() : name.substr(nd + 1));
    return ext.empty() ? base : base + "." + ext;
}

// Parses switches (/W /P /B /A) off a DIR line; the rest are names.
struct DirSwitches {
    bool wide = false, pause = false, bare = false, all = false;
    std::vector<std::string> names;
    std::string bad;
};

DirSwitches ParseDirSwitches(const std::vector<std::string>& words) {
    DirSwitches d;
    for (const std::string& w : words) {
        for (size_t at = 0; at < w.size();) {
            size_t slash = w.find('/', at);
            if (slash != at) {
                d.names.push_back(w.substr(at, slash - at));
                if (slash == std::string::npos) break;
            }
            size_t end = w.find('/', slash + 1);
            std::string sw = Upper(w.substr(slash + 1, end == std::string::npos ? std::string::npos : end - slash - 1));
            if (sw == "W") d.wide = true;
            else if (sw == "P") d.pause = true;
            else if (sw == "B") d.bare = true;
            else if (sw == "A" || sw.rfind("A:", 0) == 0) d.all = true;
            else if (d.bad.empty()) d.bad = "/" + sw;
            if (end == std::string::npos) break;
            at = end;
        }
    }
    return d;
}

// A directory entry's date and time as DIR shows them: 01-03-27  12:47p.
std::string DateAndTime(uint16_t date, uint16_t time) {
    char text[32];
    const unsigned hour = DosHour(time), minute = DosMinute(time);
    std::snprintf(text, sizeof text, "%02u-%02u-%02u  %2u:%02u%c", DosMonth(date), DosDay(date), DosYear(date) % 100,
                  hour % 12 == 0 ? 12 : hour % 12, minute, hour < 12 ? 'a' : 'p');
    return text;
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
    } else if (name == "CLS") m_.Interrupt(VIDEO_INTERRUPT, Regs{BIOS_VIDEO_SET_MODE << 8 | 3});
    else return OtherBuiltin(name, rest);
    return true;
}

// Typed keys shown where the user types: on the screen through the BIOS,
// whatever standard output is redirected to.
void Shell::ShowTyped(const std::string& text) {
    for (char c : text) {
        if (c == '\n') m_.Interrupt(VIDEO_INTERRUPT, Regs{BIOS_VIDEO_TELETYPE << 8 | '\r'});
        m_.Interrupt(VIDEO_INTERRUPT, Regs{uint16_t(BIOS_VIDEO_TELETYPE << 8 | uint8_t(c))});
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
        if (key == KEY_CTRL_BREAK) {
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
    constexpr uint16_t kConsoleInput = DOS_DEVICE_CHARACTER | DOS_DEVICE_STANDARD_INPUT;
    constexpr uint16_t kConsoleOutput = DOS_DEVICE_CHARACTER | DOS_DEVICE_STANDARD_OUTPUT;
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

// One file (or the console) into another; a message and false on failure,
// with no part of a copy left behind.
bool Shell::CopyFile(const std::string& from, const std::string& to, bool append) {
    if (Canonical(from) == Canonical(to)) {
        Message("File cannot be copied onto itself");
        return false;
    }
    // The whole source first, so that a failure on the way leaves no file.
    std::string bytes;
    if (IsConsole(from)) {
        if (!ReadConsole(&bytes, false)) return false;  // Ctrl-Break: nothing copied
        bytes += kCtrlZ;                                // as DOS ends a text from CON
    } else {
        uint16_t in = 0;
        if (int e = dos_.Open(from, 0, &in)) {
            Message(FileError(e, from));
            return false;
        }
        std::string chunk;
        while (dos_.Read(in, &chunk) == 0 && !chunk.empty()) bytes += chunk;
        dos_.Close(in);
    }
    uint16_t out = 0;
    const bool added = append && dos_.Open(to, 1, &out) == 0 && dos_.SeekToEnd(out) == 0;
    if (!added && dos_.Create(to, &out) != 0) {
        Message("File creation error");
        return false;
    }
    size_t written = 0;
    bool full = dos_.Write(out, bytes, &written) != 0 || written < bytes.size();
    dos_.Close(out);
    if (full) {  // no half file is left behind
        if (!added) dos_.Delete(to);
        Message("Insufficient disk space");
        return false;
    }
    return true;
}

// COPY FROM [TO]: wildcards in both (*.TXT *.BAK, *.TXT SUB); several
// files into one name are joined, as DOS does.
void Shell::Copy(const std::string& rest) {
    std::vector<std::string> words = ShellWords(rest);
    if (words.empty()) return Message("Required parameter missing");
    if (words.size() > 2) return Message("Too many parameters - " + words[2]);
    const std::string from = words[0];
    std::string to = words.size() > 1 ? words[1] : std::string();
    uint16_t attributes = 0;
    const bool intoDirectory =
        to.empty() || (!HasWildcard(to) && dos_.Attributes(to, &attributes) == 0 && (attributes & kDirectory)) ||
        to.back() == '\\' || to.back() == ':';
    std::vector<std::string> sources;
    if (HasWildcard(from)) {
        std::vector<ShellDos::Entry> entries;
        if (dos_.Find(from, 0, &entries) != 0) {
            Message("File not found - " + from);
            return Write("        0 file(s) copied\n");
        }
        for (const ShellDos::Entry& e : entries) sources.push_back(DirectoryOf(from) + e.name);
    } else {
        sources.push_back(from);
    }
    int copied = 0;
    for (size_t i = 0; i < sources.size(); i++) {
        const std::string& source = sources[i];
        std::string target;
        if (intoDirectory)
            target =
                to.empty() ? BaseOf(source) : to + (to.back() == '\\' || to.back() == ':' ? "" : "\\") + BaseOf(source);
        else if (HasWildcard(to)) target = DirectoryOf(to) + ApplyWildcards(Upper(BaseOf(to)), Upper(BaseOf(source)));
        else target = to;
        const bool join = !intoDirectory && !HasWildcard(to) && i > 0;  // many into one
        if (sources.size() > 1) Write(Upper(BaseOf(source)) + "\n");
        if (CopyFile(source, target, join)) copied = join ? copied : copied + 1;
        else if (IsConsole(source)) return;  // Ctrl-Break: no count either
        if (Ending()) break;
    }
    Write("        " + std::to_string(copied) + " file(s) copied\n");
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

// REN OLD NEW, with wildcards in both (REN *.TXT *.BAK).
void Shell::Rename(const std::string& rest) {
    std::vector<std::string> words = ShellWords(rest);
    if (words.size() < 2) return Message("Required parameter missing");
    if (words.size() > 2) return Message("Too many parameters - " + words[2]);
    if (!DirectoryOf(words[1]).empty()) return Message("Invalid parameter");
    std::vector<std::string> names;
    if (HasWildcard(words[0])) {
        std::vector<ShellDos::Entry> entries;
        if (dos_.Find(words[0], 0, &entries) != 0) return Message("Duplicate file name or file not found");
        for (const ShellDos::Entry& e : entries) names.push_back(e.name);
    } else {
        names.push_back(BaseOf(words[0]));
    }
    bool failed = false;
    for (const std::string& name : names) {
        const std::string target = HasWildcard(words[1]) ? ApplyWildcards(Upper(words[1]), Upper(name)) : words[1];
        failed = dos_.Rename(DirectoryOf(words[0]) + name, DirectoryOf(words[0]) + target) != 0 || failed;
    }
    if (failed) Message("Duplicate file name or file not found");
}

// DIR [name] [/W] [/P] [/B] [/A]: a header with the directory, one line per
// entry with size, date and time (/W names in five columns, /B bare names,
// /A hidden and system files too), the count, the bytes and the free bytes;
// /P waits for a key after each screen.
void Shell::Directory(const std::string& rest) {
    const DirSwitches d = ParseDirSwitches(ShellWords(rest));
    if (!d.bad.empty()) return Message("Invalid switch - " + d.bad);
    if (d.names.size() > 1) return Message("Too many parameters - " + d.names[1]);
    std::string pattern = d.names.empty() ? "*.*" : d.names[0];
    uint16_t attributes = 0;
    if (!HasWildcard(pattern) && dos_.Attributes(pattern, &attributes) == 0 && (attributes & kDirectory))
        pattern += "\\*.*";
    else if (!HasWildcard(pattern) && pattern.find('.') == std::string::npos && pattern.back() != '\\')
        pattern += ".*";  // DIR NAME lists NAME.*, as DOS does
    std::string folder = DirectoryOf(pattern);
    std::string shownFolder = Upper(folder);
    if (shownFolder.rfind("C:", 0) == 0) shownFolder = shownFolder.substr(2);
    if (shownFolder.empty() || shownFolder[0] != '\\') shownFolder = "\\" + shownFolder;
    if (shownFolder.size() > 1 && shownFolder.back() == '\\') shownFolder.pop_back();
    std::vector<ShellDos::Entry> entries;
    const int found = dos_.Find(pattern, d.all ? kEveryEntry : kDirectory, &entries);
    std::vector<std::string> lines;
    if (!d.bare) {
        lines.push_back(" Volume in drive C has no label");
        lines.push_back(" Directory of C:" + shownFolder);
        lines.push_back("");
    }
    if (found != 0) {
        for (const std::string& l : lines) Write(l + "\n");
        return Message("File not found");
    }
    uint64_t bytes = 0;
    std::string row;
    for (size_t i = 0; i < entries.size(); i++) {
        const ShellDos::Entry& e = entries[i];
        const bool directory = e.attributes & kDirectory;
        if (!directory) bytes += e.size;
        if (d.bare) {
            lines.push_back(e.name);
            continue;
        }
        if (d.wide) {
            char cell[20];
            std::snprintf(cell, sizeof cell, "%-16s", (directory ? "[" + e.name + "]" : e.name).c_str());
            row += cell;
            if (i % 5 == 4 || i + 1 == entries.size()) {
                lines.push_back(TrimRightBlanks(row));
                row.clear();
            }
            continue;
        }
        const size_t dot = e.name.find('.');
        const std::string base = e.name.substr(0, dot), ext = dot == std::string::npos ? "" : e.name.substr(dot + 1);
        char line[80];
        if (directory)
            std::snprintf(line, sizeof line, "%-8s %-3s <DIR>     %s", base.c_str(), ext.c_str(),
                          DateAndTime(e.date, e.time).c_str());
        else
            std::snprintf(line, sizeof line, "%-8s %-3s %9u %s", base.c_str(), ext.c_str(), unsigned(e.size),
                          DateAndTime(e.date, e.time).c_str());
        lines.push_back(line);
    }
    if (!d.bare) {
        char line[80];
        std::snprintf(line, sizeof line, "%9u file(s) %10llu bytes", unsigned(entries.size()),
                      static_cast<unsigned long long>(bytes));
        lines.push_back(line);
        uint64_t free = 0;
        if (dos_.FreeBytes(&free) == 0) {
            std::snprintf(line, sizeof line, "%28llu bytes free", static_cast<unsigned long long>(free));
            lines.push_back(line);
        }
    }
    const size_t page = size_t(m_.Rows() - 2);
    for (size_t i = 0; i < lines.size(); i++) {
        if (d.pause && i > 0 && i % page == 0) {
            Write("Press any key to continue . . .");
            const uint16_t key = ReadKey();
            Write("\n");
            if (key == KEY_CTRL_BREAK || Ending()) return;
        }
        Write(lines[i] + "\n");
    }
}

void Shell::Memory() {
    std::string out = "Segment  Type  Owner  Paragraphs  Name\n";
    for (const Mcb& b : m_.Mcbs()) {
        char line[96];
        std::snprintf(line, sizeof line, " %04X     %c    %04X     %5u     %s\n", b.segment, b.type, b.owner,
                      unsigned(b.size), b.owner == 0 ? "(free)" : b.name.c_str());
        out += line;
    }
    // The totals: conventional memory (the BIOS's count of it) and what is
    // free there, upper memory when DOS has any.
    uint64_t free = 0, largest = 0, upper = 0, upperFree = 0;
    for (const Mcb& b : m_.Mcbs()) {
        const uint64_t bytes = uint64_t(b.size) * 16;
        if (b.segment < GRAPHICS_VIDEO_SEGMENT) {
            if (b.owner == MCB_OWNER_FREE) free += bytes, largest = std::max(largest, bytes);
        } else if (!(b.owner == MCB_OWNER_DOS && b.name == "SC")) {  // not the block that spans the video memory
            upper += bytes + 16;
            if (b.owner == 0) upperFree += bytes;
        }
    }
    char line[96];
    const unsigned total = unsigned(m_.PeekWord(BDA_SEGMENT, BDA_MEMORY_KB)) * 1024;
    std::snprintf(line, sizeof line, "\n%10u bytes total conventional memory\n", total);
    out += line;
    std::snprintf(line, sizeof line, "%10llu bytes free, the largest block %llu bytes\n",
                  static_cast<unsigned long long>(free), static_cast<unsigned long long>(largest));
    out += line;
    if (upper) {
        std::snprintf(line, sizeof line, "%10llu bytes of upper memory, %llu bytes free\n",
                      static_cast<unsigned long long>(upper), static_cast<unsigned long long>(upperFree));
        out += line;
    }
    Write(out);
}

void Shell::EchoCommand(const std::string& rest) {
    // rest is what follows the name: a blank (or the . of ECHO.) and the text.
    if (rest.find_first_not_of(" \t") == std::string::npos) {
        if (rest.empty() || rest[0] != '.') return Write(std::string("ECHO is ") + (Echo() ? "on" : "off") + "\n");
    }
    // Exactly one separator is dropped, so further blanks are kept: "ECHO   A" writes "  A". The
    // word copy is trimmed and in upper case only to recognize ON and OFF.
    std::string text = rest.substr(1);
    std::string word = Upper(text);
    word.erase(0, word.find_first_not_of(" \t"));
    word.erase(word.find_last_not_of(" \t") + 1);
    // After a dot the words are plain text: ECHO.ON writes "ON". In a batch file the switch
    // changes that file's frame alone, so the setting of the prompt or of a calling file is
    // untouched.
    if (rest[0] != '.' && (word == "ON" || word == "OFF")) {
        (frames_.empty() ? echo_ : frames_.back().echo) = word == "ON";
        return;
    }
    Write(text + "\n");
}

void Shell::Version() {
    const Profile& p = m_.GetProfile();
    char text[64];
    // The minor number has two digits, so 5 and 0 show as 5.00.
    std::snprintf(text, sizeof text, "\npcsim DOS Version %u.%02u\n", unsigned(p.dosMajor), unsigned(p.dosMinor));
    Write(text);
}

void Shell::Help() {
    Write(
        "The commands of this DOS prompt (drive C: is a folder of the host):\n"
        "  DIR [name] [/W /P /B /A]  the files     TYPE file      shows a text file\n"
        "  MORE file      shows it a screen at a time (MORE < file, command | MORE)\n"
        "  COPY from to   copies files (CON: typed) DEL file       deletes files (ERASE)\n"
        "  REN old new    renames files            ECHO text      writes the text\n"
        "  MEM            the memory blocks        CLS            clears the screen\n"
        "  VER  VOL       the DOS version, drive   HELP           this list\n"
        "  SET  PATH  PROMPT  the environment      DATE  TIME     the host's clock\n"
        "  ATTRIB [+R -R +H -H +S -S +A -A] name   MD  RD  CD     folders on C:\n"
        "  LH prog args   loads a program into upper memory (LOADHIGH)\n"
        "  EXIT           leaves pcsim\n"
        "Programs: NAME, NAME.COM or NAME.EXE; NAME or NAME.BAT runs a batch file with\n"
        "  @, ECHO ON|OFF|text, REM, :label, GOTO, IF [NOT] ERRORLEVEL n, IF [NOT]\n"
        "  EXIST name, IF [NOT] a==b, CALL, PAUSE, SHIFT, FOR %V IN (set) DO, %1-%9.\n"
        "Redirection: > file (new), >> file (added to), < file, a | b; > NUL drops it.\n"
        "Keys: Left Right Home End Ins Del Esc edit the line, F1 F3 Up Down recall it;\n"
        "  Ctrl+\\ leaves pcsim at once; Ctrl+C is the PC's Ctrl-Break.\n");
}

}  // namespace pcsim::cli
