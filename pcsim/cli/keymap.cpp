/*
 * Cuts terminal input into keys: Feed() gathers bytes in buffer_, DecodeOne() takes one key at a
 * time off the front, and the codes wait in keys_ until Take() collects them. ESC sequences are
 * looked up through FunctionKey(), Edit() and Tilde(), where 0 stands for no key; single
 * characters go through CharacterKey(). A sequence cut off in mid-stream stays in buffer_ for the
 * next Feed(), and Flush() settles it when nothing more comes.
 */
#include "pcsim/cli/keymap.h"

#include <cstring>
#include <string>

#include "keymodel/keycode.h"

namespace pcsim::cli {
namespace {

// Scan codes of the US layout for the printable ASCII characters 20h-7Eh.
constexpr uint8_t kScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  //  !"#$%&'()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 0-9:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // @A-O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // P-Z[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // `a-o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // p-z{|}~
};

// The values are the bits of the xterm parameter less one, so the result of Mods() serves as this
// mask unchanged.
enum Mod { kShift = 1, kAlt = 2, kCtrl = 4 };

// F1-F12: plain, Shift, Ctrl, Alt.
uint16_t FunctionKey(int n, int mods) {
    // One modifier counts: Alt before Ctrl before Shift. Shift+F3 gives SCAN_SHIFT_F1 + 2 in the
    // high byte and 0 in the low one.
    if (n <= 10) {
        uint8_t base = (mods & kAlt)     ? SCAN_ALT_F1
                       : (mods & kCtrl)  ? SCAN_CTRL_F1
                       : (mods & kShift) ? SCAN_SHIFT_F1
                                         : SCAN_F1;
        return uint16_t((base + n - 1) << 8);
    }
    // F11 and F12 lie in pairs: plain, Shift, Ctrl, Alt.
    uint8_t base = uint8_t(SCAN_F11 + ((mods & kAlt) ? 6 : (mods & kCtrl) ? 4 : (mods & kShift) ? 2 : 0));
    return uint16_t((base + n - 11) << 8);
}

// The grey cursor and editing keys, by name letter: plain, Ctrl, Alt codes.
struct EditKey {
    // Looked up with the final byte of a sequence, as A in ESC [ A, or with the letter Tilde()
    // picks for a key number, as X for 3.
    char name;
    uint16_t plain, ctrl, alt;
};
constexpr EditKey kEdit[] = {
    {'A', 0x48E0, 0x8DE0, 0x9800}, {'B', 0x50E0, 0x91E0, 0xA000}, {'C', 0x4DE0, 0x74E0, 0x9D00},
    {'D', 0x4BE0, 0x73E0, 0x9B00}, {'H', 0x47E0, 0x77E0, 0x9700}, {'F', 0x4FE0, 0x75E0, 0x9F00},
    {'I', 0x52E0, 0x92E0, 0xA200}, {'X', 0x53E0, 0x93E0, 0xA300}, {'U', 0x49E0, 0x84E0, 0x9900},
    {'N', 0x51E0, 0x76E0, 0xA100},
};

// Ctrl goes before Alt here, the other way round from FunctionKey(), and Shift alone gives the
// plain code.
uint16_t Edit(char name, int mods) {
    for (const EditKey& k : kEdit)
        if (k.name == name) return (mods & kCtrl) ? k.ctrl : (mods & kAlt) ? k.alt : k.plain;
    return 0;
}

// xterm modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4).
int Mods(int param) { return param > 1 ? param - 1 : 0; }

// "~" sequences: ESC [ n ~ with n the key number.
uint16_t Tilde(int n, int mods) {
    // The numbering skips 16 and 22, so the amount taken off grows: 15 is F5, 17 is F6, 21 is F10
    // and 23 is F11.
    switch (n) {
    case 1:
    case 7: return Edit('H', mods);
    case 2: return Edit('I', mods);
    case 3: return Edit('X', mods);
    case 4:
    case 8: return Edit('F', mods);
    case 5: return Edit('U', mods);
    case 6: return Edit('N', mods);
    case 11:
    case 12:
    case 13:
    case 14: return FunctionKey(n - 10, mods);
    case 15: return FunctionKey(5, mods);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return FunctionKey(n - 11, mods);
    case 23:
    case 24: return FunctionKey(n - 12, mods);
    // Shifted function keys as rxvt and the Linux console number them.
    case 25:
    // The number itself implies Shift, so mods is not used: 25 is Shift+F3, 28 Shift+F5, 31
    // Shift+F7.
    case 26: return FunctionKey(n - 22, kShift);
    case 28:
    case 29: return FunctionKey(n - 23, kShift);
    case 31:
    case 32:
    case 33:
    case 34: return FunctionKey(n - 24, kShift);
    default: return 0;
    }
}

}  // namespace

uint16_t CharacterKey(unsigned char ch, bool alt) {
    if (ch == 0x1B) return alt ? 0x0100 : KEY_ESC;
    if (ch == 0x0D || ch == 0x0A) return alt ? 0x1C00 : KEY_ENTER;
    if (ch == 0x09) return alt ? 0xA500 : KEY_TAB;
    if (ch == 0x7F || ch == 0x08) return alt ? 0x0E00 : KEY_BACKSPACE;
    // Tab, Enter and Backspace are control codes in this range too and must be tested before it.
    // Ctrl+C is 3: the index is that of 'c', scan code 2E, and the result 2E03.
    if (ch >= 1 && ch <= 26) return uint16_t(kScan['a' - 0x20 + ch - 1] << 8 | ch);  // Ctrl+letter
    if (ch == 0) return 0x0300;                                                      // Ctrl+@
    if (ch >= 0x20 && ch < 0x7F) {
        uint8_t scan = kScan[ch - 0x20];
        if (!alt) return uint16_t(scan << 8 | ch);
        // Alt+1 has scan code 02 and becomes 7800; the shifted character of the same key gives the
        // same code.
        if (scan >= 0x02 && scan <= 0x0D) return uint16_t((scan + 0x76) << 8);  // Alt+digit row
        return uint16_t(scan << 8);
    }
    return uint16_t(ch);  // beyond ASCII: the character alone
}

// Needs at least one byte in s. It returns 0 only when final is false; with final it uses one byte
// or more, which the loop in Flush() relies on to end.
size_t KeyDecoder::DecodeOne(std::string_view s, bool final) {
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c != 0x1B) {
        keys_.push_back(CharacterKey(c, false));
        return 1;
    }
    if (s.size() == 1) {
        if (!final) return 0;
        keys_.push_back(KEY_ESC);
        return 1;
    }
    char kind = s[1];
    if (kind == 'O' || kind == '[') {
        // CSI or SS3: parameters, then a final byte in 40h-7Eh.
        size_t i = 2;
        if (kind == '[' && i < s.size() && s[i] == '[') {  // Linux console F1-F5: ESC [ [ A-E
            // Flushed when incomplete, this form is dropped whole and gives no key.
            if (s.size() < 4) return final ? s.size() : 0;
            if (s[3] >= 'A' && s[3] <= 'E') keys_.push_back(FunctionKey(s[3] - 'A' + 1, 0));
            return 4;
        }
        while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) i++;
        if (i >= s.size()) {
            if (!final) return 0;
            keys_.push_back(KEY_ESC);  // an ESC that a key happened to follow
            // Only the ESC is used up; the bytes after it are decoded next as ordinary characters.
            return 1;
        }
        std::string params(s.substr(2, i - 2));
        char fin = s[i];
        int p1 = 0, p2 = 0;
        size_t semi = params.find(';');
        if (!params.empty()) p1 = std::atoi(params.c_str());
        if (semi != std::string::npos) p2 = std::atoi(params.c_str() + semi + 1);
        // The modifier is the second parameter, or the sole one after ESC O. ESC [ 1 ; 5 A has p2
        // = 5, so mods is 4 and Edit() gives Ctrl+Up, 8DE0; ESC O 5 P is Ctrl+F1.
        int mods = Mods(semi != std::string::npos ? p2 : (kind == 'O' ? p1 : 0));
        uint16_t key = 0;
        if (fin >= 'P' && fin <= 'S') key = FunctionKey(fin - 'P' + 1, mods);
        else if (fin == '~') key = Tilde(p1, Mods(p2));
        else if (fin == 'Z') key = KEY_SHIFT_TAB;
        else if (fin == 'E') key = 0x4C00;                 // keypad 5
        else if (fin == 'M' && kind == 'O') key = 0xE00D;  // keypad Enter
        else key = Edit(fin, mods);
        // An unknown sequence is still used up to its final byte, so that its tail is not typed as
        // text.
        if (key) keys_.push_back(key);
        return i + 1;
    }
    // ESC and a character: Alt+character.
    keys_.push_back(CharacterKey(static_cast<unsigned char>(kind), true));
    return 2;
}

void KeyDecoder::Feed(std::string_view bytes) {
    buffer_.append(bytes);
    while (!buffer_.empty()) {
        size_t used = DecodeOne(buffer_, false);
        // Zero means an unfinished sequence: its bytes stay at the front of buffer_ and are
        // decoded again from the ESC once more arrive.
        if (!used) break;
        buffer_.erase(0, used);
    }
}

void KeyDecoder::Flush() {
    while (!buffer_.empty()) buffer_.erase(0, DecodeOne(buffer_, true));
}

std::vector<uint16_t> KeyDecoder::Take() {
    std::vector<uint16_t> out;
    // The swap leaves keys_ empty, so each key is handed out once.
    out.swap(keys_);
    return out;
}

}  // namespace pcsim::cli
