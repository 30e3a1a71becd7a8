// Which switch the command line starts with. The start-up leaves the tail
// unsplit when it holds "-u" anywhere (the unload test looks at the whole
// tail); a report switch first decides instead, so its words are split here.
// /L does not: it only changes where an install puts the copy, so a line
// that unloads without it unloads with it too.
#include "remapper/switches.h"

#include "console/command_line.h"
#include "resident/startup.h"
#include "tools/dos_output.h"

namespace {

bool IsRemapperSwitch(const char* word) {
    return IsSwitchWord(word, '?') || IsSwitchWord(word, 's') || IsSwitchWord(word, 'c');
}

// Whether the unsplit tail's first word is one of the switches.
bool UnsplitTailStartsWithSwitch() {
    const char* p = CommandTailText();
    while (*p == ' ') ++p;
    char word[3] = {};
    for (uint16_t i = 0; p[i] && p[i] != ' '; ++i) {
        if (i == 2) return false;   // longer than a switch word
        word[i] = p[i];
    }
    return IsRemapperSwitch(word);
}

// Whether the words behind "/C" hold the unload option as the start-up reads
// it: the first '-' of the line followed by u or U.
bool WordsMeanUnload() {
    for (uint16_t i = 1; i < argc && i < ARGV_ENTRIES; ++i) {
        for (const char* p = argv[i]; *p; ++p) {
            if (*p == '-') return (p[1] | 0x20) == 'u';
        }
    }
    return false;
}

constexpr char UNLOAD_NAME[] =
    "Without /C this command line unloads Vortrel: its first \"-\" is followed by u.";

// Takes the switch word out of argv, so that the install's checks of the
// words behind it apply unchanged.
void DropSwitchWord() {
    --argc;
    for (uint16_t i = 1; i < argc && i + 1 < ARGV_ENTRIES; ++i) argv[i] = argv[i + 1];
}

}  // namespace

SwitchRequest TakeSwitch() {
    if (argc < 2 && UnsplitTailStartsWithSwitch()) SplitWords(CommandTailText());
    if (argc < 2) return {SwitchAction::None, 0};
    if (IsSwitchWord(argv[1], '?')) return {SwitchAction::Done, ShowRemapperHelp()};
    if (IsSwitchWord(argv[1], 's')) return {SwitchAction::Done, ReportResidentStatus()};
    // "/L FILE" and "/C FILE" become "FILE".
    if (IsSwitchWord(argv[1], 'l')) {
        DropSwitchWord();
        return {SwitchAction::StayLow, 0};
    }
    if (!IsSwitchWord(argv[1], 'c')) return {SwitchAction::None, 0};
    DropSwitchWord();
    // The install would not read the file at all, so no report on it could
    // be true.
    if (WordsMeanUnload()) {
        WriteTextLine(UNLOAD_NAME, nullptr);
        return {SwitchAction::Done, 1};
    }
    return {SwitchAction::Check, 0};
}
