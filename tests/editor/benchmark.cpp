// Cost of one key press in the editor, measured in pcsim: video memory stores
// (cells written) and guest instructions from the key until the editor waits
// for the next one. F1 in the list does nothing and shows what reading a key
// and waiting for the next costs by itself (the wait polls the keyboard until
// pcsim sees the editor idle); the last column is the rest. Lines scrolled by
// the BIOS video service are not guest stores and do not count as cells.
#include <cstdio>
#include <functional>

#include "tests/editor/editor_session.h"

namespace {

using editor_test::EditorSession;
using namespace editor_test;

struct Scenario {
    const char* name;
    std::function<void(EditorSession&)> setUp;
    uint16_t key;
};

void ToList(EditorSession& s) {
    s.Start(" BENCH.KEY");
    s.Press({ENTER});
}

}  // namespace

int main() {
    const Scenario scenarios[] = {
        {"F1 in the list (reading a key, no action)", ToList, F1},
        {"Down inside the window", ToList, DOWN},
        {"Down at the bottom row (scroll)",
         [](EditorSession& s) {
             ToList(s);
             s.Press(std::vector<uint16_t>(9, DOWN));
         },
         DOWN},
        {"PgDn at the bottom row (redraw)",
         [](EditorSession& s) {
             ToList(s);
             s.Press({PGDN});
         },
         PGDN},
        {"typed character in the description", [](EditorSession& s) { s.Start(" BENCH.KEY"); }, CharKey('a')},
    };
    std::printf("%-44s %14s %14s %14s\n", "key", "cells written", "instructions", "beyond F1");
    int failures = 0;
    uint64_t baseline = 0;
    for (const Scenario& sc : scenarios) {
        EditorSession s;
        sc.setUp(s);
        if (!s.Waiting()) {
            std::printf("%-44s did not reach the key: %s\n", sc.name, s.Last().error.c_str());
            ++failures;
            continue;
        }
        const uint64_t stores = s.Machine().VideoStores();
        const uint64_t instructions = s.Machine().Instructions();
        s.Press({sc.key});
        const uint64_t spent = s.Machine().Instructions() - instructions;
        if (sc.key == F1) baseline = spent;
        std::printf("%-44s %14llu %14llu %14lld\n", sc.name,
                    static_cast<unsigned long long>(s.Machine().VideoStores() - stores),
                    static_cast<unsigned long long>(spent),
                    static_cast<long long>(spent) - static_cast<long long>(baseline));
    }
    return failures == 0 ? 0 : 1;
}
