// What only the resident kernel's own files (and its tests) need: the filter
// state, the records and variables the interrupt-time code keeps, its entry
// points and the hook registry's internals. resident/kernel.inc holds the
// numbers shared with NASM under the same names; the build compiles each of
// them against the constant here or in resident/kernel.h. Programs use
// resident/kernel.h.
#pragma once

#include "resident/kernel.h"

// --- Numbers shared with resident/kernel.inc ---------------------------------
constexpr uint8_t FILTER_ENABLED = 0x01;
constexpr uint8_t FILTER_FEEDING = 0x80;
// PassThrough value: a feed list stands in for the offered key, which waits in
// the BIOS buffer until a read takes the list's key (1: the key passes).
constexpr uint8_t PASS_REPLACED = 0x02;
constexpr uint16_t HOOK_UNSET = 0xFFFF;  // offset word of a previous-handler slot before the hook

// The layout of HotKeyDescriptor, the callback's registration, read by the
// dispatch at interrupt time. Only the low 16 bits of the callback's address
// are kept: resident code lies in the first 64 KB of the code segment.
struct HotKeyFields {
    uint16_t callback;
    uint16_t stackBytes;
    uint16_t busyBits;
};
constexpr uint16_t HOTKEY_CALLBACK = offsetof(HotKeyFields, callback);
constexpr uint16_t HOTKEY_STACK_BYTES = offsetof(HotKeyFields, stackBytes);
constexpr uint16_t HOTKEY_BUSY_BITS = offsetof(HotKeyFields, busyBits);
constexpr uint16_t HOTKEY_BYTES = sizeof(HotKeyFields);

// One hooked vector: how to put it back.
struct HookRecord {
    uint16_t next;  // offset of the next record, 0 at the end
    uint16_t oldOffset;
    uint16_t oldSegment;
    uint16_t vector;
};
constexpr uint16_t HOOK_NEXT = offsetof(HookRecord, next);
constexpr uint16_t HOOK_OLD_OFFSET = offsetof(HookRecord, oldOffset);
constexpr uint16_t HOOK_OLD_SEGMENT = offsetof(HookRecord, oldSegment);
constexpr uint16_t HOOK_VECTOR = offsetof(HookRecord, vector);
constexpr uint16_t HOOK_RECORD_BYTES = sizeof(HookRecord);

// The record of an interrupted context on the private stack (NASM only; kept
// here so that the build checks its layout with the rest).
struct __attribute__((packed)) TaskRecord {
    uint16_t previous;
    uint16_t es;
    uint32_t ebp, edi, esi, ecx;
    uint16_t busy;
    uint32_t esp;
    uint16_t ss;
};
constexpr uint16_t TASK_PREVIOUS = offsetof(TaskRecord, previous);
constexpr uint16_t TASK_ES = offsetof(TaskRecord, es);
constexpr uint16_t TASK_EBP = offsetof(TaskRecord, ebp);
constexpr uint16_t TASK_EDI = offsetof(TaskRecord, edi);
constexpr uint16_t TASK_ESI = offsetof(TaskRecord, esi);
constexpr uint16_t TASK_ECX = offsetof(TaskRecord, ecx);
constexpr uint16_t TASK_BUSY = offsetof(TaskRecord, busy);
constexpr uint16_t TASK_ESP = offsetof(TaskRecord, esp);
constexpr uint16_t TASK_SS = offsetof(TaskRecord, ss);
constexpr uint16_t TASK_RECORD_BYTES = sizeof(TaskRecord);

extern "C" {
// --- Resident code segment (addresses are offsets in the code segment; reach
// them with platform Peek/Poke at CodeSegment(), Offset16(&name), never
// through DS) ----------------------------------------------------------------
extern uint8_t FilterState, PassThrough, OfferMask, PeekFunction, FeedMode;
extern uint16_t OfferedKey, FeedEndNotice;
extern uint16_t PreviousKeyboard[2], PreviousTimer[2];  // offset, segment
extern uint16_t WakeCount;
void KeyboardFilter();   // interrupt 16h entry
void TimerTick();        // interrupt 08h entry
void WakeWaitingTask();  // the feeder's end notice (interrupt return)
// The code-segment variables above lie from KernelCodeVariables up to
// KernelCodeVariablesEnd.
extern uint8_t KernelCodeVariables[], KernelCodeVariablesEnd[];

// --- Resident data -----------------------------------------------------------
extern uint16_t StackFloor, StackTop, CurrentTask, WaitingStack;
extern uint16_t FeedPosition;
extern HotKeyFields HotKeyDescriptor;
extern uint16_t HookList;
extern HookRecord KeyboardHook, TimerHook;

// Copies `bytes` bytes from DS:source to target:0000, low to high, and stays
// resident with DOS function 31h keeping `paragraphs` (resident_exit.asm;
// the copy and the DOS call run from CopyDownAndStay, in the kept code).
void ResidentExit(uint16_t source, uint16_t target, uint16_t bytes, uint16_t paragraphs, uint16_t exitCode);
}

// --- Foreground: the hook registry (resident/hooks.cpp) -----------------------
void HookVector(uint8_t vector, void (*handler)(), uint16_t* previousSlot, HookRecord* record);
void RestoreHookedVectors();
// Points every vector this program hooked, while it still points into this
// code segment, at the same handler offset in codeSegment: a copy of the
// resident code built there takes the hooks over.
void MoveHookedVectors(uint16_t codeSegment);
// Closes through DOS every open handle in the handle table of the PSP at
// `psp` (this program's or a resident copy's): DOS then frees the file's
// entry once no other PSP refers to it.
void CloseHandlesOf(uint16_t psp);
