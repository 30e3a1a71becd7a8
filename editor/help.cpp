// MORVANE /?: what the editor does, its command line, its keys and exit codes.
#include "editor/editor.h"
#include "console/dos_output.h"

namespace {

// The literals join into one string, and each line carries its own CR LF, the DOS line ending. The
// 48 is typed in, 12 keys times four states (alone, Shift, Ctrl, Alt), so a change to the key list
// needs one here too.
constexpr char USAGE[] =
    "MORVANE edits key files for VORTREL: a description and, for each of the 48\r\n"
    "function keys (F1 to F12, alone or with Shift, Ctrl or Alt), the key it\r\n"
    "shall produce.\r\n"
    "\r\n"
    "  MORVANE file      edits the key file (a new one when it does not exist)\r\n"
    "  MORVANE           asks for the file name first\r\n"
    "  MORVANE /?        shows this text\r\n"
    "\r\n"
    "Keys: arrows, PgUp, PgDn, keypad Home and End choose, Enter takes, F10\r\n"
    "saves, Esc leaves without saving.\r\n"
    "\r\n"
    "Exit codes (IF ERRORLEVEL):\r\n"
    "  0  saved, or left without saving; /?\r\n"
    "  1  the file name is invalid, or Esc after a failed save\r\n"
    "See MORVANE.TXT. MIT licence: LICENSE.TXT.\r\n";

}  // namespace

uint16_t ShowEditorHelp() {
    WriteText(USAGE);
    // The exit code that USAGE lists for /?; the two must change together.
    return 0;
}
