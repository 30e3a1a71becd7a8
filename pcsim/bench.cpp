// Benchmark (not a test): guest instructions per second for a real program.
//   pcsim_bench PROGRAM.EXE [COMMAND TAIL]
// Runs the program again and again on one machine for about two seconds of
// wall time and prints the rate, with the video stores it made.
#include <chrono>
#include <cstdio>
#include <string>

#include "pcsim/machine.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pcsim_bench PROGRAM [COMMAND TAIL]\n");
        return 2;
    }
    std::string tail;
    for (int i = 2; i < argc; i++) tail += std::string(" ") + argv[i];
    pcsim::Machine m;
    m.PutHostFile("BENCH.EXE", argv[1]);
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    int runs = 0;
    while (seconds < 2.0) {
        auto start = Clock::now();
        pcsim::RunResult r = m.Run("C:\\BENCH.EXE", tail);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        runs++;
        if (r.stop != pcsim::Stop::Exited) {
            std::fprintf(stderr, "run %d: %s %s\n", runs, pcsim::StopName(r.stop), r.error.c_str());
            return 1;
        }
        m.TakeOutput();
    }
    double ips = double(m.Instructions()) / seconds;
    std::printf("%s%s\n", argv[1], tail.c_str());
    std::printf("runs: %d, guest instructions: %llu, video stores: %llu\n", runs,
                static_cast<unsigned long long>(m.Instructions()), static_cast<unsigned long long>(m.VideoStores()));
    std::printf("guest instructions per second: %.1f million\n", ips / 1e6);
    return 0;
}
