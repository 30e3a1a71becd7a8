// DOS as the shell calls it: INT 21h functions issued from the host, as
// COMMAND.COM would issue them, with names and buffers in the machine's
// scratch area. Each call returns DOS's error code (0: success), so that
// hooks and DOS's own rules see the shell's work like any program's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pcsim/machine.h"
#include "platform/interrupt_vectors.h"

namespace pcsim::cli {

class ShellDos {
public:
    explicit ShellDos(Machine& m) : m_(m) {}

    int Open(const std::string& name, uint8_t mode, uint16_t* handle);
    int Create(const std::string& name, uint16_t* handle, uint8_t attributes = 0);
    int Close(uint16_t handle);
    // Up to max bytes (at most 32 KiB) into out; empty at the end of the file.
    int Read(uint16_t handle, std::string* out, uint16_t max = 0x8000);
    // Writes all of bytes; *written (when given) says how many went out.
    int Write(uint16_t handle, std::string_view bytes, size_t* written = nullptr);
    int SeekToEnd(uint16_t handle);
    int Duplicate(uint16_t handle, uint16_t* copy);
    int ForceDuplicate(uint16_t handle, uint16_t target);
    int Delete(const std::string& name);
    int Rename(const std::string& from, const std::string& to);
    int Attributes(const std::string& name, uint16_t* attributes);
    int SetAttributes(const std::string& name, uint16_t attributes);
    // The free bytes of drive C:.
    int FreeBytes(uint64_t* bytes);
    int DeviceInfo(uint16_t handle, uint16_t* info);

    struct Entry {
        std::string name;
        uint8_t attributes;
        uint32_t size;
        uint16_t time, date;  // as DOS keeps them in the directory
    };
    // Find first and next over the pattern; the error of find first when
    // nothing matches (2 or 18 as DOS gives it, 3 for a missing directory).
    int Find(const std::string& pattern, uint8_t attributes, std::vector<Entry>* entries);

private:
    Regs Call(Regs r) { return m_.Interrupt(DOS_INTERRUPT, r); }
    static bool Failed(const Regs& r) { return r.flags & 1; }
    // Puts a NUL-ended name at offset in the scratch segment.
    void PutName(uint16_t offset, const std::string& name);

    Machine& m_;
};

}  // namespace pcsim::cli
