// The resident kernel as C++ sees it: the keyboard service filter, the
// keystroke feeder, the hot-key callback dispatch, the timer tick service, the
// vector-hook registry, the resident-copy search and unloading, and going
// resident. The interrupt-time parts are NASM (resident/kernel.asm); the
// layouts they share with C++ are pinned here against resident/kernel.inc.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "keymodel/keycode.h"

// --- Numbers shared with resident/kernel.inc ---------------------------------
constexpr uint8_t FILTER_ENABLED = 0x01;
constexpr uint8_t FILTER_FEEDING = 0x80;
constexpr uint8_t FEED_WORD_ITEMS = 0x02;
constexpr uint8_t FEED_NOTIFY_ON_END = 0x80;
constexpr uint16_t PeekDelay = 3;
constexpr uint16_t BUSY_CALLBACK = 0x0020;
constexpr uint16_t HOOK_UNSET = 0xFFFF;   // offset word of a previous-handler slot before the hook
static_assert(FEED_LITERAL == 0xFFFC && FEED_OR_SHIFT == 0xFFFD && FEED_AND_SHIFT == 0xFFFE &&
              FEED_END == 0xFFFF, "feed command words as in resident/kernel.inc");

using HotKeyCallback = void (*)(KeyCode key);

// The layout of HotKeyDescriptor, the callback's registration, read by the
// dispatch at interrupt time. Only the low 16 bits of the callback's address
// are kept: resident code lies in the first 64 KB of the code segment.
struct HotKeyFields {
    uint16_t callback;
    uint16_t stackBytes;
    uint16_t busyBits;
};
static_assert(sizeof(HotKeyFields) == 6);
static_assert(offsetof(HotKeyFields, callback) == 0);
static_assert(offsetof(HotKeyFields, stackBytes) == 2);
static_assert(offsetof(HotKeyFields, busyBits) == 4);

// One hooked vector: how to put it back.
struct HookRecord {
    uint16_t next;        // offset of the next record, 0 at the end
    uint16_t oldOffset;
    uint16_t oldSegment;
    uint16_t vector;
};
static_assert(sizeof(HookRecord) == 8);
static_assert(offsetof(HookRecord, next) == 0 && offsetof(HookRecord, oldOffset) == 2 &&
              offsetof(HookRecord, oldSegment) == 4 && offsetof(HookRecord, vector) == 6);

// The record of an interrupted context on the private stack (NASM only; kept
// here so that its size is pinned with the rest).
struct __attribute__((packed)) TaskRecord {
    uint16_t previous;
    uint16_t es;
    uint32_t ebp, edi, esi, ecx;
    uint16_t busy;
    uint32_t esp;
    uint16_t ss;
};
static_assert(sizeof(TaskRecord) == 28);
static_assert(offsetof(TaskRecord, es) == 2 && offsetof(TaskRecord, ebp) == 4 && offsetof(TaskRecord, edi) == 8 &&
              offsetof(TaskRecord, esi) == 12 && offsetof(TaskRecord, ecx) == 16 &&
              offsetof(TaskRecord, busy) == 20 && offsetof(TaskRecord, esp) == 22 &&
              offsetof(TaskRecord, ss) == 26);

extern "C" {
// --- Resident code segment (addresses are offsets in the code segment; reach
// them with platform Peek/Poke at CodeSegment(), Offset16(&name), never
// through DS) ----------------------------------------------------------------
// FilterState and PassThrough lie side by side: the filter's fast path tests
// them as one word.
extern uint8_t FilterState, PassThrough, RequestFlavour, OfferMask;
extern uint16_t PreviousKeyboard[2], PreviousTimer[2];   // offset, segment
extern uint16_t WakeCount;
void KeyboardFilter();   // interrupt 16h entry
void TimerTick();        // interrupt 08h entry
void WakeWaitingTask();  // the feeder's end notice (interrupt return)
extern uint8_t KernelCodeEnd[];   // behind the last resident kernel routine
// The code-segment variables above lie from KernelCodeVariables up to
// KernelCodeVariablesEnd.
extern uint8_t KernelCodeVariables[], KernelCodeVariablesEnd[];

// --- Resident data -----------------------------------------------------------
extern uint16_t StackFloor, StackTop, CurrentTask, WaitingStack;
extern uint16_t FeedPosition, PeekCountdown, FeedEndNotice;
extern uint8_t FeedMode;
extern HotKeyFields HotKeyDescriptor;
extern uint16_t HookList;
extern HookRecord KeyboardHook, TimerHook;

// --- Called by the callback (on the private stack), resident -----------------
void StartKeyFeed(const uint16_t* list);
void PassKeyThrough();
KeyCode ReadKeyDirect();
uint16_t WaitTicks(uint16_t ticks);

// Copies `bytes` bytes from DS:source to target:0000, low to high, and stays
// resident with DOS function 31h keeping `paragraphs` (resident_exit.asm;
// the copy and the DOS call run from CopyDownAndStay, in the kept code).
void ResidentExit(uint16_t source, uint16_t target, uint16_t bytes, uint16_t paragraphs, uint16_t exitCode);
}

// The 16-bit offset of a symbol: in the code segment for code and code-segment
// variables, in the data segment for data.
inline uint16_t Offset16(const void* symbol) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(symbol)); }

// --- Foreground routines (transient code) ------------------------------------
// resident/filter_switch.cpp
void ResetKeyFeed();      // clears Feeding and the feed position
void EnableKeyFilter();   // sets Enabled and clears PassThrough

// resident/hooks.cpp
void HookVector(uint8_t vector, void (*handler)(), uint16_t* previousSlot, HookRecord* record);
void RestoreHookedVectors();
extern uint16_t RemoteCodeSegment, RemoteDataSegment;
uint16_t FindResidentCopy();     // the copy's version, or 0; the whole memory chain is searched
// Whether the copy found is of this very build: its version and its resident
// code up to KernelCodeEnd, but for the header and the code-segment
// variables, equal this program's. Only such a copy keeps its data where
// this program would.
bool ResidentCopyIsThisBuild();
uint16_t RemoveResidentCopy();   // 1 removed, 0 refused
void InstallKeyFilter(HotKeyCallback callback, uint16_t stackBytes, uint16_t offerMask);
void InstallTimerTick();
void BindFeedEndNotice();        // init step: FeedEndNotice = WakeWaitingTask

// resident/residency.cpp
void RequestResidency(void* areaStart, uint16_t areaBytes);
// Going resident then copies `bytes` bytes (at most PSP_TAIL_BYTES) from
// `source` into the PSP's tail at PSP_TAIL, where the resident copy finds
// them at CodeSegment() - CODE_SEGMENT_ABOVE_PSP: data that need not lie in
// the kept data block.
void KeepInPspTail(const void* source, uint16_t bytes);
