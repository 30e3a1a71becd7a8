// Delays, tones, keyboard reading and the DOS wrappers, run natively against a
// pcsim machine through the host backend. Each platform call costs the machine
// a little virtual time and lets due timer ticks in, so the BIOS tick count
// moves under the host's polls as it would under the real loop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/dosfile.h"
#include "console/keyboard.h"
#include "console/strings.h"
#include "console/timing.h"
#include "pcsim/machine.h"
#include "platform/platform.h"
#include "tests/console/attached_machine.h"
#include "tests/console/fresh_process.h"

namespace {

using Attached = AttachedMachine;

// Channel 0 set to mode 3 (square wave), as many BIOSes leave it; pcsim's
// BIOS leaves mode 2 (rate generator), as SeaBIOS does. The reload stays 0
// (65,536), so the tick keeps its rate.
void UseSquareWave(pcsim::Machine& m) {
    // Control word 36h selects channel 0, low byte then high byte, mode 3. The timer then expects
    // two data writes, so both zeros below are needed to load the 16-bit reload value.
    m.Out(0x43, 0x36);
    m.Out(0x40, 0);
    m.Out(0x40, 0);
}

// ---------------------------------------------------------------- calibration

TEST(Calibration, ReadsHowChannelZeroCountsAndRunsOnce) {
    // The first number expected is timer counts per millisecond: 1,193,181 / 1000 gives 1193. In
    // mode 3 the counter goes down by two per clock, which doubles it to 2386.
    struct Case {
        bool squareWave;
        const char* loops;
    };
    for (const Case& c : {Case{false, "1193 7"}, Case{true, "2386 7"}}) {
        // The comparison is made in the parent, because a failed expectation inside the forked
        // child would not be recorded here. Only the returned text crosses over.
        std::string answer = InFreshProcess([&] {
            Attached a;
            if (c.squareWave) UseSquareWave(a.machine);
            CalibrateDelay();
            uint16_t first = loopsPerMs;
            // 7 is a marker that neither counting mode yields. If the second CalibrateDelay
            // measured again it would overwrite the marker, so its survival shows that the call
            // did nothing.
            loopsPerMs = 7;
            CalibrateDelay();
            return std::to_string(first) + " " + std::to_string(loopsPerMs);
        });
        EXPECT_EQ(answer, c.loops) << (c.squareWave ? "mode 3" : "mode 2");
    }
}

// ---------------------------------------------------------------------- delays

// Milliseconds of virtual time that DelayMs(ms) took after calibration, and
// what it returned: "left elapsed".
template <class Setup>
std::string TimedDelay(uint16_t ms, Setup setup) {
    return InFreshProcess([&] {
        Attached a;
        // The setup runs before calibration, so that CalibrateDelay already meets the counting
        // mode, tick count or waiting key that the test wants.
        setup(a.machine);
        CalibrateDelay();
        double start = a.machine.VirtualMs();
        // The result is stored first so that the delay is over before the clock is read again.
        // Inside one concatenation the order of the two calls would not be guaranteed.
        uint16_t left = DelayMs(ms);
        return std::to_string(left) + " " + std::to_string(std::lround(a.machine.VirtualMs() - start));
    });
}

// Takes the "left elapsed" text and wants nothing left and a time within 2 per cent: 500 ms may be
// off by 10. For 7 ms the margin is 0.14, and as the elapsed time is rounded to a whole number it
// has to be exactly 7. An answer such as "child failed: ..." stops at the prefix check, before
// std::stod could throw on it.
void ExpectFullDelay(const std::string& answer, double ms) {
    ASSERT_EQ(answer.substr(0, 2), "0 ") << answer;
    EXPECT_NEAR(std::stod(answer.substr(2)), ms, ms / 50) << answer;
}

TEST(Delay, BeforeCalibrationAWaitingKeyEndsItAtOnce) {
    std::string answer = InFreshProcess([] {
        Attached a;
        // With no key waiting, even the uncalibrated delay runs out and returns 0. These two calls
        // must come before PressKey, after which the whole 1000 is returned as unspent.
        std::string out = std::to_string(DelayMs(0)) + " " + std::to_string(DelayMs(3));
        a.machine.PressKey(0x1E61);
        double start = a.machine.VirtualMs();
        out += " " + std::to_string(DelayMs(1000));
        out += a.machine.VirtualMs() - start < 1.0 ? " at once" : " waited";
        return out;
    });
    EXPECT_EQ(answer, "0 0 1000 at once");
}

// The odd default makes the delay a fixed one, which a waiting key does not
// shorten; the time comes from the clock in either counting mode.
TEST(Delay, AfterCalibrationWithTheOddDefaultItRunsItsFullTime) {
    ExpectFullDelay(TimedDelay(500, [](pcsim::Machine& m) { m.PressKey(0x1E61); }), 500);
    ExpectFullDelay(TimedDelay(500,
                               [](pcsim::Machine& m) {
                                   UseSquareWave(m);
                                   m.PressKey(0x1E61);
                               }),
                    500);
    ExpectFullDelay(TimedDelay(7, [](pcsim::Machine&) {}), 7);
}

TEST(Delay, RunsItsTimeWithInterruptsDisabled) {
    std::string answer = InFreshProcess([] {
        Attached a;
        CalibrateDelay();
        // Calibration is done with interrupts still on. From here no timer interrupt can advance
        // the BIOS tick count, so the 300 ms have to be measured without it.
        platform::DisableInterrupts();
        const uint16_t tick = a.machine.PeekWord(0x40, 0x6C);
        double start = a.machine.VirtualMs();
        uint16_t left = DelayMs(300);
        double elapsed = a.machine.VirtualMs() - start;
        const bool still = a.machine.PeekWord(0x40, 0x6C) == tick;
        platform::EnableInterrupts();
        return std::to_string(left) + " " + std::to_string(std::lround(elapsed)) +
               (still ? "" : " the tick count moved");
    });
    ExpectFullDelay(answer, 300);
}

// The BIOS tick count goes from 1800AFh back to 0 at midnight.
TEST(Delay, RunsItsTimeAcrossMidnight) {
    std::string answer = TimedDelay(1000, [](pcsim::Machine& m) {
        // The low word is at 40:6C and the high word at 40:6E, together 1800ACh. One second is
        // about 18 ticks, far more than the few left before the count wraps.
        m.PokeWord(0x40, 0x6C, 0x00AF - 3);
        m.PokeWord(0x40, 0x6E, 0x0018);
    });
    ExpectFullDelay(answer, 1000);
}

TEST(Delay, AnEvenValueBeforeCalibrationKeepsItInterruptible) {
    std::string answer = InFreshProcess([] {
        Attached a;
        // An even value has to be in place before CalibrateDelay runs; set afterwards it would
        // only replace the calibrated count.
        loopsPerMs = 160;
        CalibrateDelay();
        // A key typed about 3 ticks (165 ms) into a one-second delay ends it.
        a.machine.QueueKeys({0x1E61}, 3);
        return std::to_string(DelayMs(1000));
    });
    // The third tick comes between two and three tick periods after queueing, about 110 to 165 ms,
    // depending on where in a period the delay starts. The bounds allow 100 to 175 ms, so a key at
    // 150 ms, leaving 850, passes.
    int left = std::stoi(answer);
    EXPECT_GT(left, 1000 - 175);
    EXPECT_LT(left, 1000 - 100);
}

// ----------------------------------------------------------------------- tones

uint32_t DivisorOf(const pcsim::Tone& tone) { return uint32_t(std::lround(1193181.0 / tone.frequency)); }

TEST(Tone, ProgramsChannelTwoAndTheSpeakerGate) {
    // The divisor is 1,193,181 / hertz with the fraction dropped: 200 Hz gives 5965.9 and so 5965,
    // while 19 Hz gives exactly 62,799.
    struct Case {
        uint16_t hertz;
        uint32_t divisor;
    };
    // Below 19 Hz the divisor is 0, which the timer counts as 65,536.
    const Case cases[] = {{200, 5965}, {1000, 1193}, {19, 62'799}, {10, 65'536}};
    for (const Case& c : cases) {
        Attached a;
        // Bits 0 and 1 of port 61h, the channel 2 gate and the speaker data, start clear, and bits
        // 2 and 3 start set. StartTone must therefore turn 0Ch into 0Fh, and StopTone must bring
        // back 0Ch.
        a.machine.Out(0x61, 0x0C);
        StartTone(c.hertz);
        ASSERT_EQ(a.machine.Tones().size(), 1u) << c.hertz;
        EXPECT_EQ(DivisorOf(a.machine.Tones()[0]), c.divisor) << c.hertz;
        EXPECT_EQ(a.machine.In(0x61) & 0x0F, 0x0F) << c.hertz;
        StopTone();
        EXPECT_GE(a.machine.Tones()[0].stopMs, 0) << c.hertz;
        EXPECT_EQ(a.machine.In(0x61) & 0x0F, 0x0C) << "other bits of port 61h stay";
    }
    // 18 Hz would need 66,287, which does not fit in 16 bits, so it is the highest whole pitch
    // that gets 0.
    EXPECT_EQ(ToneDivisor(18), 0);
}

TEST(Tone, ErrorBeepIs200HzFor500msOfVirtualTime) {
    std::string answer = InFreshProcess([] {
        Attached a;
        CalibrateDelay();
        ErrorBeep();
        const auto& tones = a.machine.Tones();
        // A wrong number of tones goes back as text, which then fails the "5965 " prefix check in
        // the parent.
        if (tones.size() != 1) return std::string("tones: ") + std::to_string(tones.size());
        return std::to_string(DivisorOf(tones[0])) + " " +
               std::to_string(std::lround(tones[0].stopMs - tones[0].startMs));
    });
    ASSERT_EQ(answer.substr(0, 5), "5965 ") << answer;
    EXPECT_NEAR(std::stod(answer.substr(5)), 500, 10) << answer;
}

// -------------------------------------------------------------------- keyboard

// A waiting code of 0 peeks as FFFFh, so that 0 always means none.
TEST(Keyboard, PeekShowsTheWaitingKeyAndReadTakesIt) {
    struct Case {
        uint16_t key, peeked;
    };
    // The second row shows that only the peek is translated: a key word of 0 peeks as FFFFh, yet
    // ReadKey still returns 0.
    for (const Case& c : {Case{0x1E61, 0x1E61}, Case{0x0000, 0xFFFF}}) {
        SCOPED_TRACE(c.key);
        Attached a;
        EXPECT_EQ(PeekKey(), 0);
        a.machine.PressKey(c.key);
        EXPECT_EQ(PeekKey(), c.peeked);
        // Peeking twice shows that a peek leaves the key in the buffer; only the ReadKey below
        // empties it.
        EXPECT_EQ(PeekKey(), c.peeked);
        EXPECT_EQ(ReadKey(), c.key);
        EXPECT_EQ(PeekKey(), 0);
    }
}

TEST(Keyboard, ReadKeyWaitsForAKeyTypedLater) {
    Attached a;
    a.machine.QueueKeys({0x1C0D}, 3);
    // The tick count is taken after queueing and before the wait, so ReadKey can return only once
    // three more ticks have passed.
    uint64_t ticks = a.machine.Ticks();
    EXPECT_EQ(ReadKey(), 0x1C0D);
    EXPECT_GE(a.machine.Ticks(), ticks + 3);
}

TEST(Keyboard, DetectsTheExtendedFunctionsAndDiscardsKeysTypedAhead) {
    struct Case {
        const char* profile;
        bool extended;
    };
    for (const Case& c : {Case{"vga", true}, Case{"oldbios", false}}) {
        auto profile = pcsim::Profile::Named(c.profile);
        ASSERT_TRUE(profile);
        Attached a(*profile);
        // Two keys are waiting, so detection that dropped just one would leave 3B00h for the peek
        // below to find.
        a.machine.PressKey(0x1E61);
        a.machine.PressKey(0x3B00);
        EXPECT_EQ(DetectEnhancedKeyboard() != 0, c.extended) << c.profile;
        EXPECT_EQ(PeekKey(), 0) << c.profile;
    }
}

// The same key word, 4DE0h, is pressed under both function pairs. The plain pair reports its low
// byte E0h as 0, giving 4D00h, and the extended pair passes it through in both peek and read. The
// switch holds for the rest of the process, so it is made in a child to keep the other tests on
// the plain pair.
TEST(Keyboard, ExtendedPairReportsGreyKeysAsTheyAre) {
    std::string answer = InFreshProcess([] {
        char text[32];
        Attached a;
        a.machine.PressKey(0x4DE0);
        uint16_t plain = ReadKey();
        UseExtendedKeyFunctions();
        a.machine.PressKey(0x4DE0);
        uint16_t peeked = PeekKey();
        uint16_t extended = ReadKey();
        std::snprintf(text, sizeof text, "%04X %04X %04X", plain, peeked, extended);
        return std::string(text);
    });
    EXPECT_EQ(answer, "4D00 4DE0 4DE0");
}

// ------------------------------------------------------------------ DOS files

TEST(DosFiles, ReportErrorCodesAndClearThemOnTheNextSuccess) {
    Attached a;
    EXPECT_EQ(DosOpen("MISSING.DAT"), DOS_FILE_NOT_FOUND);
    EXPECT_EQ(dosError, DOS_FILE_NOT_FOUND);
    a.machine.PutFile("KEYS.DAT", "abc");
    uint16_t handle = DosOpen("KEYS.DAT");
    // DosOpen returns either a handle or an error code in the same 16 bits, so dosError is what
    // tells them apart. It must be 0 here although the open before it failed.
    EXPECT_EQ(dosError, 0);
    DosClose(handle);
    EXPECT_EQ(dosError, 0);
    EXPECT_EQ(DosClose(handle), DOS_INVALID_HANDLE);
    EXPECT_EQ(dosError, DOS_INVALID_HANDLE);
    EXPECT_EQ(DosDelete("MISSING.DAT"), DOS_FILE_NOT_FOUND);
    // The directory does not exist, which DOS reports as a missing path, not as a missing file.
    EXPECT_EQ(DosCreate("NODIR\\NEW.DAT", 0), DOS_PATH_NOT_FOUND);
    EXPECT_EQ(dosError, DOS_PATH_NOT_FOUND);
    DosDelete("KEYS.DAT");
    EXPECT_EQ(dosError, 0);
    EXPECT_FALSE(a.machine.ReadFile("KEYS.DAT"));
}

TEST(DosFiles, WriteReadAndRename) {
    Attached a;
    uint16_t handle = DosCreate("NEW.DAT", 0);
    ASSERT_EQ(dosError, 0);
    EXPECT_EQ(DosWrite(handle, "hello", 5), 5);
    DosClose(handle);
    EXPECT_EQ(a.machine.ReadFile("NEW.DAT"), "hello");

    handle = DosOpen("NEW.DAT");
    char buffer[8] = "-------";
    // Seven bytes are asked of a five-byte file: the short count is the result, not an error.
    EXPECT_EQ(DosRead(handle, buffer, 7), 5);
    EXPECT_EQ(std::string(buffer, 7), "hello--") << "bytes DOS did not fill stay";
    DosClose(handle);

    DosRename("NEW.DAT", "OLD.DAT");
    EXPECT_EQ(dosError, 0);
    EXPECT_EQ(a.machine.ReadFile("OLD.DAT"), "hello");
    EXPECT_FALSE(a.machine.ReadFile("NEW.DAT"));
    EXPECT_EQ(DosRename("NEW.DAT", "X.DAT"), DOS_FILE_NOT_FOUND);
    EXPECT_EQ(dosError, DOS_FILE_NOT_FOUND);
}

TEST(DosFiles, FindFirstRestoresTheTransferAddressWhateverItFinds) {
    Attached a;
    a.machine.PutFile("LAYOUT.DAT", "x");
    // Function 1Ah sets the disk transfer address to DS:DX. DosFindFirst has to put 9000:0080
    // back, whether or not it finds a file.
    pcsim::Regs set;
    set.ax = 0x1A00;
    set.ds = 0x9000;
    set.dx = 0x0080;
    a.machine.Interrupt(0x21, set);
    for (const char* pattern : {"*.DAT", "*.XYZ"}) {
        // Zeroed on each pass, so that the name found by the first search cannot show up in the
        // failing one.
        FindBuffer found{};
        uint16_t result = DosFindFirst(pattern, 0, &found);
        pcsim::Regs get;
        // Function 2Fh returns the current transfer address in ES:BX. It is called on the machine
        // directly, so dosError still holds the result of the search.
        get.ax = 0x2F00;
        pcsim::Regs dta = a.machine.Interrupt(0x21, get);
        EXPECT_EQ(dta.es, 0x9000) << pattern;
        EXPECT_EQ(dta.bx, 0x0080) << pattern;
        EXPECT_EQ(result, dosError) << pattern;
        if (std::string(pattern) == "*.DAT") {
            EXPECT_EQ(dosError, 0);
            EXPECT_STREQ(found.name, "LAYOUT.DAT");
        } else {
            EXPECT_NE(dosError, 0);
            EXPECT_EQ(found.name[0], 0) << "a failed search leaves the buffer alone";
        }
    }
}

// --------------------------------------------------------------------- strings

TEST(Strings, LengthCopyAndFind) {
    EXPECT_EQ(StringLength(""), 0);
    EXPECT_EQ(StringLength("LAYOUT.DAT"), 10);
    char copy[8] = "xxxxxxx";
    EXPECT_EQ(StringCopy(copy, "ab"), copy);
    // The explicit length of 4 takes in the NUL and the byte behind it: the copy writes three
    // bytes and the fourth keeps its x.
    EXPECT_EQ(std::string(copy, 4), std::string("ab\0x", 4));
    struct Case {
        char ch;
        const char* text;
        uint16_t position;
    };
    // Positions count from 1, which leaves 0 to mean not found, and the first match wins: the dot
    // in "a.b.c" is at 2, not 4.
    const Case cases[] = {{'-', "-u", 1}, {'-', "keys.dat", 0}, {'u', "-u", 2}, {'.', "a.b.c", 2}, {'x', "", 0}};
    for (const Case& c : cases) EXPECT_EQ(FindChar(c.ch, c.text), c.position) << c.text;
}

}  // namespace
