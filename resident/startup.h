// What the start-up code hands to the rest of the program: its variables, the
// code-segment header layout, the command line and the program's own hooks.
#pragma once

#include <stdint.h>

#include "platform/dos_psp.h"

// The first 24 bytes of the code segment. Other copies of the program find and
// examine a resident copy through it, so its layout is fixed.
struct CodeHeader {
    uint16_t signature;  // "RT"; 0x0000 after a normal end, 0x0100 once unloaded
    uint8_t identifier[4];
    uint16_t version;
    uint16_t identityOffset;
    uint16_t dataSegment;
    uint16_t pspPlus8;
    uint16_t hookListOffset;
    uint16_t filterSwitch;  // offset of the keyboard filter's state byte here; 0: none to switch
    uint8_t busyFlags;
    uint8_t zero13;
    uint16_t reserved14;
    uint16_t zero16;
};

// Where the header's fields lie, for reading a header with PeekWord and
// PeekByte (this program's at CodeSegment(), a resident copy's at its own).
// resident/startup.inc holds the same names for NASM; the build compiles each
// of its numbers against the constant here.
constexpr uint16_t HEADER_SIGNATURE = __builtin_offsetof(CodeHeader, signature);
constexpr uint16_t HEADER_IDENTIFIER = __builtin_offsetof(CodeHeader, identifier);
constexpr uint16_t HEADER_VERSION = __builtin_offsetof(CodeHeader, version);
constexpr uint16_t HEADER_IDENTITY = __builtin_offsetof(CodeHeader, identityOffset);
constexpr uint16_t HEADER_DATA_SEGMENT = __builtin_offsetof(CodeHeader, dataSegment);
constexpr uint16_t HEADER_PSP_PLUS_8 = __builtin_offsetof(CodeHeader, pspPlus8);
constexpr uint16_t HEADER_HOOK_LIST = __builtin_offsetof(CodeHeader, hookListOffset);
constexpr uint16_t HEADER_FILTER_SWITCH = __builtin_offsetof(CodeHeader, filterSwitch);
constexpr uint16_t HEADER_BUSY_FLAGS = __builtin_offsetof(CodeHeader, busyFlags);
constexpr uint16_t HEADER_RESERVED_14 = __builtin_offsetof(CodeHeader, reserved14);
constexpr uint16_t CODE_HEADER_BYTES = sizeof(CodeHeader);

constexpr uint16_t CODE_SIGNATURE = 0x5452;  // 'R', 'T' stored low byte first
constexpr uint16_t SIGNATURE_ENDED = 0x0000;
constexpr uint16_t SIGNATURE_UNLOADED = 0x0100;
constexpr uint8_t BUSY_FOREGROUND = 0x7F;

// The identity descriptor at data offset 0x50: 0x0008, identifier, version.
struct IdentityDescriptor {
    uint16_t tag;
    char identifier[4];
    uint16_t version;
};
static_assert(sizeof(IdentityDescriptor) == 8);

constexpr uint16_t PROGRAM_NOTICE_BYTES = 32;

constexpr uint8_t CRITICAL_ERROR_NONE = 0xFF;
constexpr uint8_t CRITICAL_WRITE_PROTECTED = 0x00;

// The PSP (platform/dos_psp.h): the code segment lies right behind it. Its
// tail, from the first file control block to its end, holds the program
// notice while the program runs; once resident nothing reads it any more, so
// a resident program may keep data of its own there (KeepInPspTail).
constexpr uint16_t CODE_SEGMENT_ABOVE_PSP = PSP_PARAGRAPHS;
constexpr uint16_t PSP_TAIL = PSP_FIRST_FCB;
constexpr uint16_t PSP_TAIL_BYTES = PSP_BYTES - PSP_TAIL;
constexpr uint16_t PSP_NOTICE = PSP_TAIL;  // where the notice lies while the program runs
static_assert(PROGRAM_NOTICE_BYTES <= PSP_TAIL_BYTES);
constexpr uint16_t ARGV_ENTRIES = 20;
constexpr uint16_t PROGRAM_PATH_BYTES = 66;

using StartupRoutine = void (*)();

extern "C" {
// Start-up variables (data segment offsets below 0x50).
extern uint16_t DataEnd;
extern uint16_t MemoryWanted;
extern uint16_t EnvSegment;
extern uint16_t PspSegment;
extern uint16_t CommandTail;  // offset of the NUL-ended copy of the command tail
extern uint16_t PspPlus8;
extern uint16_t ResidentCodeEnd;
extern uint16_t ResidentDataMark;
// The linker's mark (program.ld) of the first resident data byte: the
// resident objects' data start there, on a paragraph boundary.
extern uint8_t __resident_data_start[];
extern StartupRoutine ExitHook;
extern void (*GoResidentHook)(uint32_t exitCode);
extern StartupRoutine* ResidentSteps;
extern uint8_t StayResident;
// The error code of the last critical error that the start-up's INT 24h
// handler failed (the low byte of DI: CRITICAL_WRITE_PROTECTED, 02h drive not
// ready, ...), CRITICAL_ERROR_NONE before any; a program resets it before a
// call whose failure it wants to explain.
extern uint8_t LastCriticalError;
void NoOperation();

// Supplied by each program.
extern const IdentityDescriptor ProgramIdentity;
extern const char ProgramNotice[PROGRAM_NOTICE_BYTES];
extern StartupRoutine InitSteps[];  // null-terminated, run once each before main
uint16_t ProgramMain();
}

// The command line, filled by SplitCommandTail.
extern uint16_t argc;
extern char* argv[ARGV_ENTRIES];
extern uint16_t commandTailLength;

// Splits the copied command tail in place into argc and argv (the blanks
// become NULs; commandTailLength keeps how long the whole line is, so that a
// program can still look at all of it); argv[0] is the program's path when
// DOS can tell it. Words past the 20th are counted in argc but not
// stored, so a caller that tests argc still sees them.
void SplitCommandTail();
// The splitting itself: the words of `text` (blanks and tabs between them
// become NULs)
// are appended to argv, and argc counts them.
void SplitWords(char* text);

// Copies the full path of the running program into buffer (66 bytes) and
// returns its length, or 0 when DOS cannot tell it.
uint16_t ProgramPath(char* buffer);

// The copied command tail.
inline char* CommandTailText() { return reinterpret_cast<char*>(static_cast<uintptr_t>(CommandTail)); }
