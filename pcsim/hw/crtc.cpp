// The CRT controller's ports: index, data and the status port's retrace bits.
#include "pcsim/hw/crtc.h"

namespace pcsim::detail {
namespace {

constexpr uint16_t kIndexPort = 0, kDataPort = 1, kStatusPort = 6;
// Horizontal timing of the text display in time units: a 63.5 us line with
// the last 9 us in retrace; vertical retrace in the last 1.4 ms of 16.7 ms.
constexpr uint64_t kLine = 635, kLineRetrace = 90;
constexpr uint64_t kFrame = 166'833, kFrameRetrace = 14'000;

}  // namespace

uint8_t Crtc::Read(uint16_t offset, uint64_t t) const {
    if (offset == kDataPort) return index_ < registers_.size() ? registers_[index_] : 0xFF;
    if (offset == kIndexPort) return index_;
    if (offset == kStatusPort) {
        // Follows the instruction count, so retrace waits end in any time mode.
        uint8_t status = 0;
        if (t % kLine >= kLine - kLineRetrace) status |= 0x01;
        if (t % kFrame >= kFrame - kFrameRetrace) status |= 0x09;
        return status;
    }
    return 0xFF;
}

void Crtc::Write(uint16_t offset, uint8_t value) {
    if (offset == kIndexPort) index_ = value & 0x1F;
    else if (offset == kDataPort && index_ < registers_.size()) registers_[index_] = value;
}

}  // namespace pcsim::detail
