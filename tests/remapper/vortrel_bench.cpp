// The resident remapper's two figures, printed as a table: its footprint in
// memory, and the guest instructions its keyboard filter adds to an INT 16h
// request (the same scripted requests on a machine with and without VORTREL).
#include <cstdio>
#include <functional>

#include "tests/remapper/vortrel_fixture.h"
#include "tests/remapper/vortrel_model.h"

using vortrel::test::FindCopy;
using vortrel::test::Vortrel;

namespace {

constexpr unsigned ORIGINAL_FOOTPRINT = 2576;
constexpr unsigned FOOTPRINT_TARGET = 2048;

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

struct Request {
    const char* name;
    uint16_t key;   // 0: none waiting
    uint8_t function;
    unsigned target;
};

}  // namespace

int main() {
    Vortrel with;
    with.Install({{0, 0x3C00}});
    Vortrel without;
    const auto copy = FindCopy(with.m);
    unsigned footprint = 0;
    for (const auto& mcb : with.m.Mcbs())
        if (mcb.owner == copy.psp) footprint += mcb.size * 16u;

    std::printf("%-54s %10s %10s %10s\n", "figure", "measured", "target", "original");
    std::printf("%-54s %10u %10u %10u\n", "resident footprint, bytes with the PSP", footprint, FOOTPRINT_TARGET,
                ORIGINAL_FOOTPRINT);
    const Request requests[] = {
        {"INT 16h 01h, no key waiting", 0, 0x01, 40},
        {"INT 16h 00h, letter a", 0x1E61, 0x00, 150},
        {"INT 16h 00h, F1 substituted", 0x3B00, 0x00, 600},
    };
    for (const Request& q : requests) {
        auto prepare = [&](Vortrel& v) {
            return [&v, &q] {
                if (q.key) v.m.PressKey(q.key);
            };
        };
        const uint64_t plain = Measure(without.m, prepare(without), q.function);
        const uint64_t filtered = Measure(with.m, prepare(with), q.function);
        char label[64];
        std::snprintf(label, sizeof label, "%s, instructions added", q.name);
        std::printf("%-54s %10lld %10u %10s\n", label, static_cast<long long>(filtered - plain), q.target, "-");
    }

    // A million requests against the model; a difference is printed with
    // its seed and step.
    constexpr uint32_t MODEL_SEED = 1;
    constexpr uint64_t MODEL_REQUESTS = 1000000;
    const std::string difference = vortrel::test::RunAgainstModel(MODEL_SEED, MODEL_REQUESTS);
    char label[64];
    std::snprintf(label, sizeof label, "model run, seed %u, %llu requests: differences", MODEL_SEED,
                  static_cast<unsigned long long>(MODEL_REQUESTS));
    std::printf("%-54s %10d %10d %10s\n", label, difference.empty() ? 0 : 1, 0, "-");
    if (!difference.empty()) std::printf("%s\n", difference.c_str());
    return difference.empty() ? 0 : 1;
}
