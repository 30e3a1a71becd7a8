// DOS's chain of memory control blocks, conventional and upper memory alike,
// and the blocks DOS hands out from upper memory.
#pragma once

#include <stdint.h>

#include "platform/dos_mcb.h"

constexpr uint16_t UPPER_MEMORY_START = 0xA000;  // segments from here on are upper memory

// One memory control block: the paragraph in front of the block it describes.
struct MemoryBlock {
    uint16_t mcb;    // the block itself starts at mcb + 1
    uint8_t type;    // 'M', or 'Z' for the last block
    uint16_t owner;  // PSP segment of the owner, 0 when free
    uint16_t size;   // paragraphs
};

// Walks the chain from DOS's first block (21h/52h). While the walk is open
// the upper-memory link is on (21h/5803h), so that the chain goes on into
// upper memory where DOS has one; the walk puts the link back as it found it.
// Open it, read the blocks with Next, and let it end before the program ends.
class MemoryChain {
public:
    MemoryChain();
    ~MemoryChain();
    MemoryChain(const MemoryChain&) = delete;
    MemoryChain& operator=(const MemoryChain&) = delete;

    // The next block; false at the end of the chain, or at a paragraph that
    // is no memory control block (a damaged chain ends the walk there).
    bool Next(MemoryBlock& block);

private:
    uint16_t next_;
    bool linked_;  // the walk switched the link on and must switch it off
    bool ended_;
};

// The code segment of a resident copy of a program: the first program block
// of the chain (a block its own PSP owns, large enough for the PSP and a
// code-segment header) whose header carries the signature, the identifier
// words id0 and id1 and a PSP link that leads back to it. The running
// program is never its own copy. 0 when there is none.
uint16_t FindProgramCopy(uint16_t id0, uint16_t id1);

// The upper memory that DOS 5 and later hand out: a block of `paragraphs`
// taken with the allocation strategy "upper only" while the upper-memory link
// is on, both put back as they were afterwards. Returns the block's segment,
// owned by the running program, or 0 when DOS is older, keeps no upper
// memory, has no free upper block that large, or refuses any of the calls.
uint16_t AllocateUpperBlock(uint16_t paragraphs);
// DOS leaves a freed block beside the free blocks around it and joins them
// only when it next looks for memory there. This has it look in upper memory
// (for more than there is), so that a block just freed there becomes one free
// block with its free neighbours again.
void GatherFreeUpperMemory();
