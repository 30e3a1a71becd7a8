// KEYCODES: shows the key codes that a program receives through the BIOS
// keyboard service.
//
//   KEYCODES [/E]                       interactive: each key's code until Esc
//   KEYCODES [/E] [/P] code...          scripted: store each code (function 05h),
//                                       read it back, print "stored>read"
//
// /E reads and peeks with the enhanced functions 10h and 11h instead of 00h and 01h.
// /P peeks three times before each read and appends what each peek saw.
// A read that gets no key within two seconds prints "none" instead of a code.
// KEYCODES /? prints the usage text.
#include "console/command_line.h"
#include "console/keyboard.h"
#include "keymodel/keycode.h"
#include "platform/bios_functions.h"
#include "platform/platform.h"
#include "resident/startup.h"
#include "console/dos_output.h"
#include "tools/keycodes/help.h"
#include "tools/keycodes/read_timeout.h"

const IdentityDescriptor ProgramIdentity __attribute__((section(".identity"))) = {8, {'K', 'C', 'O', 'D'}, 1};
const char ProgramNotice[PROGRAM_NOTICE_BYTES] = "KEYCODES key code viewer       ";
StartupRoutine InitSteps[] = {nullptr};

namespace {

constexpr uint16_t READ_TIME_LIMIT_TICKS = 36;
constexpr int PEEKS_BEFORE_READ = 3;

uint8_t readFunction = BIOS_KEY_READ;  // BIOS_KEY_EXTENDED_READ with /E
bool peekFirst = false;

bool ParseHex(const char* text, uint16_t& value) {
    value = 0;
    int digits = 0;
    for (; *text; ++text, ++digits) {
        char c = static_cast<char>(*text | 0x20);
        uint16_t d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return false;
        value = static_cast<uint16_t>(value << 4 | d);
    }
    return digits > 0 && digits <= 4;
}

bool StoreKey(uint16_t code) {
    platform::Regs r{};
    r.ax = platform::Word(BIOS_KEY_STORE, 0);
    r.cx = code;
    platform::Interrupt(KEYBOARD_INTERRUPT, r);
    return platform::Lo(r.ax) == 0;
}

// Peek: true and the code when a key is waiting.
bool PeekKeyCode(uint16_t& code) {
    platform::Regs r{};
    r.ax = static_cast<uint16_t>((readFunction + BIOS_KEY_PEEK) << 8);
    platform::Interrupt(KEYBOARD_INTERRUPT, r);
    code = r.ax;
    return (r.flags & platform::FLAG_ZF) == 0;
}

// Read with a time limit; false when no key came.
bool ReadKeyCode(uint16_t& code) {
    ArmReadTimeout(READ_TIME_LIMIT_TICKS);
    platform::Regs r{};
    r.ax = static_cast<uint16_t>(readFunction << 8);
    platform::Interrupt(KEYBOARD_INTERRUPT, r);
    ArmReadTimeout(0);
    code = r.ax;
    return !(ReadTimedOut() && code == READ_TIMEOUT_KEY);
}

// /E and /P; any other word is a code (or reported as no code).
bool IsOption(const char* word) { return IsSwitchWord(word, 'e') || IsSwitchWord(word, 'p'); }

void RunScript() {
    for (uint16_t i = 1; i < argc && i < ARGV_ENTRIES; ++i) {
        uint16_t code;
        if (IsOption(argv[i])) continue;
        if (!ParseHex(argv[i], code)) {
            WriteText(argv[i]);
            WriteText(">bad code\r\n");
            continue;
        }
        WriteHex4(code);
        WriteText(">");
        if (!StoreKey(code)) {
            WriteText("full\r\n");
            continue;
        }
        uint16_t seen[PEEKS_BEFORE_READ];
        bool waiting[PEEKS_BEFORE_READ];
        if (peekFirst) {
            for (int p = 0; p < PEEKS_BEFORE_READ; ++p) waiting[p] = PeekKeyCode(seen[p]);
        }
        uint16_t read;
        if (ReadKeyCode(read)) WriteHex4(read);
        else WriteText("none");
        if (peekFirst) {
            WriteText(" peeks");
            for (int p = 0; p < PEEKS_BEFORE_READ; ++p) {
                WriteText(" ");
                if (waiting[p]) WriteHex4(seen[p]);
                else WriteText("----");
            }
        }
        WriteText("\r\n");
    }
}

// Each key is read as the editor reads it: the wait gives the time back
// between peeks, then the read (00h, 10h with /E) takes the key. Esc ends,
// and so does Ctrl-Break, which the BIOS stores as the key 0000h: the timer
// hook is then taken out as after Esc.
void RunInteractive() {
    WriteText("Press keys; Esc ends.\r\n");
    if (readFunction != 0) UseExtendedKeyFunctions();
    for (;;) {
        const uint16_t code = ReadKey();
        WriteHex4(code);
        WriteText("\r\n");
        if (code == KEY_ESC || platform::Lo(code) == 0x1B || code == KEY_CTRL_BREAK) return;
    }
}

}  // namespace

extern "C" uint16_t ProgramMain() {
    SplitCommandTail();
    if (argc >= 2 && IsSwitchWord(argv[1], '?')) return ShowKeycodesHelp();
    bool scripted = false;
    for (uint16_t i = 1; i < argc && i < ARGV_ENTRIES; ++i) {
        const char* a = argv[i];
        if (IsSwitchWord(a, 'e')) readFunction = BIOS_KEY_EXTENDED_READ;
        else if (IsSwitchWord(a, 'p')) peekFirst = true;
        else scripted = true;
    }
    InstallReadTimeout();
    if (scripted) RunScript();
    else RunInteractive();
    RemoveReadTimeout();
    return 0;
}
