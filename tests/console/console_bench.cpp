// Cost of the console's screen output in the DOS build under pcsim: guest
// instructions and video memory stores of one operation, measured between
// two key waits of DISPROBE (CONPROBE for the line input field) and less
// those of the same run doing nothing. Plain writers on a VGA profile,
// synchronised ones on a PC XT colour adapter, where every cell waits for a
// horizontal retrace.
#include <cstdint>
#include <cstdio>

#include "pcsim/machine.h"
#include "tests/console/between_waits.h"

namespace {

struct Fixture {
    const char* hostExe;
    const char* dosName;
    const char* idle;  // the scenario that only waits
};
const Fixture display = {DISPROBE_EXE, "DISPROBE.EXE", " NONE"};
const Fixture services = {CONPROBE_EXE, "CONPROBE.EXE", " WAIT"};

WaitCost Between(const Fixture& f, const char* scenario, const char* profile) {
    return BetweenKeyWaits(f.hostExe, f.dosName, scenario, *pcsim::Profile::Named(profile));
}

}  // namespace

int main() {
    struct Row {
        const char* name;
        const char* scenario;
        const char* profile;
        const Fixture& fixture = display;
    };
    const Row rows[] = {
        {"ClearScreen 80 x 25, plain", " CLEAR", "vga"},
        {"ClearScreen 80 x 25, synchronised", " CLEAR", "cga-xt"},
        {"RenderTemplate, full-screen box, plain", " BOX", "vga"},
        {"RenderTemplate, full-screen box, synchronised", " BOX", "cga-xt"},
        {"WriteRun of 30 characters, plain", " RUN", "vga"},
        {"WriteRun of 30 characters, synchronised", " RUN", "cga-xt"},
        {"EditLine, one redraw of a 70-place field", " FIELD", "vga", services},
    };
    std::printf("%-48s %14s %14s\n", "operation", "instructions", "video stores");
    int failures = 0;
    for (const Row& r : rows) {
        const WaitCost op = Between(r.fixture, r.scenario, r.profile);
        const WaitCost none = Between(r.fixture, r.fixture.idle, r.profile);
        if (!op.ok || !none.ok) {
            std::printf("%-48s %s did not reach its key waits\n", r.name, r.fixture.dosName);
            ++failures;
            continue;
        }
        std::printf("%-48s %14lld %14lld\n", r.name,
                    static_cast<long long>(op.instructions) - static_cast<long long>(none.instructions),
                    static_cast<long long>(op.stores) - static_cast<long long>(none.stores));
    }
    return failures == 0 ? 0 : 1;
}
