// The synchronised video writers touch video memory only at the start of a
// horizontal retrace, with interrupts off, and the plain writers never look
// at the status port. This executable is linked with the platform's port
// read, interrupt flag and video memory calls wrapped, so that every status
// port read, flag change and cell access is logged in order:
//   '1' / '0'  a status port read with bit 0 set / clear
//   'L'        a cell read        'S'  a cell store      'B'  a block fill
//   'c' / 'i'  interrupts disabled / restored
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "console/screen.h"
#include "pcsim/machine.h"
#include "platform/platform.h"
#include "tests/console/attached_machine.h"

namespace {

std::string events;
bool logging = false;

}  // namespace

extern "C" {
uint8_t __real__ZN8platform6InByteEt(uint16_t port);
uint16_t __real__ZN8platform8PeekWordEtt(uint16_t seg, uint16_t off);
void __real__ZN8platform8PokeWordEttt(uint16_t seg, uint16_t off, uint16_t value);
void __real__ZN8platform12FarFillWordsEtttt(uint16_t seg, uint16_t off, uint16_t value, uint16_t count);
uint16_t __real__ZN8platform19SaveFlagsAndDisableEv();
void __real__ZN8platform12RestoreFlagsEt(uint16_t flags);

uint8_t __wrap__ZN8platform6InByteEt(uint16_t port) {
    const uint8_t value = __real__ZN8platform6InByteEt(port);
    if (logging && port == statusPort) events += (value & 1) ? '1' : '0';
    return value;
}
uint16_t __wrap__ZN8platform8PeekWordEtt(uint16_t seg, uint16_t off) {
    if (logging && seg == videoSegment) events += 'L';
    return __real__ZN8platform8PeekWordEtt(seg, off);
}
void __wrap__ZN8platform8PokeWordEttt(uint16_t seg, uint16_t off, uint16_t value) {
    if (logging && seg == videoSegment) events += 'S';
    __real__ZN8platform8PokeWordEttt(seg, off, value);
}
void __wrap__ZN8platform12FarFillWordsEtttt(uint16_t seg, uint16_t off, uint16_t value, uint16_t count) {
    if (logging && seg == videoSegment) events += 'B';
    __real__ZN8platform12FarFillWordsEtttt(seg, off, value, count);
}
uint16_t __wrap__ZN8platform19SaveFlagsAndDisableEv() {
    if (logging) events += 'c';
    return __real__ZN8platform19SaveFlagsAndDisableEv();
}
void __wrap__ZN8platform12RestoreFlagsEt(uint16_t flags) {
    if (logging) events += 'i';
    __real__ZN8platform12RestoreFlagsEt(flags);
}
}

namespace {

std::string Logged(const std::function<void()>& run) {
    events.clear();
    logging = true;
    run();
    logging = false;
    return events;
}

struct Writer {
    const char* name;
    std::function<void()> run;  // touches 12 cells
    const char* cellPattern;    // the log of one cell in the synchronised form
    const char* plainLog;
};

const char kText[] = "twelve cells";

const Writer kWriters[] = {
    {"FillCells", [] { FillCells(0, Cell('#', 0x70), 12); }, "c1*00*1Si", "B"},
    {"StoreText", [] { StoreText(160, kText, 12, 0x07); }, "c1*00*1Si", "SSSSSSSSSSSS"},
    {"StoreString", [] { StoreString(320, kText, 0x07); }, "c1*00*1Si", "SSSSSSSSSSSS"},
    {"StoreCell",
     [] {
         for (uint16_t i = 0; i < 12; ++i) StoreCell(uint16_t(480 + 2 * i), Cell('+', 7));
     },
     "c1*00*1Si", "SSSSSSSSSSSS"},
    // Waits before reading each source cell and again before storing it.
    {"MoveCells", [] { MoveCells(640, 160, 12); }, "c1*00*1L1*00*1Si", ""},
};

TEST(VideoWriters, SynchronisedFormStoresEachCellAtTheStartOfARetrace) {
    AttachedMachine a(*pcsim::Profile::Named("cga-xt"));
    SetUpDisplay();
    ASSERT_EQ(needsRetraceSync, 0xFF);
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        const std::string log = Logged(w.run);
        EXPECT_TRUE(std::regex_match(log, std::regex(std::string("(") + w.cellPattern + "){12}"))) << log;
    }
    EXPECT_EQ(a.machine.ScreenLine(4).substr(0, 12), kText);
}

TEST(VideoWriters, PlainFormNeverReadsTheStatusPort) {
    AttachedMachine a;
    SetUpDisplay();
    ASSERT_EQ(needsRetraceSync, 0);
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(Logged(w.run), w.plainLog);
    }
    EXPECT_EQ(a.machine.ScreenLine(4).substr(0, 12), kText);
}

}  // namespace
