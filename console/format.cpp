// The formatter: walks the format, converts each argument into a small
// buffer of digits and pads it as the flags, width and precision ask.
#include "console/format.h"

namespace {

constexpr int16_t FORMAT_FAILED = -1;
constexpr uint16_t MAX_DIGITS = 11;  // 32 bits in octal
constexpr int16_t MAX_COUNT = 0x7FFF;

enum : uint8_t {
    LEFT = 0x01,    // -
    PLUS = 0x02,    // +
    BLANK = 0x04,   // blank
    PREFIX = 0x08,  // #
    ZEROS = 0x10,   // 0
};

struct Output {
    CharSink sink;
    void* context;
    int16_t count;

    // The count holds at 32,767 so that it never turns negative and is
    // never taken for the failure result.
    void Put(char ch) {
        sink(ch, context);
        if (count < MAX_COUNT) ++count;
    }
    void Repeat(char ch, int32_t n) {
        for (; n > 0; --n) Put(ch);
    }
    void Text(const char* text, uint16_t n) {
        for (uint16_t i = 0; i < n; ++i) Put(text[i]);
    }
};

// Digits of value in base, most significant first, into digits; returns their number.
uint16_t Digits(uint32_t value, uint8_t base, bool upper, char* digits) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[MAX_DIGITS];
    uint16_t n = 0;
    do {
        reversed[n++] = set[value % base];
        value /= base;
    } while (value != 0);
    for (uint16_t i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
    return n;
}

// Reads a decimal number from *p on, held at 32,767 like a 16-bit int.
int32_t Number(const char*& p) {
    int32_t n = 0;
    while (*p >= '0' && *p <= '9') {
        n = n * 10 + (*p - '0');
        if (n > 0x7FFF) n = 0x7FFF;
        ++p;
    }
    return n;
}

// Sign or prefix, then zeros up to the precision or the zero-filled width,
// then the digits; blanks fill the rest of the width on the chosen side.
void PutNumber(Output& out, uint8_t flags, int32_t width, int32_t precision, const char* lead, uint16_t leadLength,
               const char* digits, uint16_t digitCount) {
    int32_t zeros = precision > digitCount ? precision - digitCount : 0;
    int32_t body = leadLength + zeros + digitCount;
    if ((flags & ZEROS) && !(flags & LEFT) && precision < 0 && width > body) {
        zeros += width - body;
        body = width;
    }
    int32_t fill = width > body ? width - body : 0;
    if (!(flags & LEFT)) out.Repeat(' ', fill);
    out.Text(lead, leadLength);
    out.Repeat('0', zeros);
    out.Text(digits, digitCount);
    if (flags & LEFT) out.Repeat(' ', fill);
}

void PutText(Output& out, uint8_t flags, int32_t width, const char* text, uint16_t length) {
    int32_t fill = width > length ? width - length : 0;
    if (!(flags & LEFT)) out.Repeat(' ', fill);
    out.Text(text, length);
    if (flags & LEFT) out.Repeat(' ', fill);
}

// One conversion's flags, width, precision and size, as read from the format.
struct Spec {
    uint8_t flags;
    int32_t width;
    int32_t precision;  // -1: none
    bool isLong;
};

// Reads what stands between the percent sign and the conversion letter; p is
// left on the letter. A star takes its number from the arguments.
Spec ReadSpec(const char*& p, va_list& args) {
    Spec spec{0, 0, -1, false};
    for (;; ++p) {
        if (*p == '-') spec.flags |= LEFT;
        else if (*p == '+') spec.flags |= PLUS;
        else if (*p == ' ') spec.flags |= BLANK;
        else if (*p == '#') spec.flags |= PREFIX;
        else if (*p == '0') spec.flags |= ZEROS;
        else break;
    }
    if (*p == '*') {
        spec.width = static_cast<int16_t>(va_arg(args, int));
        if (spec.width < 0) {
            spec.flags |= LEFT;
            spec.width = -spec.width;
        }
        ++p;
    } else {
        spec.width = Number(p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            spec.precision = static_cast<int16_t>(va_arg(args, int));
            if (spec.precision < 0) spec.precision = -1;
            ++p;
        } else {
            spec.precision = Number(p);
        }
    }
    if (*p == 'h') ++p;
    else if (*p == 'l') {
        spec.isLong = true;
        ++p;
    }
    return spec;
}

void PutSigned(Output& out, const Spec& spec, va_list& args) {
    int32_t value = spec.isLong ? static_cast<int32_t>(va_arg(args, long)) : static_cast<int16_t>(va_arg(args, int));
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char lead[1];
    uint16_t leadLength = 0;
    if (value < 0) lead[leadLength++] = '-';
    else if (spec.flags & PLUS) lead[leadLength++] = '+';
    else if (spec.flags & BLANK) lead[leadLength++] = ' ';
    char digits[MAX_DIGITS];
    uint16_t n = Digits(magnitude, 10, false, digits);
    PutNumber(out, spec.flags, spec.width, spec.precision, lead, leadLength, digits, n);
}

void PutUnsigned(Output& out, const Spec& spec, char letter, va_list& args) {
    uint32_t value = spec.isLong ? static_cast<uint32_t>(va_arg(args, unsigned long))
                                 : static_cast<uint16_t>(va_arg(args, unsigned int));
    uint8_t base = letter == 'u' ? 10 : letter == 'o' ? 8 : 16;
    char lead[2];
    uint16_t leadLength = 0;
    if ((spec.flags & PREFIX) && base != 10) {
        lead[leadLength++] = '0';
        if (base == 16) lead[leadLength++] = letter;
    }
    char digits[MAX_DIGITS];
    uint16_t n = Digits(value, base, letter == 'X', digits);
    PutNumber(out, spec.flags, spec.width, spec.precision, lead, leadLength, digits, n);
}

void PutString(Output& out, const Spec& spec, va_list& args) {
    const char* text = va_arg(args, const char*);
    uint16_t length = 0;
    if (text != nullptr) {
        while (text[length] != '\0' && (spec.precision < 0 || length < spec.precision)) ++length;
    }
    PutText(out, spec.flags, spec.width, text, length);
}

// Carries out one conversion; false for an unknown letter (or the format's
// end right after the percent sign).
bool Convert(Output& out, const Spec& spec, char letter, va_list& args) {
    switch (letter) {
    case 'd':
    case 'i': PutSigned(out, spec, args); return true;
    case 'u':
    case 'x':
    case 'X':
    case 'o': PutUnsigned(out, spec, letter, args); return true;
    case 'c': {
        char ch = static_cast<char>(va_arg(args, int));
        PutText(out, spec.flags, spec.width, &ch, 1);
        return true;
    }
    case 's': PutString(out, spec, args); return true;
    case '%': out.Put('%'); return true;
    case 'n':
        if (spec.isLong) *va_arg(args, int32_t*) = out.count;
        else *va_arg(args, int16_t*) = out.count;
        return true;
    default: return false;
    }
}

}  // namespace

int16_t FormatToSink(CharSink sink, void* context, const char* format, va_list args) {
    // A copy the steps can share by reference: a va_list parameter is an
    // array on some targets, and an array parameter is a pointer.
    va_list list;
    va_copy(list, args);
    Output out{sink, context, 0};
    int16_t result = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        ++p;
        const Spec spec = ReadSpec(p, list);
        if (!Convert(out, spec, *p, list)) {
            result = FORMAT_FAILED;
            break;
        }
    }
    va_end(list);
    return result == FORMAT_FAILED ? result : out.count;
}
