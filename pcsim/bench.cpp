// Benchmark (not a test): guest instructions per second for a real program.
//   pcsim_bench [--keys HEX,HEX...] PROGRAM.EXE [COMMAND TAIL]
// Runs the program again and again on one machine (each key pressed when the
// program waits for one) for about two seconds of wall time and prints the rate, with the
// video stores it made.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pcsim/machine.h"

int main(int argc, char** argv) {
    std::vector<uint16_t> keys;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--keys") {
        for (const char* p = argv[2]; *p;) {
            char* end = nullptr;
            keys.push_back(static_cast<uint16_t>(std::strtoul(p, &end, 16)));
            p = *end == ',' ? end + 1 : end;
        }
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: pcsim_bench [--keys HEX,HEX...] PROGRAM [COMMAND TAIL]\n");
        return 2;
    }
    std::string tail;
    for (int i = first + 1; i < argc; i++) tail += std::string(" ") + argv[i];
    pcsim::Machine m;
    m.PutHostFile("BENCH.EXE", argv[first]);
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    int runs = 0;
    while (seconds < 2.0) {
        auto start = Clock::now();
        pcsim::RunResult r = m.Run("C:\\BENCH.EXE", tail);
        for (size_t k = 0; r.stop == pcsim::Stop::WaitingForInput && k < keys.size(); k++) {
            m.PressKey(keys[k]);
            r = m.Resume();
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        runs++;
        if (r.stop != pcsim::Stop::Exited) {
            std::fprintf(stderr, "run %d: %s %s\n", runs, pcsim::StopName(r.stop), r.error.c_str());
            return 1;
        }
        m.TakeOutput();
    }
    double ips = double(m.Instructions()) / seconds;
    std::printf("%s%s\n", argv[first], tail.c_str());
    std::printf("runs: %d, guest instructions: %llu, video stores: %llu\n", runs,
                static_cast<unsigned long long>(m.Instructions()), static_cast<unsigned long long>(m.VideoStores()));
    std::printf("guest instructions per second: %.1f million\n", ips / 1e6);
    return 0;
}
