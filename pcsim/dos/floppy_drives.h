// The floppy drives as DOS sees them: none, one or two units, each holding a
// diskette (a host directory) or none. With one unit, A: and B: share it and
// the letter used last is the one it stands for (the phantom drive).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace pcsim::detail {

struct Diskette {
    std::filesystem::path directory;
    bool writeProtected = false;
};

class FloppyDrives {
public:
    explicit FloppyDrives(int units) : units_(units) {}

    int Units() const { return units_; }
    // The unit (0, 1) behind a drive number (0 A:), or -1.
    int Unit(int driveNumber) const {
        if (units_ == 0 || driveNumber < 0 || driveNumber > 1) return -1;
        return units_ == 1 ? 0 : driveNumber;
    }
    const std::optional<Diskette>& Disk(int unit) const { return disks_[size_t(unit)]; }
    void Insert(int unit, Diskette disk) { disks_[size_t(unit)] = std::move(disk); }
    void Eject(int unit) { disks_[size_t(unit)].reset(); }
    // One unit with two letters: the one that used it last (1 A:, 2 B:).
    uint8_t PhantomLetter() const { return phantomLetter_; }
    void SetPhantomLetter(uint8_t letter) { phantomLetter_ = letter; }

private:
    int units_;
    std::array<std::optional<Diskette>, 2> disks_;
    uint8_t phantomLetter_ = 1;
};

}  // namespace pcsim::detail
