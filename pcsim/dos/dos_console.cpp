// DOS's console input functions. 01h reads a character with echo, 07h and
// 08h without, 06h with DL=FFh takes one if there is one (ZF set: none), 0Bh
// says whether one is there, 0Ah reads a line with DOS's editing keys. A call
// that must wait for a key is not done (ZF clear for the ROM's INT 21h
// entry) and is made again once a key came. The break checks (all of them
// but 06h and 07h) are made before, in TakeBreak.
#include "pcsim/dos/dos_console.h"

#include <algorithm>
#include <cstring>

#include "keymodel/keycode.h"
#include "pcsim/core.h"
#include "platform/cpu_flags.h"
#include "platform/dos_functions.h"

namespace pcsim::detail {
namespace {

using platform::FLAG_ZF;

constexpr uint8_t kScanF1 = SCAN_F1, kScanF3 = SCAN_F1 + 2, kScanRight = KeyScan(KEY_RIGHT);
constexpr size_t kConLineMax = 126;  // characters before the CR LF, as DOS's line buffer

}  // namespace

std::optional<uint8_t> DosConsole::Character(bool remove) {
    if (pendingScan_) {
        uint8_t scan = *pendingScan_;
        if (remove) pendingScan_.reset();
        return scan;
    }
    std::optional<uint16_t> key = c_.keyboard.NextKey(false, remove);
    if (!key) return std::nullopt;
    if (*key == KEY_CTRL_BREAK) return uint8_t(0x03);
    const uint8_t ch = uint8_t(*key);
    if (ch == 0 && remove) pendingScan_ = uint8_t(*key >> 8);
    return ch;
}

namespace {

// The call is not done: it waits for a key and is made again.
void Wait(Core& c) { c.cpu.SetFlags(c.cpu.Flags() & ~uint32_t(FLAG_ZF)); }

void SetAl(Core& c, uint8_t al) { c.cpu.SetReg16(UC_X86_REG_AX, uint16_t((c.cpu.Reg16(UC_X86_REG_AX) & 0xFF00) | al)); }

}  // namespace

bool DosConsole::Functions(const DosCall& call) {
    switch (call.ah) {
    case DOS_FN_READ_CHARACTER:
    case DOS_FN_DIRECT_INPUT:
    case DOS_FN_READ_NO_ECHO: {
        const bool extendedSecond = pendingScan_.has_value();
        std::optional<uint8_t> ch = Character(true);
        if (!ch) {
            Wait(c_);
            return true;
        }
        c_.keyboard.KeyGiven();
        if (call.ah == DOS_FN_READ_CHARACTER && *ch != 0 && !extendedSecond) c_.video.Teletype(*ch);
        SetAl(c_, *ch);
        return true;
    }
    case DOS_FN_DIRECT_CONSOLE: {
        if ((call.dx & 0xFF) != 0xFF) {
            c_.dos.ConsoleWrite(uint8_t(call.dx));
            return true;
        }
        std::optional<uint8_t> ch = Character(true);
        c_.cpu.SetCallerFlag(FLAG_ZF, !ch);
        SetAl(c_, ch ? *ch : 0);
        if (ch) c_.keyboard.KeyGiven();
        else c_.keyboard.EmptyPeek();
        return true;
    }
    case DOS_FN_INPUT_STATUS: {
        const bool there = Character(false).has_value();
        SetAl(c_, there ? 0xFF : 0x00);
        if (there) c_.keyboard.KeyGiven();
        else c_.keyboard.EmptyPeek();
        return true;
    }
    case DOS_FN_READ_LINE: return ReadLine(call);
    default: return false;
    }
}

// DOS's line editor, for function 0Ah and reads of CON: keys go into the
// line until Enter (echoed as CR alone). F1 (or Right) copies one character
// of the template, F3 the rest; Backspace takes the last character back;
// Esc gives the line up (a \ and a new line, template kept); a Ctrl-C
// breaks the read off (DOS's break note is set); when the line holds max - 1
// characters every key but Enter beeps. False while it waits for a key.
bool DosConsole::EditLine(LineInput& line, size_t max) {
    auto add = [&](uint8_t ch) {
        if (line.text.size() + 1 >= max) {
            c_.video.Teletype(7);
            return;
        }
        line.text += char(ch);
        c_.video.Teletype(ch);
        line.patternAt++;
    };
    for (;;) {
        std::optional<uint8_t> ch = Character(true);
        if (!ch) return false;
        c_.keyboard.KeyGiven();
        if (*ch == 0) {
            const uint8_t scan = Character(true).value_or(0);
            if (scan == kScanF1 || scan == kScanRight) {
                if (line.patternAt < line.pattern.size()) add(uint8_t(line.pattern[line.patternAt]));
            } else if (scan == kScanF3) {
                while (line.patternAt < line.pattern.size() && line.text.size() + 1 < max)
                    add(uint8_t(line.pattern[line.patternAt]));
            }
            continue;
        }
        switch (*ch) {
        case '\r': c_.video.Teletype('\r'); return true;
        case 0x08:
            if (!line.text.empty()) {
                line.text.pop_back();
                if (line.patternAt) line.patternAt--;
                for (uint8_t c : {uint8_t(8), uint8_t(' '), uint8_t(8)}) c_.video.Teletype(c);
            }
            break;
        case 0x1B:
            for (uint8_t c : {uint8_t('\\'), uint8_t('\r'), uint8_t('\n')}) c_.video.Teletype(c);
            line.text.clear();
            line.patternAt = 0;
            break;
        case 0x03: c_.dosBreak.Note(); return false;
        default: add(*ch);
        }
    }
}

// Function 0Ah. The buffer: the most characters it takes with the CR (byte
// 0), the count typed without the CR (byte 1), then the line. A line the
// buffer holds on entry (its count in byte 1, CR behind it) is the template.
bool DosConsole::ReadLine(const DosCall& call) {
    const uint32_t buffer = (uint32_t(call.ds) << 4) + call.dx;
    if (buffer + 2 + 0xFF >= kMemorySize) return true;
    std::vector<uint8_t>& memory = c_.memory;
    const uint8_t max = memory[buffer];
    if (max == 0) return true;
    LineInput& line = lineInput_;
    if (!line.active || line.buffer != buffer) {
        line = LineInput{};
        line.active = true;
        line.buffer = buffer;
        const uint8_t count = memory[buffer + 1];
        if (count < max && memory[buffer + 2 + count] == '\r')
            line.pattern.assign(reinterpret_cast<const char*>(&memory[buffer + 2]), count);
    }
    if (!EditLine(line, max)) {
        Wait(c_);
        return true;
    }
    memory[buffer + 1] = uint8_t(line.text.size());
    std::memcpy(&memory[buffer + 2], line.text.data(), line.text.size());
    memory[buffer + 2 + line.text.size()] = '\r';
    lineInput_ = {};
    return true;
}

// A read of CON takes a line through DOS's line editor, the last line read
// being its template, and gives it with CR LF (both echoed).
bool DosConsole::ConLineReady() {
    if (conLineDone_) return true;
    if (!conInput_.active) {
        conInput_ = LineInput{};
        conInput_.active = true;
        conInput_.pattern = conTemplate_;
    }
    if (!EditLine(conInput_, kConLineMax + 1)) return false;
    c_.video.Teletype('\n');
    conTemplate_ = conInput_.text;
    conLine_ = conInput_.text + "\r\n";
    conLineDone_ = true;
    conInput_ = LineInput{};
    return true;
}

bool DosConsole::ReadCon(uint32_t linear, uint16_t count, uint16_t* done) {
    if (!ConLineReady()) return false;
    const size_t n = std::min<size_t>({count, conLine_.size(), kMemorySize - linear});
    std::memcpy(&c_.memory[linear], conLine_.data(), n);
    conLine_.erase(0, n);
    if (conLine_.empty()) conLineDone_ = false;
    *done = uint16_t(n);
    return true;
}

void DosConsole::GiveUpLines() {
    conLine_.clear();
    conLineDone_ = false;
    conInput_ = {};
    lineInput_ = {};
}

}  // namespace pcsim::detail
