// MCBLIST: lists the DOS memory control blocks, conventional and upper memory
// alike, one line each: the block's segment, owner and size in paragraphs
// (hex), and, for a program block whose code segment carries a code-segment
// header, its signature and identifier ("RT VRTL" for a resident remapper).
#include "platform/platform.h"
#include "resident/memory_chain.h"
#include "resident/startup.h"
#include "tools/dos_output.h"

const IdentityDescriptor ProgramIdentity __attribute__((section(".identity"))) = {8, {'M', 'C', 'B', 'L'}, 1};
const char ProgramNotice[PROGRAM_NOTICE_BYTES] = "MCBLIST memory block list      ";
StartupRoutine InitSteps[] = {nullptr};
const bool SplitStopsAtUnloadOption = false;

extern "C" uint16_t ProgramMain() {
    MemoryChain chain;
    for (MemoryBlock block; chain.Next(block);) {
        WriteHex4(block.mcb);
        WriteText(" ");
        WriteHex4(block.owner);
        WriteText(" ");
        WriteHex4(block.size);
        const uint16_t code = static_cast<uint16_t>(block.mcb + 0x11);
        if (block.owner == block.mcb + 1 && block.size > 0x10 &&
            platform::PeekWord(code, HEADER_SIGNATURE) == CODE_SIGNATURE) {
            char text[9] = " RT ";   // the identifier's four bytes follow, then the NUL
            for (uint16_t i = 0; i < 4; ++i)
                text[4 + i] = static_cast<char>(platform::PeekByte(code, HEADER_IDENTIFIER + i));
            WriteText(text);
        }
        WriteText("\r\n");
    }
    return 0;
}
