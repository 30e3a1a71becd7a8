// The remap table of a resident copy: where it lies, and how a new start of
// the same build puts its table there instead of loading a second copy.
#include "platform/platform.h"
#include "remapper/remapper.h"
#include "resident/kernel_internal.h"
#include "resident/startup.h"

using namespace platform;

RemapTable remapTable;
static_assert(sizeof(RemapTable) <= PSP_TAIL_BYTES);

// The one place that knows where a copy keeps its table: in the tail of the
// copy's PSP, where going resident put it (main's KeepInPspTail) and where
// SubstituteKey reads it.
FarPlace ResidentTableOf(uint16_t codeSegment) {
    return {static_cast<uint16_t>(codeSegment - CODE_SEGMENT_ABOVE_PSP), PSP_TAIL};
}

bool ReplaceResidentTable() {
    const uint16_t copy = RemoteCodeSegment;
    // Only a copy of this very build keeps its table where this one does and
    // reads it as this one would; the version word alone does not tell.
    if (!ResidentCopyIsThisBuild()) return false;
    const FarPlace table = ResidentTableOf(copy);
    // No keyboard request or tick runs in the copy while the table changes,
    // and none is running in it now.
    InterruptGuard guard;
    if (PeekByte(copy, HEADER_BUSY_FLAGS) != 0) return false;
    CopyToFar(table.segment, table.offset, &remapTable, sizeof(RemapTable));
    // A program that switched the copy's filter off for its run and ended
    // without switching it on again (stopped from outside) left its remaps
    // off: installing again brings them back.
    const uint16_t state = Offset16(&FilterState);
    PokeByte(copy, state, static_cast<uint8_t>(PeekByte(copy, state) | FILTER_ENABLED));
    return true;
}
