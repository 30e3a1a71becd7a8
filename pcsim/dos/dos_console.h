// DOS's console input: the characters of functions 01h-0Bh (an extended key
// as 00h and then its scan code), the line editor of function 0Ah and of
// reads of CON, and the template CON's next line starts from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pcsim::detail {

struct Core;
struct DosCall;

// The keys come from the BIOS's key buffer and the echo goes to the BIOS's
// teletype, both through the core. A call that must wait for a key is not
// done (ZF clear for the ROM's INT 21h entry) and is made again; a line
// being typed is kept across those waits.
class DosConsole {
public:
    explicit DosConsole(Core& core) : c_(core) {}

    // Functions 01h, 06h-08h, 0Ah and 0Bh; false for any other.
    bool Functions(const DosCall& call);
    // A read of CON: up to count bytes of the line typed, with its CR LF,
    // into guest memory at linear; false while the line is not done.
    bool ReadCon(uint32_t linear, uint16_t count, uint16_t* done);
    // A Ctrl-Break: the lines being typed are given up.
    void GiveUpLines();
    // The program ended: its function 0Ah line with it.
    void ProgramEnded() { lineInput_ = {}; }

private:
    // A line being typed (function 0Ah, a read of CON).
    struct LineInput {
        bool active = false;
        uint32_t buffer = 0;   // 0Ah: linear address of the caller's buffer
        std::string text;      // typed so far
        std::string pattern;   // the template F1 and F3 copy from
        size_t patternAt = 0;  // where F1 copies from
    };

    // The next character of the console: an extended key as 00h and then
    // its scan code, the break's 0000 as 03h; remove takes it.
    std::optional<uint8_t> Character(bool remove);
    // Keys into the line with DOS's editing keys until Enter (true), up to
    // max - 1 characters; false while it waits or when a Ctrl-C broke it.
    bool EditLine(LineInput& line, size_t max);
    bool ReadLine(const DosCall& call);  // function 0Ah
    // Takes keys into CON's line; false while Enter is still to come.
    bool ConLineReady();

    Core& c_;
    std::optional<uint8_t> pendingScan_;  // an extended key's scan code, the read after its 00h
    LineInput lineInput_;                 // function 0Ah's
    LineInput conInput_;                  // a read of CON's
    std::string conTemplate_;             // the last line read from CON
    std::string conLine_;                 // the line read from CON, what is left of it
    bool conLineDone_ = false;            // conLine_ holds a whole line still to be read
};

}  // namespace pcsim::detail
