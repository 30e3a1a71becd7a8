// The walk of DOS's memory control blocks. DOS 5 and later keep upper memory
// in a second chain that joins the first only while the upper-memory link is
// on; older DOSes, and DOS without upper memory, refuse the link calls, and
// the walk then covers conventional memory, which is all there is.
#include "resident/memory_chain.h"

#include "platform/platform.h"

using namespace platform;

namespace {

constexpr uint16_t GET_LIST_OF_LISTS = 0x5200;
constexpr uint16_t GET_UPPER_LINK = 0x5802;
constexpr uint16_t SET_UPPER_LINK = 0x5803;

Regs Dos(uint16_t ax, uint16_t bx = 0) {
    Regs r{};
    r.ax = ax;
    r.bx = bx;
    r.ds = r.es = DataSegment();
    Interrupt(0x21, r);
    return r;
}

}  // namespace

MemoryChain::MemoryChain() : next_(0), linked_(false), ended_(false) {
    const Regs link = Dos(GET_UPPER_LINK);
    if (!(link.flags & FLAG_CF) && Lo(link.ax) == 0) {
        linked_ = !(Dos(SET_UPPER_LINK, 1).flags & FLAG_CF);
    }
    const Regs list = Dos(GET_LIST_OF_LISTS);
    next_ = PeekWord(list.es, static_cast<uint16_t>(list.bx - 2));
}

MemoryChain::~MemoryChain() {
    if (linked_) Dos(SET_UPPER_LINK, 0);
}

bool MemoryChain::Next(MemoryBlock& block) {
    if (ended_) return false;
    const uint8_t type = PeekByte(next_, 0);
    if (type != MCB_MIDDLE && type != MCB_LAST) {
        ended_ = true;
        return false;
    }
    block = {next_, type, PeekWord(next_, MCB_OWNER), PeekWord(next_, MCB_SIZE)};
    const uint16_t following = static_cast<uint16_t>(next_ + 1 + block.size);
    // A last block, or one whose size would wrap past 1 MB, ends the walk.
    ended_ = type == MCB_LAST || following <= next_;
    next_ = following;
    return true;
}
