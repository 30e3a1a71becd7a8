// MCBLIST: lists the DOS memory control blocks, conventional and upper memory
// alike, one line each: the block's segment, owner and size in paragraphs
// (hex), and, for a program block whose code segment carries a code-segment
// header, its signature and identifier ("RT VRTL" for a resident remapper);
// last, the name DOS 4 and later give a block in use ("VORTREL" for the
// remapper's resident copy), where it has one.
#include "platform/platform.h"
#include "resident/memory_chain.h"
#include "resident/startup.h"
#include "console/dos_output.h"

const IdentityDescriptor ProgramIdentity __attribute__((section(".identity"))) = {8, {'M', 'C', 'B', 'L'}, 1};
const char ProgramNotice[PROGRAM_NOTICE_BYTES] = "MCBLIST memory block list      ";
StartupRoutine InitSteps[] = {nullptr};

namespace {

// The block's name, behind a blank: its printable characters up to the
// first other byte. Free blocks keep the name of their last owner, and DOS
// before version 4 writes none at all, so only a block in use shows one.
void WriteBlockName(const MemoryBlock& block) {
    if (block.owner == 0) return;
    char text[1 + MCB_NAME_BYTES + 1] = " ";
    uint16_t length = 0;
    for (; length < MCB_NAME_BYTES; ++length) {
        const char c = static_cast<char>(platform::PeekByte(block.mcb, MCB_NAME + length));
        if (c <= ' ' || c > '~') break;
        text[1 + length] = c;
    }
    if (length) WriteText(text);
}

}  // namespace

extern "C" uint16_t ProgramMain() {
    MemoryChain chain;
    for (MemoryBlock block; chain.Next(block);) {
        WriteHex4(block.mcb);
        WriteText(" ");
        WriteHex4(block.owner);
        WriteText(" ");
        WriteHex4(block.size);
        const uint16_t code = static_cast<uint16_t>(block.mcb + 1 + CODE_SEGMENT_ABOVE_PSP);
        if (block.owner == block.mcb + 1 && block.size > CODE_SEGMENT_ABOVE_PSP &&
            platform::PeekWord(code, HEADER_SIGNATURE) == CODE_SIGNATURE) {
            char text[9] = " RT ";  // the identifier's four bytes follow, then the NUL
            for (uint16_t i = 0; i < 4; ++i)
                text[4 + i] = static_cast<char>(platform::PeekByte(code, HEADER_IDENTIFIER + i));
            WriteText(text);
        }
        WriteBlockName(block);
        WriteText("\r\n");
    }
    return 0;
}
