// Instruction counting for translated blocks: the CPU reports each block's
// address and size in bytes; virtual time needs the number of instructions.
// A length decoder for real-mode code (with 66h/67h prefixes and 0Fh opcodes,
// as 32-bit-capable compilers emit) walks the block once.
#include "pcsim/hw/cpu.h"

namespace pcsim::detail {
namespace {

// Immediate kinds.
enum : uint8_t { N = 0, B = 1, W = 2, Z = 3, M = 4 /*moffs*/, F = 5 /*far ptr*/, E = 6 /*enter*/ };

// What follows an opcode: whether a ModRM byte comes, and the kind of immediate. The kind stays
// symbolic because the sizes of Z, M and F depend on prefixes only InstructionLength has seen.
struct Op {
    bool modrm;
    uint8_t imm;
};

// Below 40h the low three bits alone give the layout: 05h (ADD AX, imm) has 5 there, hence Z.
// Above that, the exact cases must come before the ranges, since 84h-8Fh and the final default
// catch whatever is left.
Op OneByte(uint8_t op) {
    if (op < 0x40) {
        switch (op & 7) {
        case 0:
        case 1:
        case 2:
        case 3: return {true, N};
        case 4: return {false, B};
        case 5: return {false, Z};
        default: return {false, N};
        }
    }
    if (op < 0x60) return {false, N};
    switch (op) {
    case 0x62:
    case 0x63: return {true, N};
    case 0x68: return {false, Z};
    case 0x69: return {true, Z};
    case 0x6A: return {false, B};
    case 0x6B: return {true, B};
    case 0x80:
    case 0x82:
    case 0x83: return {true, B};
    case 0x81: return {true, Z};
    case 0x9A:
    case 0xEA: return {false, F};
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA3: return {false, M};
    case 0xA8: return {false, B};
    case 0xA9: return {false, Z};
    case 0xC0:
    case 0xC1:
    case 0xC6: return {true, B};
    case 0xC7: return {true, Z};
    case 0xC2:
    case 0xCA: return {false, W};
    case 0xC8: return {false, E};
    case 0xC4:
    case 0xC5: return {true, N};
    case 0xCD:
    case 0xD4:
    case 0xD5: return {false, B};
    case 0xE8:
    case 0xE9: return {false, Z};
    case 0xEB: return {false, B};
    default: break;
    }
    if (op >= 0x70 && op <= 0x7F) return {false, B};
    if (op >= 0x84 && op <= 0x8F) return {true, N};
    if (op >= 0xB0 && op <= 0xB7) return {false, B};
    if (op >= 0xB8 && op <= 0xBF) return {false, Z};
    if (op >= 0xD0 && op <= 0xD3) return {true, N};
    if (op >= 0xD8 && op <= 0xDF) return {true, N};
    if (op >= 0xE0 && op <= 0xE7) return {false, B};
    // F6h and F7h are given no immediate here, as that depends on the ModRM reg field;
    // InstructionLength adds it.
    if (op == 0xF6 || op == 0xF7 || op == 0xFE || op == 0xFF) return {true, N};
    return {false, N};
}

// Here a ModRM byte without immediate is the default, so only the exceptions are listed; 80h-8Fh
// are the near conditional jumps, whose displacement follows the operand size.
Op TwoByte(uint8_t op) {
    if (op >= 0x80 && op <= 0x8F) return {false, Z};
    switch (op) {
    case 0x06:
    case 0x08:
    case 0x09:
    case 0x0B:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x33:
    case 0x34:
    case 0x35:
    case 0x37:
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA8:
    case 0xA9:
    case 0xAA: return {false, N};
    case 0x70:
    case 0x71:
    case 0x72:
    case 0x73:
    case 0xA4:
    case 0xAC:
    case 0xBA:
    case 0xC2:
    case 0xC4:
    case 0xC5:
    case 0xC6:
    case 0x3A: return {true, B};
    default: break;
    }
    if (op >= 0xC8 && op <= 0xCF) return {false, N};
    return {true, N};
}

// Bytes taken by ModRM, SIB and displacement together. With nothing left to read it still answers
// 1, so a cut-off instruction gives a length past the block's end, which ends the callers' loops.
uint32_t ModrmLength(const uint8_t* p, uint32_t avail, bool addr32) {
    if (avail == 0) return 1;
    uint8_t modrm = p[0];
    uint8_t mod = modrm >> 6, rm = modrm & 7;
    if (mod == 3) return 1;
    if (!addr32) {
        // Mod 0 with rm 6 is a bare 16-bit address instead of [BP]: 8B 1E 34 12 has ModRM 1Eh, so
        // 3 bytes here and 4 with the opcode.
        if (mod == 0) return rm == 6 ? 3 : 1;
        return mod == 1 ? 2 : 3;
    }
    uint32_t len = 1;
    if (rm == 4) {
        len++;
        // A SIB base of 5 under mod 0 means no base register but a 32-bit displacement.
        if (mod == 0 && avail > 1 && (p[1] & 7) == 5) len += 4;
    } else if (mod == 0 && rm == 5) {
        len += 4;
    }
    if (mod == 1) len += 1;
    if (mod == 2) len += 4;
    return len;
}

// For a nonzero avail the result is at least 1, so walks over a block always advance. B8h takes 3
// bytes, but 66 B8 takes 6: prefix, opcode and a four-byte immediate.
uint32_t InstructionLength(const uint8_t* p, uint32_t avail) {
    bool op32 = false, addr32 = false;
    uint32_t i = 0;
    while (i < avail) {
        uint8_t b = p[i];
        if (b == 0x66) op32 = true;
        else if (b == 0x67) addr32 = true;
        else if (b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || b == 0x64 || b == 0x65 || b == 0xF0 || b == 0xF2 ||
                 b == 0xF3) {
        } else break;
        i++;
    }
    if (i >= avail) return avail;
    uint8_t op = p[i++];
    Op info;
    if (op == 0x0F && i < avail) {
        uint8_t op2 = p[i++];
        if (op2 == 0x38 && i < avail) i++;  // three-byte map: modrm follows
        info = TwoByte(op2);
    } else {
        info = OneByte(op);
    }
    if (info.modrm) {
        // F6/F7 /0 and /1 (test) carry an immediate.
        if ((op == 0xF6 || op == 0xF7) && i < avail && ((p[i] >> 3) & 7) < 2) info.imm = op == 0xF6 ? B : Z;
        i += ModrmLength(p + i, avail - i, addr32);
    }
    switch (info.imm) {
    case B: i += 1; break;
    case W: i += 2; break;
    case Z: i += op32 ? 4 : 2; break;
    // A moffs address follows the address size, not the operand size: 66 A1 still has a two-byte
    // offset.
    case M: i += addr32 ? 4 : 2; break;
    case F: i += op32 ? 6 : 4; break;
    case E: i += 3; break;
    default: break;
    }
    return i;
}

}  // namespace

// x86 code can't be decoded backwards, so the walk starts at the block's first byte. For 8E D0 FB
// it steps from 0 to 2 and returns 2, the STI that InInterruptShadow looks for.
uint32_t Cpu::LastInstructionOffset(const uint8_t* code, uint32_t size) {
    uint32_t at = 0, last = 0;
    while (at < size) {
        last = at;
        at += InstructionLength(code + at, size - at);
    }
    return last;
}

// Never returns 0, so a block always uses up some of the slice's budget in OnBlock. A last
// instruction cut off by size counts as one.
uint32_t Cpu::BlockInstructions(const uint8_t* code, uint32_t size) {
    uint32_t count = 0, at = 0;
    while (at < size) {
        at += InstructionLength(code + at, size - at);
        count++;
    }
    return count ? count : 1;
}

}  // namespace pcsim::detail
