#include "console/filename.h"

#include "console/strings.h"

namespace {

constexpr uint8_t HIDDEN_ENTRY = DOS_ATTRIBUTE_HIDDEN | DOS_ATTRIBUTE_SYSTEM | DOS_ATTRIBUTE_VOLUME;
constexpr uint8_t DEVICE_OR_DIRECTORY = DOS_ATTRIBUTE_DIRECTORY | DOS_ATTRIBUTE_DEVICE;
constexpr uint16_t BASE_NAME_CHARS = 8;
constexpr uint16_t EXTENSION_CHARS = 3;
// Not allowed in names, besides the control characters and the blank (20h
// and below).
constexpr char NOT_IN_NAMES[] = "\"*+,:;<=>?[]|";

// The devices every DOS has. A DOS that lacks one of them (an emulator
// without a printer port) would take the name as a file, which no other DOS
// could then open; so these are refused whether this DOS reports them or not.
// Other devices (those of installed drivers) are known by what DOS reports.
constexpr const char* STANDARD_DEVICES[] = {"CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "COM1",
                                            "COM2", "COM3", "COM4", "LPT1", "LPT2",   "LPT3"};

bool SplitsParts(char c) { return c == '\\' || c == '/'; }
bool EndsPart(char c) { return c == '\0' || SplitsParts(c); }

char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The length of a drive letter and its colon at the start of name, or 0.
uint16_t DriveLength(const char* name) {
    const char letter = UpperCase(name[0]);
    return letter >= 'A' && letter <= 'Z' && name[1] == ':' ? 2 : 0;
}

bool AllowedInName(char c) { return static_cast<uint8_t>(c) > ' ' && FindChar(c, NOT_IN_NAMES) == 0; }

// The length of the part at text when it is "." or ".." (a directory step),
// else 0.
uint16_t StepLength(const char* text) {
    if (text[0] != '.') return 0;
    if (EndsPart(text[1])) return 1;
    return text[1] == '.' && EndsPart(text[2]) ? 2 : 0;
}

// Whether the part at text is a name by the rule (directories are named by
// it too); length receives its length.
bool FollowsPartRule(const char* text, uint16_t& length) {
    uint16_t base = 0;
    uint16_t extension = 0;
    bool dot = false;
    for (length = 0; !EndsPart(text[length]); ++length) {
        const char c = text[length];
        if (c == '.') {
            if (dot) return false;
            dot = true;
        } else if (!AllowedInName(c)) {
            return false;
        } else if (dot) {
            ++extension;
        } else {
            ++base;
        }
    }
    return base >= 1 && base <= BASE_NAME_CHARS && extension <= EXTENSION_CHARS;
}

bool FollowsNameRule(const char* name) {
    const char* part = name + DriveLength(name);
    if (SplitsParts(*part)) ++part;  // from the root
    for (;;) {
        uint16_t length = StepLength(part);
        const bool step = length != 0;
        if (!step && !FollowsPartRule(part, length)) return false;
        part += length;
        if (*part == '\0') return !step;  // the last part names the file
        ++part;
    }
}

// Whether the part at text, up to its extension, is the device (DOS ignores a
// device name's extension: CON.KBD is the console too).
bool NamesDevice(const char* text, const char* device) {
    uint16_t i = 0;
    for (; device[i] != '\0'; ++i) {
        if (UpperCase(text[i]) != device[i]) return false;
    }
    return text[i] == '.' || EndsPart(text[i]);
}

bool NamesStandardDevice(const char* name) {
    for (const char* part = name + DriveLength(name);; ++part) {
        for (const char* device : STANDARD_DEVICES) {
            if (NamesDevice(part, device)) return true;
        }
        while (!EndsPart(*part)) ++part;
        if (*part == '\0') return false;
    }
}

}  // namespace

FileNameVerdict CheckFileName(const char* name, uint16_t longest, FindBuffer& found) {
    const uint16_t length = StringLength(name);
    if (length == 0 || length > longest || !FollowsNameRule(name)) return FileNameVerdict::Invalid;
    if (NamesStandardDevice(name)) return FileNameVerdict::DeviceOrDirectory;
    found.name[0] = '\0';
    DosFindFirst(name, DOS_SEARCH_EVERY_ENTRY, &found);
    if (found.name[0] == '\0') return FileNameVerdict::NoSuchEntry;
    if (found.attributes & DEVICE_OR_DIRECTORY) return FileNameVerdict::DeviceOrDirectory;
    if (found.attributes & HIDDEN_ENTRY) return FileNameVerdict::HiddenEntry;
    return FileNameVerdict::ExistingFile;
}
