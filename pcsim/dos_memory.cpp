// DOS memory: memory control blocks in guest memory ('M' or 'Z', owner,
// size in paragraphs, 8-byte name), one chain in conventional memory and one
// in the upper range C000h-EFFFh. Programs walk these blocks themselves, so
// they are kept exactly in DOS's format.
#include <cstring>

#include "pcsim/core.h"

namespace pcsim::detail {
namespace {

// Edits the block headers directly in guest memory, so changes a running program makes to them are
// seen at the next call. A block is one header paragraph followed by its data, and callers pass
// the data segment, one above the header. Lookups work on a copied list of the chain, changes on
// the header itself, and free neighbours are merged around them.
struct McbRef {
    Core& c;
    uint16_t seg;
    uint8_t& type() { return c.Byte(seg, 0); }
    uint16_t owner() const { return c.Word(seg, 1); }
    void setOwner(uint16_t v) { c.SetWord(seg, 1, v); }
    uint16_t size() const { return c.Word(seg, 3); }
    void setSize(uint16_t v) { c.SetWord(seg, 3, v); }
    uint16_t next() const { return uint16_t(seg + 1 + size()); }
};

uint16_t ChainStart(uint16_t mcb) { return mcb >= kUpperMcb ? kUpperMcb : kFirstMcb; }

}  // namespace

std::vector<Mcb> Core::Chain(uint16_t first) const {
    std::vector<Mcb> out;
    uint16_t seg = first;
    // The bound ends the walk over a damaged chain: a size of FFFFh, for example, leads from a
    // block back to itself.
    for (int guard = 0; guard < 4096; guard++) {
        uint32_t a = uint32_t(seg) << 4;
        char type = char(memory[a]);
        if (type != 'M' && type != 'Z') break;
        Mcb m{seg, type, Word(seg, 1), Word(seg, 3), {}};
        for (int i = 0; i < 8 && memory[a + 8 + i]; i++) m.name += char(memory[a + 8 + i]);
        out.push_back(m);
        if (type == 'Z') break;
        seg = uint16_t(seg + 1 + m.size);
    }
    return out;
}

bool Core::IsMcb(uint16_t mcb) const {
    for (const Mcb& m : Chain(ChainStart(mcb)))
        if (m.segment == mcb) return true;
    return false;
}

void Core::Coalesce(uint16_t first) {
    uint16_t seg = first;
    for (int guard = 0; guard < 4096; guard++) {
        McbRef m{*this, seg};
        if (m.type() != 'M') return;
        McbRef n{*this, m.next()};
        if (m.owner() == 0 && n.owner() == 0 && (n.type() == 'M' || n.type() == 'Z')) {
            // Sizes 10 and 20 give 31, as the second header becomes usable space. The walk then
            // stays on this block, so a longer free run collapses into it too.
            m.setSize(uint16_t(m.size() + 1 + n.size()));
            m.type() = n.type();
            continue;
        }
        seg = m.next();
    }
}

namespace {

// Cuts the block down to paragraphs; the rest becomes a free block.
void Split(Core& c, uint16_t mcb, uint16_t paragraphs) {
    McbRef m{c, mcb};
    if (m.size() <= paragraphs) return;
    uint16_t restSeg = uint16_t(mcb + 1 + paragraphs);
    McbRef rest{c, restSeg};
    // The rest inherits the type, so a last block passes its 'Z' on. Cutting 100 paragraphs to 40
    // puts the new header at mcb + 41 with size 59.
    rest.type() = m.type();
    rest.setOwner(0);
    rest.setSize(uint16_t(m.size() - paragraphs - 1));
    std::memset(&c.Byte(restSeg, 5), 0, 11);
    m.type() = 'M';
    m.setSize(paragraphs);
}

}  // namespace

uint16_t Core::AllocateBlock(uint16_t paragraphs, uint16_t owner, bool upper, bool largest,
                             uint16_t* available) {
    uint16_t first = upper ? kUpperMcb : kFirstMcb;
    Coalesce(first);
    const Mcb* best = nullptr;
    std::vector<Mcb> chain = Chain(first);
    uint16_t most = 0;
    for (const Mcb& m : chain) {
        if (m.owner != 0) continue;
        most = std::max(most, m.size);
        if (m.size < paragraphs) continue;
        if (!best || (largest && m.size > best->size)) best = &m;
        // First fit stops here, so the size reported on success covers only the blocks seen so
        // far; a failure has scanned the whole chain.
        if (!largest) break;
    }
    if (available) *available = most;
    if (!best) return 0;
    McbRef m{*this, best->segment};
    m.setOwner(owner);
    if (!largest) Split(*this, best->segment, paragraphs);
    return uint16_t(best->segment + 1);
}

int Core::FreeBlock(uint16_t segment) {
    uint16_t mcb = uint16_t(segment - 1);
    if (!IsMcb(mcb)) return 9;
    McbRef{*this, mcb}.setOwner(0);
    std::memset(&Byte(mcb, 8), 0, 8);
    Coalesce(ChainStart(mcb));
    return 0;
}

int Core::ResizeBlock(uint16_t segment, uint16_t paragraphs, uint16_t* available) {
    uint16_t mcb = uint16_t(segment - 1);
    if (!IsMcb(mcb)) return 9;
    // Merging first gathers the free space behind this block into one neighbour, so looking one
    // block ahead is enough.
    Coalesce(ChainStart(mcb));
    McbRef m{*this, mcb};
    uint32_t total = m.size();
    McbRef n{*this, m.next()};
    bool nextFree = m.type() == 'M' && n.owner() == 0;
    if (nextFree) total += 1u + n.size();
    if (paragraphs > total) {
        if (available) *available = uint16_t(total);
        return 8;
    }
    if (paragraphs > m.size()) {
        // Takes in the whole neighbour, then Split returns the excess: 10 grown to 25 beside a
        // free 20 becomes 31, then 25 and a free 5.
        m.type() = n.type();
        m.setSize(uint16_t(total));
    }
    Split(*this, mcb, paragraphs);
    Coalesce(ChainStart(mcb));
    return 0;
}

void Core::FreeOwnedBy(uint16_t psp) {
    for (uint16_t first : {kFirstMcb, kUpperMcb}) {
        for (const Mcb& m : Chain(first))
            if (m.owner == psp) {
                McbRef{*this, m.segment}.setOwner(0);
                std::memset(&Byte(m.segment, 8), 0, 8);
            }
        // Merging waits until the copied list has been used up, since it would make headers named
        // there disappear.
        Coalesce(first);
    }
}

}  // namespace pcsim::detail
