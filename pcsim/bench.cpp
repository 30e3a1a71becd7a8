// Benchmark (not a test): pcsim's speed and memory with real programs.
//   pcsim_bench [--keys HEX,HEX...] [--host-calls HOSTCALL.EXE] [--idle SECONDS]
//               PROGRAM.EXE [COMMAND TAIL]
// Runs the program again and again on one machine (each key pressed when the
// program waits for one) for about two seconds of wall time and prints the
// rate, with the video stores it made. --host-calls runs the interrupt-helper
// fixture for a million BIOS and DOS calls and prints their rate; --idle lets
// the program wait for input that long in virtual time. Each part prints the
// process's peak memory so far.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "pcsim/cli/option_values.h"
#include "pcsim/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double PeakMb() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: pcsim_bench [--keys HEX,HEX...] [--host-calls HOSTCALL.EXE] [--idle SECONDS]\n"
                 "                   PROGRAM [COMMAND TAIL]\n");
    return 2;
}

// Guest instructions per second for the program, keys pressed as it waits.
int InstructionRate(const char* program, const std::string& tail, const std::vector<uint16_t>& keys) {
    pcsim::Machine m;
    m.PutHostFile("BENCH.EXE", program);
    double seconds = 0;
    int runs = 0;
    while (seconds < 2.0) {
        auto start = Clock::now();
        pcsim::RunResult r = m.Run("C:\\BENCH.EXE", tail);
        for (size_t k = 0; r.stop == pcsim::Stop::WaitingForInput && k < keys.size(); k++) {
            m.PressKey(keys[k]);
            r = m.Resume();
        }
        seconds += Since(start);
        runs++;
        if (r.stop != pcsim::Stop::Exited) {
            std::fprintf(stderr, "run %d: %s %s\n", runs, pcsim::StopName(r.stop), r.error.c_str());
            return 1;
        }
        m.TakeOutput();
    }
    std::printf("%s%s\n", program, tail.c_str());
    std::printf("runs: %d, guest instructions: %llu, video stores: %llu\n", runs,
                static_cast<unsigned long long>(m.Instructions()), static_cast<unsigned long long>(m.VideoStores()));
    std::printf("guest instructions per second: %.1f million (peak memory %.1f MB)\n",
                double(m.Instructions()) / seconds / 1e6, PeakMb());
    return 0;
}

// A million calls of INT 21h and INT 10h through the DOS programs' helper.
int HostCallRate(const char* fixture) {
    auto start = Clock::now();
    pcsim::ProgramResult p = pcsim::RunProgram(fixture, " 1000");
    double seconds = Since(start);
    if (p.run.stop != pcsim::Stop::Exited || p.output.rfind("calls=1000000 ", 0) != 0) {
        std::fprintf(stderr, "host calls: %s %s%s\n", pcsim::StopName(p.run.stop), p.run.error.c_str(),
                     p.output.c_str());
        return 1;
    }
    std::printf("host calls per second: %.0f thousand (1,000,000 in %.2f s, peak memory %.1f MB)\n",
                1e6 / seconds / 1e3, seconds, PeakMb());
    return 0;
}

// The program waiting for input (peeking or halted) for that long.
int IdleRun(const char* program, const std::string& tail, int virtualSeconds) {
    pcsim::Machine m;
    m.PutHostFile("BENCH.EXE", program);
    auto start = Clock::now();
    pcsim::RunResult r = m.Run("C:\\BENCH.EXE", tail);
    uint64_t before = m.Instructions();
    for (int s = 0;
         s < virtualSeconds && (r.stop == pcsim::Stop::WaitingForInput || r.stop == pcsim::Stop::TimeReached); s++)
        r = m.AdvanceTime(1000);
    if (r.stop != pcsim::Stop::WaitingForInput && r.stop != pcsim::Stop::TimeReached) {
        std::fprintf(stderr, "idle run: %s %s\n", pcsim::StopName(r.stop), r.error.c_str());
        return 1;
    }
    std::printf(
        "idle run: %d s of virtual time waiting for input, %llu guest instructions, %.2f s, "
        "peak memory %.1f MB\n",
        virtualSeconds, static_cast<unsigned long long>(m.Instructions() - before), Since(start), PeakMb());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<uint16_t> keys;
    const char* hostCalls = nullptr;
    int idleSeconds = 0;
    int first = 1;
    std::string error;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] == '-'; first += 2) {
        std::string option = argv[first];
        if (first + 1 >= argc) error = option + " needs a value";
        else if (option == "--keys") {
            auto list = pcsim::cli::ParseKeyList(option, argv[first + 1], &error);
            if (list) keys.insert(keys.end(), list->begin(), list->end());
        } else if (option == "--host-calls") {
            hostCalls = argv[first + 1];
        } else if (option == "--idle") {
            auto seconds = pcsim::cli::ParseCount(option, argv[first + 1], "seconds", 86400, &error);
            if (seconds) idleSeconds = int(*seconds);
        } else {
            error = "unknown option " + option;
        }
        if (!error.empty()) {
            std::fprintf(stderr, "pcsim_bench: %s\n", error.c_str());
            return 2;
        }
    }
    if (argc <= first) return Usage();
    std::string tail;
    for (int i = first + 1; i < argc; i++) tail += std::string(" ") + argv[i];
    try {
        if (int e = InstructionRate(argv[first], tail, keys)) return e;
        if (hostCalls)
            if (int e = HostCallRate(hostCalls)) return e;
        if (idleSeconds > 0) return IdleRun(argv[first], tail, idleSeconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pcsim_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
