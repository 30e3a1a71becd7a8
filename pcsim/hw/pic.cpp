// The interrupt controller as the BIOS and resident programs use it: request,
// in-service and mask registers, non-specific EOI, OCW3 register reads.
#include "pcsim/hw/pic.h"

namespace pcsim::detail {

int Pic::Pending() const {
    uint8_t ready = uint8_t(irr & ~imr);
    for (int irq = 0; irq < 8; irq++) {
        if (isr & (1u << irq)) return -1;  // same or higher priority in service
        if (ready & (1u << irq)) return irq;
    }
    return -1;
}

void Pic::Acknowledge(int irq) {
    irr &= uint8_t(~(1u << irq));
    isr |= uint8_t(1u << irq);
}

void Pic::WriteCommand(uint8_t value) {
    if ((value & 0xE0) == 0x20 && !(value & 0x08)) {  // OCW2 EOI
        if (value & 0x40) {
            isr &= uint8_t(~(1u << (value & 7)));  // specific
        } else {
            for (int irq = 0; irq < 8; irq++)
                if (isr & (1u << irq)) {
                    isr &= uint8_t(~(1u << irq));
                    break;
                }
        }
    } else if ((value & 0x18) == 0x08) {  // OCW3
        if (value & 0x02) readIsr = value & 0x01;
    }
}

}  // namespace pcsim::detail
