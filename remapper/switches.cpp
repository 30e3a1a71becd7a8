// VORTREL's command line: the switch words and the unload option.
#include "remapper/switches.h"

#include "console/command_line.h"
#include "resident/startup.h"
#include "console/dos_output.h"

namespace {

// The unload option: the first '-' of the whole command line, followed by u
// or U. The split line is read with its words' NULs taken as blanks.
bool LineMeansUnload() {
    const char* line = CommandTailText();
    for (uint16_t i = 0; i < commandTailLength; ++i) {
        if (line[i] == '-') return (line[i + 1] | 0x20) == 'u';
    }
    return false;
}

constexpr char UNLOAD_NAME[] = "Without /C this command line unloads Vortrel: its first \"-\" is followed by u.";

// Takes the switch word out of argv, so that the install's checks of the
// words behind it apply unchanged.
void DropSwitchWord() {
    --argc;
    for (uint16_t i = 1; i < argc && i + 1 < ARGV_ENTRIES; ++i) argv[i] = argv[i + 1];
}

}  // namespace

RemapperCommand ReadCommandLine() {
    const bool unload = LineMeansUnload();
    if (argc >= 2 && IsSwitchWord(argv[1], '?')) return {RemapperAction::Done, false, ShowRemapperHelp()};
    if (argc >= 2 && IsSwitchWord(argv[1], 's')) return {RemapperAction::Done, false, ReportResidentStatus()};
    if (argc >= 2 && IsSwitchWord(argv[1], 'c')) {
        DropSwitchWord();
        // The install would not read the file at all, so no report on it
        // could be true.
        if (unload) {
            WriteTextLine(UNLOAD_NAME, nullptr);
            return {RemapperAction::Done, false, 1};
        }
        return {RemapperAction::Check, false, 0};
    }
    // "/L FILE" becomes "FILE".
    const bool stayLow = argc >= 2 && IsSwitchWord(argv[1], 'l');
    if (stayLow) DropSwitchWord();
    return {unload ? RemapperAction::Unload : RemapperAction::Install, stayLow, 0};
}
