// What functions 00h and 01h make of a stored key, for every one of the
// 65,536 codes: pcsim's BIOS, asked through INT 16h, and the model's buffer
// (vortrel_model.h) give the same answer, so a key the model folds or drops
// is one the BIOS folds or drops.
#include <gtest/gtest.h>

#include <optional>

#include "pcsim/machine.h"
#include "platform/bios_functions.h"
#include "platform/cpu_flags.h"
#include "platform/interrupt_vectors.h"
#include "tests/remapper/vortrel_model.h"

namespace vortrel::test {
namespace {

TEST(PlainFunctions, PcsimBiosAndTheModelAgreeOnEveryCode) {
    pcsim::Machine m;
    auto call = [&](uint8_t function, uint16_t cx = 0) {
        pcsim::Regs r;
        r.ax = static_cast<uint16_t>(function << 8);
        r.cx = cx;
        return m.Interrupt(KEYBOARD_INTERRUPT, r);
    };
    int mismatches = 0;
    for (uint32_t code = 0; code <= 0xFFFF && mismatches < 10; ++code) {
        const uint16_t key = static_cast<uint16_t>(code);
        ASSERT_EQ(call(BIOS_KEY_STORE, key).ax & 0xFF, 0) << std::hex << key;
        // The peek skips (and removes) a key the plain functions drop; the
        // read then takes the one it reported.
        const pcsim::Regs peek = call(BIOS_KEY_PEEK);
        std::optional<uint16_t> bios;
        if (!(peek.flags & platform::FLAG_ZF)) {
            bios = peek.ax;
            EXPECT_EQ(call(BIOS_KEY_READ).ax, peek.ax) << std::hex << key;
        }
        const std::optional<uint16_t> model = ModelBuffer::Seen(key, false);
        if (bios != model) {
            ++mismatches;
            ADD_FAILURE() << "code " << std::hex << key << ": BIOS " << (bios ? *bios : 0) << (bios ? "" : " (dropped)")
                          << ", model " << (model ? *model : 0) << (model ? "" : " (dropped)");
        }
        // Each code alone in the buffer.
        ASSERT_TRUE(call(BIOS_KEY_PEEK).flags & platform::FLAG_ZF) << std::hex << key;
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace vortrel::test
