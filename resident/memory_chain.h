// DOS's chain of memory control blocks, conventional and upper memory alike.
#pragma once

#include <stdint.h>

// A memory control block's type byte (at 0), owner word and size word.
constexpr uint8_t MCB_MIDDLE = 'M', MCB_LAST = 'Z';
constexpr uint16_t MCB_OWNER = 1, MCB_SIZE = 3;

// One memory control block: the paragraph in front of the block it describes.
struct MemoryBlock {
    uint16_t mcb;      // the block itself starts at mcb + 1
    uint8_t type;      // 'M', or 'Z' for the last block
    uint16_t owner;    // PSP segment of the owner, 0 when free
    uint16_t size;     // paragraphs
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
    bool linked_;   // the walk switched the link on and must switch it off
    bool ended_;
};
