// A copy of some bytes that ends exactly at an inaccessible page, so that a
// reader that looks one byte too far crashes the test instead of passing.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

class GuardedBuffer {
public:
    explicit GuardedBuffer(const std::vector<uint8_t>& bytes) : size_(bytes.size()) {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        dataPages_ = (size_ + page_ - 1) / page_ + 1;
        mapped_ = static_cast<uint8_t*>(
            mmap(nullptr, (dataPages_ + 1) * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (mapped_ == MAP_FAILED) std::abort();
        if (mprotect(mapped_ + dataPages_ * page_, page_, PROT_NONE) != 0) std::abort();
        data_ = mapped_ + dataPages_ * page_ - size_;
        if (size_) std::memcpy(data_, bytes.data(), size_);
    }
    ~GuardedBuffer() { munmap(mapped_, (dataPages_ + 1) * page_); }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    size_t size_;
    size_t page_ = 0;
    size_t dataPages_ = 0;
    uint8_t* mapped_ = nullptr;
    uint8_t* data_ = nullptr;
};
