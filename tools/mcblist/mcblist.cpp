// MCBLIST: lists the DOS memory control blocks of conventional memory, one
// line each: the block's segment, owner and size in paragraphs (hex), and,
// for a program block whose code segment carries a code-segment header, its
// signature and identifier ("RT VRTL" for a resident remapper).
#include "platform/platform.h"
#include "resident/startup.h"
#include "tools/dos_output.h"

const IdentityDescriptor ProgramIdentity __attribute__((section(".identity"))) = {8, {'M', 'C', 'B', 'L'}, 1};
const char ProgramNotice[PROGRAM_NOTICE_BYTES] = "MCBLIST memory block list      ";
StartupRoutine InitSteps[] = {nullptr};
const bool SplitStopsAtUnloadOption = false;

namespace {

constexpr uint16_t MAX_BLOCKS = 1000;

}  // namespace

extern "C" uint16_t ProgramMain() {
    platform::Regs r{};
    r.ax = 0x5200;
    r.ds = r.es = platform::DataSegment();
    platform::Interrupt(0x21, r);
    uint16_t mcb = platform::PeekWord(r.es, static_cast<uint16_t>(r.bx - 2));
    for (uint16_t n = 0; n < MAX_BLOCKS; ++n) {
        const uint8_t type = platform::PeekByte(mcb, 0);
        if (type != 'M' && type != 'Z') break;
        const uint16_t owner = platform::PeekWord(mcb, 1), size = platform::PeekWord(mcb, 3);
        WriteHex4(mcb);
        WriteText(" ");
        WriteHex4(owner);
        WriteText(" ");
        WriteHex4(size);
        const uint16_t code = static_cast<uint16_t>(mcb + 0x11);
        if (owner == mcb + 1 && size > 0x10 && platform::PeekWord(code, HEADER_SIGNATURE) == CODE_SIGNATURE) {
            char text[9] = " RT ";   // the identifier's four bytes follow, then the NUL
            for (uint16_t i = 0; i < 4; ++i)
                text[4 + i] = static_cast<char>(platform::PeekByte(code, HEADER_IDENTIFIER + i));
            WriteText(text);
        }
        WriteText("\r\n");
        if (type == 'Z') break;
        mcb = static_cast<uint16_t>(mcb + size + 1);
    }
    return 0;
}
