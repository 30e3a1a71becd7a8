// Virtual time counts instructions in translated blocks: the length decoder
// must split real-mode code (with 32-bit prefixes, as g++ -m16 emits it) into
// the right number of instructions.
#include <gtest/gtest.h>

#include <vector>

#include "pcsim/hw/cpu.h"

namespace pcsim::detail {
namespace {

// Feeds hand-encoded instructions to the block counter, first one at a time and then joined into a
// single block. The label serves only to name the failing encoding. A new case must hold exactly
// one complete instruction, prefixes included, or both counts go wrong.
struct Insn {
    const char* what;
    std::vector<uint8_t> bytes;
};

TEST(InstructionLength, EachEncodingIsOneInstruction) {
    // Some neighbours differ in one detail that changes the length: prefix 66h widens the call's
    // displacement from 2 to 4 bytes, and under opcode F7h the test carries an immediate while the
    // not has none.
    const Insn insns[] = {
        {"mov [si+8], eax", {0x66, 0x89, 0x44, 0x08}},
        {"mov ax, [esp]", {0x67, 0x8B, 0x04, 0x24}},
        {"mov eax, [ebp+disp32]", {0x67, 0x66, 0x8B, 0x85, 1, 2, 3, 4}},
        {"mov ax, [sib disp32]", {0x67, 0x8B, 0x04, 0x25, 1, 2, 3, 4}},
        {"mov ax, [disp16]", {0x8B, 0x06, 0x34, 0x12}},
        {"movzx ax, al", {0x0F, 0xB6, 0xC0}},
        {"test ah, 1", {0xF6, 0xC4, 0x01}},
        {"test word [bx], 1", {0xF7, 0x07, 0x01, 0x00}},
        {"not word [bx]", {0xF7, 0x17}},
        {"call near", {0xE8, 0x00, 0x00}},
        {"call near 32", {0x66, 0xE8, 0, 0, 0, 0}},
        {"enter 4, 0", {0xC8, 0x04, 0x00, 0x00}},
        {"jmp far [cs:0]", {0x2E, 0xFF, 0x2E, 0x00, 0x00}},
        {"jmp far ptr", {0xEA, 0, 0, 0, 0xF0}},
        {"jz near", {0x0F, 0x84, 0x00, 0x00}},
        {"mov eax, imm32", {0x66, 0xB8, 1, 2, 3, 4}},
        {"mov [fs:bx], ax", {0x64, 0x89, 0x07}},
        {"rep movsb", {0xF3, 0xA4}},
        {"mov al, [moffs]", {0xA0, 0x34, 0x12}},
        {"add word [bx+si+disp8], imm8", {0x83, 0x40, 0x02, 0x01}},
        {"imul ax, [bx], imm16", {0x69, 0x07, 0x34, 0x12}},
        {"shld ax, bx, 4", {0x0F, 0xA4, 0xD8, 0x04}},
        {"int 21h", {0xCD, 0x21}},
    };
    std::vector<uint8_t> all;
    for (const Insn& i : insns) {
        EXPECT_EQ(Cpu::BlockInstructions(i.bytes.data(), uint32_t(i.bytes.size())), 1u) << i.what;
        all.insert(all.end(), i.bytes.begin(), i.bytes.end());
    }
    // Joined, a wrong length would also shift where the next instruction starts, which the single
    // runs can't show.
    EXPECT_EQ(Cpu::BlockInstructions(all.data(), uint32_t(all.size())), std::size(insns));
}

}  // namespace
}  // namespace pcsim::detail
