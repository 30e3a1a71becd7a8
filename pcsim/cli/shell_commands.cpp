// The shell's commands for the environment, directories, attributes, the
// clock and FOR, with the messages DOS users know.
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "pcsim/cli/shell.h"
#include "platform/dos_attributes.h"

namespace pcsim::cli {
namespace {

namespace fs = std::filesystem;

// The cast to unsigned char matters: toupper takes no negative value but EOF, and a plain char
// above 0x7F may be negative.
std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Strips only blanks and tabs. Text of nothing else returns early, since substr with npos as its
// start would throw.
std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Passed to Find so that a search also returns hidden and system files, which DOS leaves out
// unless asked. Directories are not asked for.
constexpr uint8_t kListed = DOS_ATTRIBUTE_HIDDEN | DOS_ATTRIBUTE_SYSTEM;

// The attribute letters of ATTRIB, with their bits.
struct AttributeLetter {
    char letter;
    uint8_t bit;
};
// The letters must be capitals, for Attrib compares them with a word it has already put through
// Upper.
constexpr AttributeLetter kLetters[] = {{'R', DOS_ATTRIBUTE_READ_ONLY},
                                        {'H', DOS_ATTRIBUTE_HIDDEN},
                                        {'S', DOS_ATTRIBUTE_SYSTEM},
                                        {'A', DOS_ATTRIBUTE_ARCHIVE}};

// The host folder of a DOS directory name on drive C: (the names compared
// without case, as pcsim's DOS finds them); a missing last part in capitals.
std::optional<fs::path> HostPath(const fs::path& drive, std::string name) {
    // Capitals serve twice: the parts are compared with the host names put through Upper, and a
    // part that does not exist yet is named this way.
    name = Upper(name);
    if (name.rfind("C:", 0) == 0) name = name.substr(2);
    fs::path at = drive;
    std::vector<std::string> parts;
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        if (end > start) parts.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    for (size_t i = 0; i < parts.size(); i++) {
        // Dot parts are refused, so a name cannot climb above the drive folder with them.
        if (parts[i] == "." || parts[i] == "..") return std::nullopt;
        std::error_code ec;
        fs::path found;
        // A folder that cannot be opened gives an empty iteration through ec, so found stays
        // empty. Where host names differ only in case, the last one iterated is taken.
        for (const auto& e : fs::directory_iterator(at, ec))
            if (Upper(e.path().filename().string()) == parts[i]) found = e.path();
        if (found.empty()) {
            // Only the last part may be missing. For A\B without B the result is the path
            // MakeDirectory is to create; without A there is no result.
            if (i + 1 < parts.size()) return std::nullopt;
            found = at / parts[i];
        }
        at = found;
    }
    return at;
}

}  // namespace

// Compares the name exactly, so it must come in capitals. True means the name belongs to a command
// here, even when that command printed an error; false leaves the name to the caller. PROMPT
// without text stores $P$G instead of removing the variable.
bool Shell::OtherBuiltin(const std::string& name, const std::string& rest) {
    if (name == "SET") SetCommand(rest);
    else if (name == "PATH") PathCommand(rest);
    else if (name == "PROMPT") SetVariable("PROMPT", Trim(rest).empty() ? "$P$G" : Trim(rest));
    else if (name == "VOL") {
        const std::string drive = Upper(Trim(rest));
        if (!drive.empty() && drive != "C:") Message("Invalid drive");
        else Write(" Volume in drive C has no label\n");
    } else if (name == "ATTRIB") Attrib(rest);
    else if (name == "DATE" || name == "TIME") Clock(name == "DATE", rest);
    else if (name == "FOR") For(rest);
    else if (name == "CD" || name == "CHDIR") ChangeDirectory(rest);
    else if (name == "MD" || name == "MKDIR") MakeDirectory(rest);
    else if (name == "RD" || name == "RMDIR") RemoveDirectory(rest);
    else return false;
    return true;
}

// An unset variable and an empty one look the same to the caller, which fits SetVariable: it never
// stores an empty value.
std::string Shell::Variable(const std::string& name) const {
    for (const auto& [n, value] : environment_)
        if (n == Upper(name)) return value;
    return {};
}

// Keeps one entry for each name, stored in capitals, which Variable relies on. A changed variable
// keeps its place and a new one goes to the end, so SET lists them in the order they were first
// set.
void Shell::SetVariable(const std::string& name, const std::string& value) {
    const std::string key = Upper(name);
    for (auto it = environment_.begin(); it != environment_.end(); ++it) {
        if (it->first != key) continue;
        // The erase makes the iterator invalid, so the return below must come before the loop
        // steps on.
        if (value.empty()) environment_.erase(it);
        else it->second = value;
        return;
    }
    if (!value.empty()) environment_.emplace_back(key, value);
}

// SET lists the variables; SET NAME=VALUE sets one, SET NAME= removes it.
void Shell::SetCommand(const std::string& rest) {
    const std::string text = Trim(rest);
    if (text.empty()) {
        for (const auto& [name, value] : environment_) Write(name + "=" + value + "\n");
        return;
    }
    const size_t equals = text.find('=');
    if (equals == std::string::npos || Trim(text.substr(0, equals)).empty()) return Message("Syntax error");
    // Only the name is trimmed. The value starts right after the first equals sign and keeps its
    // leading blanks and any further equals signs: SET A=B=C stores B=C under A.
    SetVariable(Trim(text.substr(0, equals)), text.substr(equals + 1));
}

// PATH shows the search path, PATH ; clears it, PATH DIRS sets it.
void Shell::PathCommand(const std::string& rest) {
    const std::string text = Trim(rest);
    if (text.empty()) {
        const std::string path = Variable("PATH");
        return Write(path.empty() ? "No Path\n" : "PATH=" + path + "\n");
    }
    // The empty string for a lone semicolon makes SetVariable remove PATH, after which the branch
    // above shows No Path.
    SetVariable("PATH", text == ";" ? std::string() : Upper(text));
}

// The prompt from $-codes: $P the directory, $G >, $L <, $B |, $Q =, $$ $,
// $N the drive, $_ a new line, $T the time, $D the date, $V the version,
// $E Esc, $H a backspace.
std::string Shell::PromptText() const {
    const std::string format = Variable("PROMPT").empty() ? "$P$G" : Variable("PROMPT");
    std::string out;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    for (size_t i = 0; i < format.size(); i++) {
        // A dollar sign at the very end has no code after it and is copied as it stands.
        if (format[i] != '$' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        // The increment moves on to the code letter, and the loop's own step then passes it. The
        // letter counts in either case, so $p$g gives C:\>.
        switch (std::toupper(static_cast<unsigned char>(format[++i]))) {
        case 'P': out += "C:\\"; break;
        case 'G': out += '>'; break;
        case 'L': out += '<'; break;
        case 'B': out += '|'; break;
        case 'Q': out += '='; break;
        case '$': out += '$'; break;
        case 'N': out += 'C'; break;
        case '_': out += '\n'; break;
        case 'E': out += '\x1B'; break;
        case 'H': out += '\b'; break;
        case 'T':
            // The hundredths are fixed at 00, for time_t is read here in whole seconds.
            std::strftime(text, sizeof text, "%H:%M:%S.00", &local);
            out += text;
            break;
        case 'D':
            std::strftime(text, sizeof text, "%a %m-%d-%Y", &local);
            out += text;
            break;
        case 'V': {
            const Profile& p = m_.GetProfile();
            // The minor version is padded to two digits: 5 and 0 are shown as 5.00.
            std::snprintf(text, sizeof text, "pcsim DOS Version %u.%02u", unsigned(p.dosMajor), unsigned(p.dosMinor));
            out += text;
            break;
        }
        default: break;  // an unknown code stands for nothing
        }
    }
    return out;
}

// ATTRIB [+R|-R] [+H|-H] [+S|-S] [+A|-A] [name]: the attributes of each
// file the name matches, or changed.
void Shell::Attrib(const std::string& rest) {
    // The switches are gathered in two masks first and applied once the whole line is read, so
    // they may stand before or after the name, and a wrong word changes no file.
    uint8_t set = 0, clear = 0;
    std::string name;
    for (const std::string& w : ShellWords(rest)) {
        const std::string word = Upper(w);
        bool letter = false;
        // Only a sign with exactly one character after it is a switch. A longer word such as +RH
        // is taken as the name.
        if ((word[0] == '+' || word[0] == '-') && word.size() == 2) {
            for (const AttributeLetter& l : kLetters) {
                if (word[1] != l.letter) continue;
                (word[0] == '+' ? set : clear) |= l.bit;
                letter = true;
            }
            if (!letter) return Message("Invalid switch - " + w);
        } else if (name.empty()) {
            name = w;
        } else {
            return Message("Too many parameters - " + w);
        }
    }
    if (name.empty()) name = "*.*";
    std::vector<ShellDos::Entry> entries;
    if (dos_.Find(name, kListed, &entries) != 0) return Message("File not found - " + Upper(name));
    // Find returns bare file names, so the folder typed must be put back in front: C:\DOS\*.EXE
    // gives C:\DOS\, and C:*.EXE gives C: alone.
    const size_t slash = name.find_last_of("\\:");
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    for (const ShellDos::Entry& e : entries) {
        const std::string path = folder + e.name;
        if (set || clear) {
            // Clearing comes after setting, so -R wins over +R on the same line. With +R -H a file
            // of 0x22 becomes 0x23, then 0x21. The mask 0x27 lets through only the read-only,
            // hidden, system and archive bits. A file that fails is reported and the loop goes on.
            if (dos_.SetAttributes(path, uint8_t((e.attributes | set) & ~clear) & 0x27) != 0)
                Message("Access denied - " + e.name);
            continue;
        }
        // Starts as two characters, the first for the archive letter; the other three are appended
        // in fixed columns. A read-only file with the archive bit shows A, three blanks, then R.
        std::string line = "  ";
        line[0] = e.attributes & DOS_ATTRIBUTE_ARCHIVE ? 'A' : ' ';
        line += e.attributes & DOS_ATTRIBUTE_SYSTEM ? 'S' : ' ';
        line += e.attributes & DOS_ATTRIBUTE_HIDDEN ? 'H' : ' ';
        line += e.attributes & DOS_ATTRIBUTE_READ_ONLY ? 'R' : ' ';
        std::string shown = Upper(path);
        // A name without a drive is completed from the root: both NOTE.TXT and \NOTE.TXT are shown
        // as C:\NOTE.TXT.
        if (shown.rfind("C:", 0) != 0) shown = shown[0] == '\\' ? "C:" + shown : "C:\\" + shown;
        Write(line + "     " + shown + "\n");
    }
}

// DATE and TIME show the host's clock, which is pcsim's; a new value typed
// is refused, for pcsim does not set the host's clock.
void Shell::Clock(bool date, const std::string& rest) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    if (date) {
        std::strftime(text, sizeof text, "Current date is %a %m-%d-%Y\n", &local);
    } else {
        // Hours run from 12 to 11 with a or p after them: hour 0 is 12 a, hour 12 is 12 p and hour
        // 13 is 1 p.
        std::snprintf(text, sizeof text, "Current time is %2d:%02d:%02d.00%c\n",
                      local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12, local.tm_min, local.tm_sec,
                      local.tm_hour < 12 ? 'a' : 'p');
    }
    std::string given = Trim(rest);
    // A value on the command line skips both the display and the question and goes straight to the
    // refusal. An empty answer, or no line at all, ends the command without a message.
    if (given.empty()) {
        Write(text);
        Write(date ? "Enter new date (mm-dd-yy): " : "Enter new time: ");
        std::optional<std::string> line = ReadLine(false);
        Write("\n");
        if (!line) return;
        given = Trim(*line);
    }
    if (!given.empty())
        Message(date ? "Invalid date: pcsim keeps the host's date" : "Invalid time: pcsim keeps the host's time");
}

// FOR %V IN (set) DO command: the command once for each word of the set
// (names with wildcards: each file they match), %V standing for it.
void Shell::For(const std::string& rest) {
    const std::string text = Trim(rest);
    // The closing parenthesis is looked for only from the opening one on, so the set's length
    // computed below cannot be negative.
    const size_t open = text.find('('), close = text.find(')', open == std::string::npos ? 0 : open);
    if (text.size() < 2 || text[0] != '%' || open == std::string::npos || close == std::string::npos)
        return Message("Syntax error");
    const std::string variable = text.substr(0, text.find_first_of(" \t"));
    const std::vector<std::string> head = ShellWords(text.substr(0, open));
    const std::vector<std::string> tail = ShellWords(text.substr(close + 1));
    // Before the set there must be exactly the variable and IN, and DO must be the first word
    // after it. The variable needs a character besides the percent sign.
    if (head.size() != 2 || Upper(head[1]) != "IN" || tail.empty() || Upper(tail[0]) != "DO" || variable.size() < 2)
        return Message("Syntax error");
    // DO is known to be the first word here, so dropping two characters leaves the command with
    // its leading blank.
    const std::string command = Trim(text.substr(close + 1)).substr(2);
    if (Trim(command).empty()) return Message("Syntax error");
    for (const std::string& word : ShellWords(text.substr(open + 1, close - open - 1))) {
        std::vector<std::string> items;
        // The matches of a word are all collected before a command runs, because the command may
        // itself search or change the files. A pattern without a match adds nothing, so the
        // command is not run for it. Attribute 0 leaves out hidden files, system files and
        // directories.
        if (word.find_first_of("*?") != std::string::npos) {
            std::vector<ShellDos::Entry> entries;
            const size_t slash = word.find_last_of("\\:");
            if (dos_.Find(word, 0, &entries) == 0)
                for (const ShellDos::Entry& e : entries)
                    items.push_back((slash == std::string::npos ? std::string() : word.substr(0, slash + 1)) + e.name);
        } else {
            items.push_back(word);
        }
        for (const std::string& item : items) {
            std::string line = command;
            // The variable is found in either case; Upper keeps the length, so a position in the
            // copy fits the line. Moving on by the item's size skips the text just put in, so an
            // item that contains the variable is not replaced again. FOR %F IN (A B) DO TYPE %F
            // runs TYPE A, then TYPE B.
            for (size_t at = 0; (at = Upper(line).find(Upper(variable), at)) != std::string::npos; at += item.size())
                line.replace(at, variable.size(), item);
            RunLine(line);
            // Checked after each line, so the remaining items are dropped once the shell is
            // ending.
            if (Ending()) return;
        }
    }
}

// pcsim's DOS keeps C:\ as the current directory: CD shows it, and a
// directory given is only checked.
void Shell::ChangeDirectory(const std::string& rest) {
    const std::string name = Upper(Trim(rest));
    if (name.empty() || name == "C:") return Write("C:\\\n");
    // The root is already the current directory, so these names succeed silently without a
    // question to DOS.
    if (name == "\\" || name == "C:\\" || name == ".") return;
    uint16_t attributes = 0;
    // The attributes are valid only after a zero return, so the error is tested first. A plain
    // file fails the directory bit and gets the same message as a missing name.
    if (dos_.Attributes(name, &attributes) != 0 || !(attributes & DOS_ATTRIBUTE_DIRECTORY))
        return Message("Invalid directory");
    Message("pcsim's DOS keeps C:\\ as the current directory: name the files as " + Upper(name) + "\\NAME");
}

// MD and RD make and remove a folder on drive C:'s host folder.
void Shell::MakeDirectory(const std::string& rest) {
    const std::vector<std::string> words = ShellWords(rest);
    if (words.empty()) return Message("Required parameter missing");
    std::optional<fs::path> path = HostPath(m_.DriveDirectory(), words[0]);
    std::error_code ec;
    // The missing path must be ruled out before it is dereferenced. Only one level is created,
    // since HostPath gives no path when a parent is missing. The error_code forms turn a host
    // error into a false result here instead of an exception.
    if (!path || fs::exists(*path, ec) || !fs::create_directory(*path, ec)) Message("Unable to create directory");
}

void Shell::RemoveDirectory(const std::string& rest) {
    const std::vector<std::string> words = ShellWords(rest);
    if (words.empty()) return Message("Required parameter missing");
    std::optional<fs::path> path = HostPath(m_.DriveDirectory(), words[0]);
    std::error_code ec;
    if (!path || *path == m_.DriveDirectory() || !fs::is_directory(*path, ec) || !fs::is_empty(*path, ec) ||
        !fs::remove(*path, ec))
        Message("Invalid path, not directory,\nor directory not empty");
}

}  // namespace pcsim::cli
