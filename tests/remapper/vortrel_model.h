// A model of what a program sees through INT 16h while VORTREL is resident,
// and a seeded random run that drives the real VORTREL in pcsim against it.
//
// The model knows only the key model and the rules a user can observe: the
// table's value replaces a remappable key, replacements do not chain, a peek
// sees the replacement at once, plain reads see the original keyboard's
// codes and extended reads the codes as stored (F11 and F12 reach a plain
// reader as what the plain functions make of their replacement), other keys
// pass untouched, a replaced key stays in the BIOS buffer as it was typed
// until a read takes it (so a buffer emptied behind the filter's back loses
// key and replacement alike), a pass-through or replacement holds only while
// its key is the next one, and a copy removed while it holds a replacement
// leaves that in the buffer in the key's place. The run stores random keys
// (function keys of every shift state, letters, grey and keypad keys, keys
// only the enhanced keyboard has, occasional full buffers), stuffs keys
// through 05h, issues reads and peeks with 00h, 01h, 10h and 11h in random
// order, runs flush loops (peek, and read while a key waits), empties the
// buffer behind the filter's back (also between a peek and the next peek and
// read), lets a program end between a peek and the next program's read,
// removes and installs the copy, lets timer ticks pass between them and, now
// and then, reads with an empty buffer while a key arrives a few ticks later.
// Every answer and the BIOS buffer after every step are compared with the
// model.
#pragma once

#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "keymodel/keycode.h"
#include "platform/bios_data.h"
#include "tests/remapper/vortrel_fixture.h"

namespace vortrel::test {

// The BIOS side as the model sees it: the key buffer and how the plain
// functions fold or drop what only the enhanced keyboard has.
class ModelBuffer {
public:
    static constexpr size_t kCapacity = 15;  // 16 slots, one always free

    bool Store(uint16_t code) {
        if (keys_.size() >= kCapacity) return false;
        keys_.push_back(code);
        return true;
    }
    // The next key becomes another, as a removed copy leaves a replacement.
    void ReplaceFront(uint16_t code) { keys_.front() = code; }
    // The key the next read of this kind gets; keys it cannot deliver are dropped.
    std::optional<uint16_t> Front(bool extended) {
        while (!keys_.empty()) {
            if (auto seen = Seen(keys_.front(), extended)) return seen;
            keys_.pop_front();
        }
        return std::nullopt;
    }
    std::optional<uint16_t> Take(bool extended) {
        auto key = Front(extended);
        if (key) keys_.pop_front();
        return key;
    }
    // Whether a read of this kind would find a key without dropping them all.
    bool HasKeyFor(bool extended) const {
        for (uint16_t k : keys_)
            if (Seen(k, extended)) return true;
        return false;
    }
    const std::deque<uint16_t>& Keys() const { return keys_; }

    // What function 00h/01h (extended false) or 10h/11h reports for a stored code.
    static std::optional<uint16_t> Seen(uint16_t code, bool extended) {
        if (extended) return code;
        if (PlainFunctionsDrop(code)) return std::nullopt;
        return PlainFunctionsCode(code);
    }

private:
    std::deque<uint16_t> keys_;
};

// VORTREL as a program sees it (on a BIOS with the extended functions).
class RemapperModel {
public:
    explicit RemapperModel(const RemapTable& table) : table_(table) {}

    ModelBuffer& Buffer() { return buffer_; }

    // Function 01h or 11h: the waiting key, or nothing. A replacement shows at once.
    std::optional<uint16_t> Peek(bool extended) {
        for (;;) {
            if (!installed_) return buffer_.Front(extended);
            if (buffer_.Keys().empty()) return std::nullopt;
            if (DecisionHolds()) return replaced_ ? replacement_ : *buffer_.Front(extended);
            Offer(extended);
        }
    }
    // Function 00h or 10h: the key, or nothing when the read would wait
    // (keys it cannot deliver are gone then, as they are for the BIOS).
    std::optional<uint16_t> Read(bool extended) {
        for (;;) {
            if (!installed_) return buffer_.Take(extended);
            if (buffer_.Keys().empty()) return std::nullopt;
            if (DecisionHolds()) {
                decided_.reset();
                if (!replaced_) return buffer_.Take(extended);
                buffer_.Take(true);  // the key as it was typed
                return replacement_;
            }
            Offer(extended);
        }
    }
    // Whether a read now gets a key without waiting for one.
    bool ReadIsServed(bool extended) const {
        RemapperModel copy = *this;
        return copy.Read(extended).has_value();
    }
    // A program empties the BIOS buffer behind the filter's back (tail := head).
    void ClearBuffer() { buffer_ = ModelBuffer(); }
    // The copy is removed: a replacement whose key is still the next one
    // takes the key's place, and from then on the BIOS answers alone.
    void Remove() {
        if (replaced_ && DecisionHolds()) buffer_.ReplaceFront(replacement_);
        decided_.reset();
        installed_ = false;
    }
    // A new copy is installed: its keyboard test discards what was typed ahead.
    void Install() {
        buffer_ = ModelBuffer();
        installed_ = true;
    }
    bool Installed() const { return installed_; }

private:
    // A decision (pass the key, or replace it) holds for the key it was made
    // for, as long as a key of that value is the next one in the buffer: an
    // empty buffer leaves it for the next key, another key ends it.
    bool DecisionHolds() {
        if (decided_ && !buffer_.Keys().empty() && buffer_.Keys().front() == *decided_) return true;
        decided_.reset();
        return false;
    }
    // The next key in the buffer, as stored, meets the substitution: a
    // remappable key is replaced by its table value, a key the plain
    // functions drop by itself, and stays in the buffer until a read takes
    // it; any other key is let through. A plain request gets what the plain
    // functions make of the replacement; where they drop it the key is
    // taken away and nothing is delivered.
    void Offer(bool extended) {
        const uint16_t key = buffer_.Keys().front();
        const uint8_t scan = KeyScan(key);
        decided_ = key;
        replaced_ = false;
        if (!IsRemappableKey(key) && (scan <= LAST_PLAIN_SCAN || scan == SCAN_GRAY_BLOCK)) return;
        std::optional<uint16_t> fed = IsRemappableKey(key) ? LookUpReplacement(table_, key) : key;
        if (!extended) fed = PlainDelivery(*fed);
        if (!fed) {
            decided_.reset();
            buffer_.Take(true);
            return;
        }
        replacement_ = *fed;
        replaced_ = true;
    }
    // What a plain request is fed for a key: as the plain functions deliver
    // it, but for grey Enter and grey /, which keep their stored codes.
    static std::optional<uint16_t> PlainDelivery(uint16_t key) {
        return KeyScan(key) == SCAN_GRAY_BLOCK ? key : ModelBuffer::Seen(key, false);
    }

    RemapTable table_;
    ModelBuffer buffer_;
    bool installed_ = true, replaced_ = false;
    std::optional<uint16_t> decided_;  // the key a decision was made for
    uint16_t replacement_ = 0;
};

// The keys the run stores.
inline uint16_t RandomKey(std::mt19937& rng) {
    static const uint16_t kOthers[] = {
        0x1E61, 0x1E41, 0x1E01, 0x1E00, 0x3920, 0x1C0D, 0x011B, 0x0E08,   // letters, Alt A, space, Enter...
        0x4700, 0x4800, 0x4B00, 0x5300, 0x5200, 0x4F00, 0x7300, 0x8400,   // keypad and Ctrl keys, char 00h
        0x47E0, 0x48E0, 0x4BE0, 0x53E0, 0x73E0, 0x8DE0, 0x00E0,           // grey keys, char E0h
        0xE00D, 0xE02F, 0xE00A, 0x9400, 0x9700, 0x3A00, 0x8D00, 0x3BE1};  // enhanced-only, edges
    std::uniform_int_distribution<int> pick(0, 99);
    const int p = pick(rng);
    if (p < 55) {  // a function key: F1-F10 plain, Shift, Ctrl, Alt, then F11 and F12 in all four
        std::uniform_int_distribution<int> scan(0x3B, 0x8C);
        const int s = scan(rng);
        return static_cast<uint16_t>(s << 8 | (pick(rng) < 15 ? 0xE0 : 0x00));
    }
    return kOthers[std::uniform_int_distribution<size_t>(0, std::size(kOthers) - 1)(rng)];
}

// A table with identity slots, other function keys (so that chaining would
// show), letters, zeros and the reserved values.
inline RemapTable RandomTable(std::mt19937& rng) {
    RemapTable table{};
    std::uniform_int_distribution<int> pick(0, 99);
    for (int slot = 0; slot < kMaxSlots; ++slot) {
        const int p = pick(rng);
        uint16_t v = static_cast<uint16_t>((0x3B + slot) << 8);
        if (p < 30) v = static_cast<uint16_t>((0x3B + pick(rng) % kMaxSlots) << 8);
        else if (p < 45) v = RandomKey(rng);
        else if (p < 50) v = 0x0000;
        else if (p < 58) v = static_cast<uint16_t>(0xFFFC + pick(rng) % 4);
        else if (p < 65) v = static_cast<uint16_t>(std::uniform_int_distribution<int>(0, 0xFFFF)(rng));
        table.slots[slot] = v;
    }
    return table;
}

// Runs from `seed` until `requests` reads and peeks have been answered; empty
// when every answer matched, else a report naming the seed and the step.
inline std::string RunAgainstModel(uint32_t seed, uint64_t requests) {
    std::mt19937 rng(seed);
    const RemapTable table = RandomTable(rng);
    std::map<int, uint16_t> slots;
    for (int k = 0; k < kMaxSlots; ++k) slots[k] = table.slots[k];
    Vortrel v;
    v.Install(slots);
    v.m.PokeWord(BDA_SEGMENT, BDA_BUFFER_HEAD, v.m.PeekWord(BDA_SEGMENT, BDA_BUFFER_TAIL));
    // A program that peeks (01h) and ends.
    v.m.PutFile("PEEKEND.COM", std::string("\xB4\x01\xCD\x16\xB8\x00\x4C\xCD\x21", 9));
    RemapperModel model(table);
    std::uniform_int_distribution<int> pick(0, 999);
    std::deque<std::string> recent;  // the last steps, for the report

    auto differ = [&](uint64_t step, const std::string& what) {
        std::ostringstream out;
        out << "seed " << seed << ", step " << step << ": " << what;
        if (const ResidentCopy copy = FindCopy(v.m); copy.found) {
            char state[80];
            std::snprintf(state, sizeof state,
                          "\n  FilterState %02X, PassThrough %02X, OfferedKey %04X, BusyFlags %02X",
                          v.CodeByte(copy, "FilterState"), v.CodeByte(copy, "PassThrough"),
                          v.m.PeekWord(copy.code, Map()["OfferedKey"]), v.Busy(copy));
            out << state;
        }
        out << "\n  steps before it:";
        for (const auto& s : recent) out << "\n    " << s;
        return out.str();
    };
    auto hex = [](uint16_t x) {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", x);
        return std::string(text);
    };
    auto show = [&](std::optional<uint16_t> key) { return key ? hex(*key) : std::string("none"); };
    auto clear = [&] {
        v.m.PokeWord(BDA_SEGMENT, BDA_BUFFER_TAIL, v.m.PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD));
        model.ClearBuffer();
    };
    uint64_t answered = 0;
    std::string mismatch;
    // One read or peek, answered by both; a difference lands in `mismatch`.
    auto request = [&](bool read, bool extended, std::string& did) -> std::optional<uint16_t> {
        const uint8_t function = static_cast<uint8_t>((read ? 0x00 : 0x01) | (extended ? 0x10 : 0x00));
        ++answered;
        if (!read) {
            const auto expected = model.Peek(extended);
            const auto got = v.Peek(function);
            did += " " + hex(function).substr(2) + "h->" + show(got);
            if (got != expected) mismatch = did + ", the model says " + show(expected);
            return got;
        }
        std::string arriving;
        if (!model.ReadIsServed(extended)) {
            // The read waits: a key it can take arrives a few ticks on.
            model.Read(extended);  // what the waiting read drops meanwhile
            uint16_t key;
            do {
                key = RandomKey(rng);
                RemapperModel probe = model;
                probe.Buffer().Store(key);
                if (probe.ReadIsServed(extended)) break;
            } while (true);
            const uint32_t after = 1 + pick(rng) % 3;
            model.Buffer().Store(key);
            v.m.QueueKeys({key}, after);
            arriving = " (waits; " + hex(key) + " arrives after " + std::to_string(after) + " ticks)";
        }
        const uint16_t expected = *model.Read(extended);
        const uint16_t got = v.Read(function);
        did += " " + hex(function).substr(2) + "h" + arriving + "->" + hex(got);
        if (got != expected) mismatch = did + ", the model says " + hex(expected);
        return got;
    };

    for (uint64_t step = 0; answered < requests; ++step) {
        std::string did;
        const int p = pick(rng);
        if (p < 280) {                                               // keys arrive
            const int n = pick(rng) < 950 ? 1 : 1 + pick(rng) % 20;  // now and then a full buffer
            did = "stored";
            for (int i = 0; i < n; ++i) {
                const uint16_t key = RandomKey(rng);
                model.Buffer().Store(key);
                v.m.PressKey(key);
                did += " " + hex(key);
            }
        } else if (p < 300) {  // a program stuffs a key through function 05h
            const uint16_t key = RandomKey(rng);
            pcsim::Regs r;
            r.ax = 0x0500;
            r.cx = key;
            const uint8_t got = static_cast<uint8_t>(v.m.Interrupt(0x16, r).ax);
            const uint8_t expected = model.Buffer().Store(key) ? 0 : 1;
            did = "INT 16h 05h " + hex(key) + " -> AL " + std::to_string(got);
            if (got != expected) return differ(step, did + ", the model says " + std::to_string(expected));
        } else if (p < 340) {
            const uint32_t ticks = 1 + pick(rng) % 6;
            v.m.AdvanceTicks(ticks);
            did = "ticks " + std::to_string(ticks);
        } else if (p < 350) {  // a flush loop: peek, and read while a key waits
            const bool extended = pick(rng) & 1;
            did = "flush:";
            for (int i = 0; i < 40 && request(false, extended, did) && mismatch.empty(); ++i)
                request(true, extended, did);
        } else if (p < 354) {  // the buffer emptied directly, tail := head
            clear();
            did = "buffer cleared";
        } else if (p < 362) {  // a program peeks, clears the buffer directly, peeks and reads
            const bool extended = pick(rng) & 1;
            did = "peek, clear:";
            request(false, extended, did);
            clear();
            if (mismatch.empty()) request(false, extended, did);
            if (mismatch.empty()) request(true, extended, did);
        } else if (p < 370) {  // a program peeks and ends, the next one reads
            did = "peek:";
            request(false, pick(rng) & 1, did);
            const auto run = v.m.Run("C:\\PEEKEND.COM");
            model.Peek(false);
            did += ", PEEKEND (01h, end), read:";
            if (run.stop != pcsim::Stop::Exited) return differ(step, did + " " + pcsim::StopName(run.stop));
            if (mismatch.empty()) request(true, pick(rng) & 1, did);
        } else if (p < 371 && pick(rng) < 200) {  // the copy removed with -u, or installed again
            if (model.Installed()) {
                const auto run = v.Start(" -u");
                did = "VORTREL -u";
                if (run.stop != pcsim::Stop::Exited || MessageLine(v.m) != "Vortrel has been unloaded.")
                    return differ(step, did + ": " + MessageLine(v.m));
                model.Remove();
            } else {
                v.Install(slots);
                did = "VORTREL installed again";
                model.Install();
            }
        } else {
            const bool extended = pick(rng) & 1;
            const bool read = p < 620;
            did = "INT 16h";
            request(read, extended, did);
        }
        if (!mismatch.empty()) return differ(step, mismatch);
        // What is left in the BIOS buffer, oldest first.
        std::deque<uint16_t> held;
        for (uint16_t at = v.m.PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD); at != v.m.PeekWord(BDA_SEGMENT, BDA_BUFFER_TAIL);
             at = static_cast<uint16_t>(at + 2 >= 0x3E ? 0x1E : at + 2))
            held.push_back(v.m.PeekWord(BDA_SEGMENT, at));
        if (held != model.Buffer().Keys()) {
            std::string both = did + "; the BIOS buffer holds";
            for (uint16_t k : held) both += " " + hex(k);
            both += ", the model's";
            for (uint16_t k : model.Buffer().Keys()) both += " " + hex(k);
            return differ(step, both);
        }
        recent.push_back(did);
        if (recent.size() > 12) recent.pop_front();
    }
    return {};
}

}  // namespace vortrel::test
