// A pcsim machine that the console's platform calls go to, with the display
// set up on it. Display setup runs once per process; every machine here has
// the same (default VGA, 80 x 25) profile, so the state it found holds for each.
#pragma once

#include <string>

#include "console/screen.h"
#include "tests/console/attached_machine.h"

class ScreenMachine : public AttachedMachine {
public:
    ScreenMachine() {
        InitDisplay();
        attribute = 0x07;
        ClearScreen();
    }

    // Row r of the screen with trailing blanks cut.
    std::string Line(int r) const {
        std::string text = machine.ScreenLine(r);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};
