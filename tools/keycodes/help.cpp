// KEYCODES /?: what the utility does, its command line and exit code.
#include "console/dos_output.h"
#include "tools/keycodes/help.h"

namespace {

// Holds the KEYCODES usage text and writes it with WriteText when ProgramMain finds /? as the
// first word, before the read timeout is installed. The help test matches its opening words and
// the /? line with its \r\n ends.
constexpr char USAGE[] =
    "KEYCODES shows the key codes a program receives through the BIOS keyboard\r\n"
    "service (scan code and character code, in hexadecimal).\r\n"
    "\r\n"
    "  KEYCODES [/E]                shows the code of each key pressed until Esc\r\n"
    "  KEYCODES [/E] [/P] code ...  stores each code (function 05h), reads it\r\n"
    "                               back and prints stored>read\r\n"
    "  KEYCODES /?                  shows this text\r\n"
    "\r\n"
    "  /E  reads and peeks with the enhanced functions 10h and 11h\r\n"
    "  /P  peeks three times before each read and adds what the peeks saw\r\n"
    "A read that gets no key within two seconds prints none.\r\n"
    "\r\n"
    "Exit code: 0.  See KEYCODES.TXT. MIT licence: LICENSE.TXT.\r\n";

}  // namespace

uint16_t ShowKeycodesHelp() {
    WriteText(USAGE);
    // ProgramMain returns this value unchanged, so it is the exit code.
    return 0;
}
