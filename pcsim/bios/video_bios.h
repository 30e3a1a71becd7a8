// The video BIOS: INT 10h's text modes, cursor, scrolling and teletype, the
// mode numbers of the graphics modes, and the video words of the BIOS data
// area that programs read.
#pragma once

#include <cstdint>

namespace pcsim::detail {

struct Core;

// What the BIOS knows of the screen lives where programs look for it: the
// BIOS data area and the CRT controller's registers (Crtc); video memory is
// guest memory. This class holds only what no guest sees (the bells rung)
// and reaches the rest through the core.
class VideoBios {
public:
    explicit VideoBios(Core& core) : c_(core) {}

    // The profile's mode and rows, the cursor's shape, the screen blank.
    void Init();
    void Service();  // INT 10h
    // A character through the teleprinter: BEL rings, BS, CR and LF move
    // the cursor, the bottom line scrolls.
    void Teletype(uint8_t ch);
    // The active page's segment in video memory.
    uint16_t Segment() const;
    uint32_t Bells() const { return bells_; }

private:
    uint16_t ActivePageStart() const;
    void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);
    void Scroll(int lines, uint8_t attr, int top, int left, int bottom, int right);
    // A mode's common part: page 0 shown, every page's cursor at the top
    // left, video memory blanked when clear is set (SetVideoMode sets the
    // mode's geometry first).
    void SetTextMode(uint8_t mode, bool clear);
    void SetVideoMode(uint8_t request);  // INT 10h AH=00h
    bool IsTextMode() const;             // modes 0 to 3 and 7

    Core& c_;
    uint32_t bells_ = 0;  // BEL characters written through the teletype
};

}  // namespace pcsim::detail
