// The remap table of a resident copy: where it lies, and how a new start of
// the same build puts its table there instead of loading a second copy.
#include "platform/platform.h"
#include "remapper/remapper.h"
#include "resident/kernel.h"
#include "resident/startup.h"

using namespace platform;

// The one place that knows where a copy keeps its table: at the table's own
// offset under the copy's data segment.
FarPlace ResidentTableOf(uint16_t codeSegment, uint16_t dataSegment) {
    static_cast<void>(codeSegment);
    return {dataSegment, Offset16(&remapTable)};
}

bool ReplaceResidentTable(uint16_t version) {
    const uint16_t copy = RemoteCodeSegment;
    // The version word stands for the layout of the resident code and data:
    // only a copy of this very build keeps its table where this one does.
    if (version != PeekWord(CodeSegment(), HEADER_VERSION)) return false;
    const FarPlace table = ResidentTableOf(copy, RemoteDataSegment);
    // No keyboard request or tick runs in the copy while the table changes,
    // and none is running in it now.
    InterruptGuard guard;
    if (PeekByte(copy, HEADER_BUSY_FLAGS) != 0) return false;
    CopyToFar(table.segment, table.offset, &remapTable, sizeof(RemapTable));
    return true;
}
