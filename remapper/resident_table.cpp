// The remap table of a resident copy: where it lies.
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
