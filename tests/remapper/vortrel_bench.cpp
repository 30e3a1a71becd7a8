// The resident remapper's figures, printed as a table beside their targets:
// its footprint in memory (on a machine that offers upper memory: what
// conventional memory keeps, and the upper block), the guest instructions its hooks add to an INT 16h
// request and to a timer tick (the same scripted requests on a machine with
// and without VORTREL), a one-second wait for a key, the private stack's
// high-water mark and a million requests checked against the model.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "remapper/remapper.h"
#include "tests/remapper/vortrel_fixture.h"
#include "tests/remapper/vortrel_model.h"

using vortrel::test::FindCopy;
using vortrel::test::Map;
using vortrel::test::Vortrel;

namespace {

constexpr unsigned FOOTPRINT_TARGET = 1600;
constexpr uint64_t UNITS_PER_SECOND = 10'000'000;  // pcsim: guest instructions per virtual second
constexpr uint64_t PIT_HZ = 1193181;

// One line of the table; "before": the figure of the build before the
// filter's rework, measured the same way.
void Row(const char* figure, long long measured, const char* target, const char* before = "-") {
    std::printf("%-58s %10lld %10s %10s\n", figure, measured, target, before);
}

constexpr uint16_t UPPER_MEMORY = 0xA000;

// Free bytes of conventional memory, counted in the memory chain.
long long FreeConventionalBytes(const pcsim::Machine& m) {
    long long bytes = 0;
    for (const auto& mcb : m.Mcbs())
        if (mcb.segment < UPPER_MEMORY && mcb.owner == 0) bytes += mcb.size * 16LL;
    return bytes;
}

// Conventional memory that an install with these words in front of the key
// file's name keeps (free before minus free after), and the size of the
// copy's block when it lies in upper memory (0 otherwise).
struct Placement {
    long long conventionalKept, upperBlock;
};
Placement PlaceCopy(const std::string& words) {
    Vortrel v;
    const long long freeBefore = FreeConventionalBytes(v.m);
    v.Install({{0, 0x3C00}}, "KEYS.KBD", {}, words);
    const auto copy = FindCopy(v.m);
    long long upper = 0;
    for (const auto& mcb : v.m.Mcbs())
        if (mcb.owner == copy.psp && mcb.segment >= UPPER_MEMORY) upper += mcb.size * 16LL;
    return {freeBefore - FreeConventionalBytes(v.m), upper};
}

// Instructions of one request; a timer tick inside the window would count
// its handler too, so such a run is measured again after the tick.
uint64_t Measure(pcsim::Machine& m, const std::function<void()>& prepare, uint8_t function) {
    for (;;) {
        prepare();
        const uint64_t ticks = m.Ticks(), before = m.Instructions();
        pcsim::Regs r;
        r.ax = static_cast<uint16_t>(function << 8);
        m.Interrupt(0x16, r);
        const uint64_t spent = m.Instructions() - before;
        if (m.Ticks() == ticks) return spent;
    }
}

// Instructions of `ticks` timer ticks with no program running.
uint64_t TickInstructions(pcsim::Machine& m, uint32_t ticks) {
    const uint64_t before = m.Instructions();
    m.AdvanceTicks(ticks);
    return m.Instructions() - before;
}

// Instructions of a plain read that waits about a second: the key arrives 18
// ticks on.
uint64_t OneSecondWait(pcsim::Machine& m) {
    m.AdvanceTicks(1);
    const uint64_t before = m.Instructions();
    m.QueueKeys({0x1E61}, 18);
    pcsim::Regs r;
    m.Interrupt(0x16, r);
    return m.Instructions() - before;
}

// The time unit at which the next timer tick is raised.
uint64_t NextTickAt(const pcsim::Machine& m) { return (m.Ticks() + 1) * 65536 * UNITS_PER_SECOND / PIT_HZ; }

// The deepest use of the private stack over F1 reads during which a timer
// tick arrives, at every instruction of the read in turn: the stack is filled
// with a pattern before each read and scanned from its floor afterwards.
unsigned StackHighWater(Vortrel& v) {
    const auto copy = FindCopy(v.m);
    const uint16_t floor = Map()["PrivateStack"];
    constexpr uint16_t BYTES = PRIVATE_STACK_BYTES;
    unsigned deepest = 0;
    for (uint64_t into = 0; into < 400; ++into) {
        v.m.AdvanceTicks(1);
        for (uint16_t i = 0; i < BYTES; ++i) v.m.PokeByte(copy.data, static_cast<uint16_t>(floor + i), 0xA5);
        const uint64_t now = static_cast<uint64_t>(std::llround(v.m.VirtualMs() * (UNITS_PER_SECOND / 1000)));
        const uint64_t due = NextTickAt(v.m);
        if (due > now + into) v.m.Spend(due - now - into);
        v.m.PressKey(0x3B00);
        v.Read();
        uint16_t untouched = 0;
        while (untouched < BYTES && v.m.PeekByte(copy.data, static_cast<uint16_t>(floor + untouched)) == 0xA5)
            ++untouched;
        const unsigned used = BYTES - untouched;
        if (used > deepest) deepest = used;
    }
    return deepest;
}

struct Request {
    const char* name;
    Vortrel* machine;  // with VORTREL installed
    uint16_t key;      // 0: none waiting
    uint8_t function;
    const char* target;
    const char* before;
};

}  // namespace

int main() {
    Vortrel with;
    with.Install({{0, 0x3C00}});
    Vortrel identity;  // F1's slot holds F1
    identity.Install({});
    Vortrel without;
    const auto copy = FindCopy(with.m);
    unsigned footprint = 0;
    for (const auto& mcb : with.m.Mcbs())
        if (mcb.owner == copy.psp) footprint += mcb.size * 16u;

    std::printf("%-58s %10s %10s %10s\n", "figure", "measured", "target", "before");
    char target[16];
    std::snprintf(target, sizeof target, "%u", FOOTPRINT_TARGET);
    Row("resident footprint, bytes with the PSP", footprint, target, "2048");
    // "before": the install as it was, in place, which /L still makes.
    const Placement plain = PlaceCopy(""), low = PlaceCopy("/L ");
    const std::string keptLow = std::to_string(low.conventionalKept);
    Row("conventional memory kept, upper memory offered, bytes", plain.conventionalKept, "0", keptLow.c_str());
    Row("  the copy's upper memory block, bytes with the PSP", plain.upperBlock, "-", "0");

    // Added instructions: the same request on both machines, the difference.
    const Request requests[] = {
        {"INT 16h 01h, no key waiting", &with, 0, 0x01, "16", "32"},
        {"INT 16h 00h, letter a", &with, 0x1E61, 0x00, "110", "140"},
        {"INT 16h 00h, F1 substituted", &with, 0x3B00, 0x00, "210", "258"},
        {"INT 16h 00h, F1 whose slot holds F1", &identity, 0x3B00, 0x00, "-", "258"},
    };
    for (const Request& q : requests) {
        auto prepare = [&](Vortrel& v) {
            return [&v, &q] {
                if (q.key) v.m.PressKey(q.key);
            };
        };
        const uint64_t plain = Measure(without.m, prepare(without), q.function);
        const uint64_t filtered = Measure(q.machine->m, prepare(*q.machine), q.function);
        char label[80];
        std::snprintf(label, sizeof label, "%s, instructions added", q.name);
        Row(label, static_cast<long long>(filtered - plain), q.target, q.before);
    }

    // Ticks with nothing waiting: 100 of them on each machine.
    constexpr uint32_t TICKS = 100;
    const uint64_t idleWith = TickInstructions(with.m, TICKS), idleWithout = TickInstructions(without.m, TICKS);
    Row("timer tick, nothing waiting, instructions added", std::llround(double(idleWith - idleWithout) / TICKS), "8",
        "8");
    // The tick that resumes a callback waiting since a peek took F1.
    with.m.PressKey(0x3B00);
    with.Peek();
    with.m.AdvanceTicks(4);
    const uint64_t resume = TickInstructions(with.m, 1), plainTick = TickInstructions(without.m, 1);
    Row("timer tick resuming a waiting callback, instructions added", static_cast<long long>(resume - plainTick), "-",
        "63");
    with.Read();  // the fed key, so that the filter is idle again

    // A program that waits a second for a key with a plain read.
    const uint64_t waitWith = OneSecondWait(with.m), waitWithout = OneSecondWait(without.m);
    Row("1 s read waiting for a key, instructions without VORTREL", static_cast<long long>(waitWithout), "-");
    Row("1 s read waiting for a key, instructions with VORTREL", static_cast<long long>(waitWith), "-", "9884767");
    char permille[16];
    std::snprintf(permille, sizeof permille, "%.0f", 1.05 * double(waitWithout));
    Row("  the same, target: within 5% of without", static_cast<long long>(waitWith), permille);

    // pcsim has no keyboard interrupt (keys go straight into the BIOS
    // buffer), so only the tick nests inside the callback here.
    Row("private stack high-water mark, bytes (tick inside the F1 read)", StackHighWater(with), "600", "74");

    // A million requests against the model; a difference is printed with
    // its seed and step.
    constexpr uint32_t MODEL_SEED = 1;
    constexpr uint64_t MODEL_REQUESTS = 1000000;
    const std::string difference = vortrel::test::RunAgainstModel(MODEL_SEED, MODEL_REQUESTS);
    char label[80];
    std::snprintf(label, sizeof label, "model run, seed %u, %llu requests: differences", MODEL_SEED,
                  static_cast<unsigned long long>(MODEL_REQUESTS));
    Row(label, difference.empty() ? 0 : 1, "0");
    if (!difference.empty()) std::printf("%s\n", difference.c_str());
    return difference.empty() ? 0 : 1;
}
