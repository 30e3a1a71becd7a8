#include "console/filename.h"

#include "console/strings.h"

namespace {

constexpr uint8_t NO_ORDINARY_FILE = DOS_ATTRIBUTE_HIDDEN | DOS_ATTRIBUTE_SYSTEM | DOS_ATTRIBUTE_VOLUME |
                                     DOS_ATTRIBUTE_DIRECTORY | DOS_ATTRIBUTE_DEVICE;

// The devices every DOS has. A DOS that lacks one of them (an emulator
// without a printer port) would take the name as a file, which no other DOS
// could then open; so these are refused whether this DOS reports them or not.
// Other devices (those of installed drivers) are known by what DOS reports.
constexpr const char* STANDARD_DEVICES[] = {"CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "COM1",
                                            "COM2", "COM3", "COM4", "LPT1", "LPT2",   "LPT3"};

bool EndsComponent(char c) { return c == '\0' || c == '\\' || c == '/' || c == ':'; }

char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the path component at text, up to its extension, is device (DOS
// ignores a device name's extension: CON.KBD is the console too).
bool NamesDevice(const char* text, const char* device) {
    uint16_t i = 0;
    for (; device[i] != '\0'; ++i) {
        if (UpperCase(text[i]) != device[i]) return false;
    }
    return text[i] == '.' || EndsComponent(text[i]);
}

bool NamesStandardDevice(const char* name) {
    for (const char* component = name;; ++component) {
        for (const char* device : STANDARD_DEVICES) {
            if (NamesDevice(component, device)) return true;
        }
        while (!EndsComponent(*component)) ++component;
        if (*component == '\0') return false;
    }
}

// A wildcard lets DOS pick any matching file; the name would not say which.
bool HoldsWildcard(const char* name) { return FindChar('*', name) != 0 || FindChar('?', name) != 0; }

}  // namespace

FileNameVerdict CheckFileName(const char* name, uint16_t longest, FindBuffer& found) {
    const uint16_t length = StringLength(name);
    if (length == 0 || length > longest || HoldsWildcard(name) || NamesStandardDevice(name))
        return FileNameVerdict::Invalid;
    found.name[0] = '\0';
    DosFindFirst(name, DOS_SEARCH_EVERY_ENTRY, &found);
    if (found.name[0] == '\0') return FileNameVerdict::NoSuchEntry;
    if (found.attributes & NO_ORDINARY_FILE) return FileNameVerdict::Invalid;
    return FileNameVerdict::ExistingFile;
}
