// The resident kernel's interface for programs: install the keyboard filter
// with a hot-key callback, the routines the callback calls (start a key feed,
// pass a key through, read a key directly, wait ticks), the timer tick, the
// resident-copy search and removal, and going resident. What only the
// kernel's own files need (its state, records and entry points) is in
// resident/kernel_internal.h.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "keymodel/keycode.h"

// The feeder's protocol. FeedMode bits:
constexpr uint8_t FEED_WORD_ITEMS = 0x02;
constexpr uint8_t FEED_NOTIFY_ON_END = 0x80;
// Word-form KeyFeedList command words. They are no KeyCodes: a list must put
// FEED_LITERAL in front of a key code from 0xFFFC to 0xFFFF.
constexpr uint16_t FEED_LITERAL = FEED_FIRST_COMMAND;  // next word: a KeyCode, whatever its value
constexpr uint16_t FEED_OR_SHIFT = 0xFFFD;             // next word: mask ORed into 0040:0017 (word)
constexpr uint16_t FEED_AND_SHIFT = 0xFFFE;            // next word: mask ANDed into 0040:0017 (word)
constexpr uint16_t FEED_END = 0xFFFF;                  // end of the list
// BusyFlags bit held while the hot-key callback runs.
constexpr uint16_t BUSY_CALLBACK = 0x0020;

using HotKeyCallback = void (*)(KeyCode key);

extern "C" {
extern uint8_t KernelCodeEnd[];  // behind the last resident kernel routine

// --- Called by the callback (on the private stack), resident -----------------
void StartKeyFeed(const uint16_t* list);
void PassKeyThrough();
KeyCode ReadKeyDirect();
uint16_t WaitTicks(uint16_t ticks);
// What the callback may know of the request its key was offered for: AH of
// that INT 16h call, a read or a peek, with BIOS_KEY_EXTENDED set for 10h and
// 11h (platform/bios_functions.h). A code-segment variable: [cs:RequestFlavour]
// in assembly, PeekByte(CodeSegment(), Offset16(&RequestFlavour)) from C++.
extern uint8_t RequestFlavour;
}

// The 16-bit offset of a symbol: in the code segment for code and code-segment
// variables, in the data segment for data.
inline uint16_t Offset16(const void* symbol) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(symbol)); }

// --- Foreground routines (transient code) ------------------------------------
// resident/filter_switch.cpp
void ResetKeyFeed();             // clears Feeding and the feed position
void EnableKeyFilter();          // sets Enabled, clears PassThrough, names the switch in the header
void SetFeedMode(uint8_t bits);  // FeedMode |= bits: FEED_WORD_ITEMS, FEED_NOTIFY_ON_END
// On a BIOS with the extended functions: the filter finds the keys it offers
// with 11h for plain requests too, so that F11 and F12 reach the callback.
void UseExtendedPeeks();

// resident/hooks.cpp
void InstallKeyFilter(HotKeyCallback callback, uint16_t stackBytes, uint16_t offerMask);
void InstallTimerTick();
// Init steps (InitSteps): the feeder's end notice becomes WakeWaitingTask;
// the remote copy names the program's own segments until a search finds one.
void BindFeedEndNotice();
void ResetRemoteCopy();
// The copy FindResidentCopy found (the program's own segments before that).
extern uint16_t RemoteCodeSegment, RemoteDataSegment;
uint16_t FindResidentCopy();  // the copy's version, or 0; the whole memory chain is searched
// Whether the copy found is of this very build: its version and its resident
// code up to KernelCodeEnd, but for the header and the code-segment
// variables, equal this program's. Only such a copy keeps its data where
// this program would.
bool ResidentCopyIsThisBuild();
uint16_t RemoveResidentCopy();  // 1 removed, 0 refused

// resident/residency.cpp
void RequestResidency(void* areaStart, uint16_t areaBytes);
// Going resident then copies `bytes` bytes (at most PSP_TAIL_BYTES) from
// `source` into the PSP's tail at PSP_TAIL, where the resident copy finds
// them at CodeSegment() - CODE_SEGMENT_ABOVE_PSP: data that need not lie in
// the kept data block.
void KeepInPspTail(const void* source, uint16_t bytes);
// Going resident builds the copy in an upper memory block when DOS offers
// one large enough; after this call it stays in conventional memory instead.
void StayInConventionalMemory();
