// The interrupt controller (ports 20h and 21h).
#pragma once

#include <cstdint>

namespace pcsim::detail {

struct Pic {
    uint8_t irr = 0;       // requests not yet acknowledged
    uint8_t isr = 0;       // in service until an EOI
    uint8_t imr = 0;       // masked lines (port 21h)
    bool readIsr = false;  // OCW3: port 20h reads the in-service register, else requests
    void Raise(int irq) { irr |= uint8_t(1u << irq); }
    // Highest-priority request that may interrupt now, or -1.
    int Pending() const;
    void Acknowledge(int irq);
    void WriteCommand(uint8_t value);
    uint8_t ReadCommand() const { return readIsr ? isr : irr; }
};

}  // namespace pcsim::detail
