// Host backend of the platform seam: the calls declared in platform.h, served by
// a pcsim machine.
// A test attaches a machine (platform::host::Attach) before it calls portable code.
// Implemented in host_backend/backend.cpp (library platform_host).
#pragma once

namespace pcsim {
class Machine;
}

namespace platform {

class ServiceBuffer {
public:
    ServiceBuffer(void* data, uint16_t bytes, BufferUse use);
    ~ServiceBuffer();
    ServiceBuffer(const ServiceBuffer&) = delete;
    ServiceBuffer& operator=(const ServiceBuffer&) = delete;
    uint16_t Segment() const { return seg_; }
    uint16_t Offset() const { return off_; }

private:
    void* data_;
    uint16_t bytes_;
    BufferUse use_;
    uint16_t seg_, off_;
};

namespace host {
// Serve every platform call from this machine (nullptr detaches).
void Attach(pcsim::Machine* machine);
pcsim::Machine* Attached();
}  // namespace host

}  // namespace platform
