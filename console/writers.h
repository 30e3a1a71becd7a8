// How display setup binds the video writers: each writer file fills its own
// entries of `videoWriters` in the form chosen once at start.
#pragma once

#include "platform/platform.h"

// FillCells and StoreText (console/writers.cpp): every program has them.
void BindVideoWriters(bool synchronised);

// StoreCell, StoreString and MoveCells (console/editing_writers.cpp): only the
// editor links them. In a DOS program without that file the reference is
// weak and resolves to null, so display setup leaves those entries empty.
#if defined(PLATFORM_REALMODE)
void BindMoreVideoWriters(bool synchronised) __attribute__((weak));
#else
void BindMoreVideoWriters(bool synchronised);
#endif

// Waits for the start of a horizontal retrace: status bit 0 goes from 0 to 1.
// Called with interrupts disabled, right before one cell is touched.
inline void WaitForRetraceStart(uint16_t port) {
    while (platform::InByte(port) & 1) {
    }
    while (!(platform::InByte(port) & 1)) {
    }
}

// Stores one cell at the start of a horizontal retrace, interrupts off for
// that cell only so that the retrace is not missed.
inline void StoreInRetrace(uint16_t segment, uint16_t port, uint16_t offset, uint16_t cell) {
    const uint16_t flags = platform::SaveFlagsAndDisable();
    WaitForRetraceStart(port);
    platform::PokeWord(segment, offset, cell);
    platform::RestoreFlags(flags);
}
