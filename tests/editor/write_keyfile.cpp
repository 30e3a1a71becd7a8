// Writes a key file the way a user would: MORVANE.EXE in pcsim, keys typed,
// F1 set to "F2" and F12 to "White Home", saved with F10. The file is copied
// to the path given, for the cross-check of the remapper in DOSBox.
//   editor_write_keyfile OUTPUT
#include <cstdio>
#include <fstream>

#include "tests/editor/editor_session.h"

using namespace editor_test;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    EditorSession s;
    s.Start(" CROSS.KEY");
    s.Type("written in pcsim");
    s.Press({ENTER});
    s.Press({ENTER});                          // F1
    s.Press(std::vector<uint16_t>(26, DOWN));  // substitute 26: F2
    s.Press({ENTER});
    s.Press(std::vector<uint16_t>(11, DOWN));  // F12
    s.Press({ENTER, ENTER});                   // substitute 0: White Home
    s.Press({F10, ENTER});
    const auto file = s.File("CROSS.KEY");
    if (!s.Exited() || s.Last().exitCode != 0 || !file || file->size() != 212) {
        std::fprintf(stderr, "the editor did not save the key file: %s\n", s.Last().error.c_str());
        return 1;
    }
    std::ofstream(argv[1], std::ios::binary) << *file;
    return 0;
}
