// Terminal input to BIOS key codes: the byte sequences that xterm-like
// terminals (and tmux, and the Linux console) send, decoded into the codes a
// US PC keyboard's BIOS stores (scan code high, character low).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pcsim::cli {

class KeyDecoder {
public:
    // Feeds terminal bytes; complete keys come out of Take(). A lone ESC is
    // held until Flush() (called when no more bytes follow soon).
    void Feed(std::string_view bytes);
    void Flush();
    std::vector<uint16_t> Take();
    bool Pending() const { return !buffer_.empty(); }

private:
    size_t DecodeOne(std::string_view s, bool final);  // bytes used, 0: need more
    std::string buffer_;
    std::vector<uint16_t> keys_;
};

// The BIOS code of a printable or control character typed alone, with Alt.
uint16_t CharacterKey(unsigned char ch, bool alt);

}  // namespace pcsim::cli
