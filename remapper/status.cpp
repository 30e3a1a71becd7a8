// VORTREL /S: whether a copy is resident, where, how large, which version,
// and the function keys its table remaps.
#include "keymodel/key_report.h"
#include "platform/platform.h"
#include "remapper/remapper.h"
#include "remapper/switches.h"
#include "resident/kernel.h"
#include "resident/memory_chain.h"
#include "resident/startup.h"
#include "console/dos_output.h"

using namespace platform;

namespace {

const TextOutput STANDARD_OUTPUT_LINES{WriteTextLine, nullptr};
// Every line fits the 80-column screen.
const TextOutput STANDARD_OUTPUT{SendFitted, const_cast<TextOutput*>(&STANDARD_OUTPUT_LINES)};

// The resident copy's table, where ResidentTableOf says it lies, provided the
// copy is of this build and linked like this one: the feed list then holds
// its two fixed words, and the table lies inside the copy's memory block.
bool ReadResidentTable(uint16_t blockSegment, uint16_t blockParagraphs, RemapTable& table) {
    const uint16_t data = RemoteDataSegment;
    const uint16_t list = Offset16(SubstitutionList);
    if (!ResidentCopyIsThisBuild()) return false;
    if (PeekWord(data, list) != FEED_LITERAL || PeekWord(data, list + 4) != FEED_END) return false;
    const FarPlace at = ResidentTableOf(RemoteCodeSegment);
    const uint32_t tableEnd = uint32_t(at.segment) * 16 + at.offset + sizeof(RemapTable);
    if (tableEnd > (uint32_t(blockSegment) + blockParagraphs) * 16) return false;
    CopyFromFar(&table, at.segment, at.offset, sizeof table);
    return true;
}

}  // namespace

uint16_t ReportResidentStatus() {
    const uint16_t version = FindResidentCopy();
    if (!version) {
        SendLine(STANDARD_OUTPUT, "Vortrel is not installed.");
        return 1;
    }
    const uint16_t psp = static_cast<uint16_t>(PeekWord(RemoteCodeSegment, HEADER_PSP_PLUS_8) - 8);
    const uint16_t paragraphs = PeekWord(static_cast<uint16_t>(psp - 1), MCB_SIZE);
    // Where on one line, size and version on the next, indented.
    TextLine line;
    line.Put("Vortrel is resident at segment ").Hex4(psp);
    line.Put(psp >= UPPER_MEMORY_START ? " in upper memory:" : " in conventional memory:").SendTo(STANDARD_OUTPUT);
    line.Put("  ").Decimal(uint32_t(paragraphs) * 16).Put(" bytes, version ").Decimal(version / 100).Put('.');
    line.Decimal(version % 100 / 10).Decimal(version % 10).Put('.').SendTo(STANDARD_OUTPUT);

    RemapTable table;
    if (!ReadResidentTable(psp, paragraphs, table)) {
        SendLine(STANDARD_OUTPUT, "Its key table is kept in a form this VORTREL does not read.");
        return 0;
    }
    uint16_t unknown;
    if (ReportRemappedKeys(table, STANDARD_OUTPUT, unknown) == 0) {
        SendLine(STANDARD_OUTPUT, "No function key is remapped.");
    }
    SendLine(STANDARD_OUTPUT, "The resident copy does not keep the key file's description.");
    return 0;
}
