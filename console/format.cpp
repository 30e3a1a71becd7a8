// The formatter: walks the format, converts each argument into a small
// buffer of digits and pads it as the flags, width and precision ask.
#include "console/format.h"

namespace {

constexpr int16_t FORMAT_FAILED = -1;
constexpr uint16_t MAX_DIGITS = 11;   // 32 bits in octal
constexpr int16_t MAX_COUNT = 0x7FFF;

enum : uint8_t {
    LEFT = 0x01,     // -
    PLUS = 0x02,     // +
    BLANK = 0x04,    // blank
    PREFIX = 0x08,   // #
    ZEROS = 0x10,    // 0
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

}  // namespace

int16_t FormatToSink(CharSink sink, void* context, const char* format, va_list args) {
    Output out{sink, context, 0};
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        ++p;
        uint8_t flags = 0;
        for (;; ++p) {
            if (*p == '-') flags |= LEFT;
            else if (*p == '+') flags |= PLUS;
            else if (*p == ' ') flags |= BLANK;
            else if (*p == '#') flags |= PREFIX;
            else if (*p == '0') flags |= ZEROS;
            else break;
        }
        int32_t width = 0;
        if (*p == '*') {
            width = static_cast<int16_t>(va_arg(args, int));
            if (width < 0) {
                flags |= LEFT;
                width = -width;
            }
            ++p;
        } else {
            width = Number(p);
        }
        int32_t precision = -1;   // none
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                precision = static_cast<int16_t>(va_arg(args, int));
                if (precision < 0) precision = -1;
                ++p;
            } else {
                precision = Number(p);
            }
        }
        bool isLong = false;
        if (*p == 'h') ++p;
        else if (*p == 'l') {
            isLong = true;
            ++p;
        }

        char digits[MAX_DIGITS];
        char lead[2];
        uint16_t leadLength = 0;
        switch (*p) {
        case 'd':
        case 'i': {
            int32_t value = isLong ? static_cast<int32_t>(va_arg(args, long))
                                   : static_cast<int16_t>(va_arg(args, int));
            uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
            if (value < 0) lead[leadLength++] = '-';
            else if (flags & PLUS) lead[leadLength++] = '+';
            else if (flags & BLANK) lead[leadLength++] = ' ';
            uint16_t n = Digits(magnitude, 10, false, digits);
            PutNumber(out, flags, width, precision, lead, leadLength, digits, n);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            uint32_t value = isLong ? static_cast<uint32_t>(va_arg(args, unsigned long))
                                    : static_cast<uint16_t>(va_arg(args, unsigned int));
            uint8_t base = *p == 'u' ? 10 : *p == 'o' ? 8 : 16;
            if ((flags & PREFIX) && base != 10) {
                lead[leadLength++] = '0';
                if (base == 16) lead[leadLength++] = *p;
            }
            uint16_t n = Digits(value, base, *p == 'X', digits);
            PutNumber(out, flags, width, precision, lead, leadLength, digits, n);
            break;
        }
        case 'c': {
            char ch = static_cast<char>(va_arg(args, int));
            PutText(out, flags, width, &ch, 1);
            break;
        }
        case 's': {
            const char* text = va_arg(args, const char*);
            uint16_t length = 0;
            if (text != nullptr) {
                while (text[length] != '\0' && (precision < 0 || length < precision)) ++length;
            }
            PutText(out, flags, width, text, length);
            break;
        }
        case '%':
            out.Put('%');
            break;
        case 'n':
            if (isLong) *va_arg(args, int32_t*) = out.count;
            else *va_arg(args, int16_t*) = out.count;
            break;
        default:
            // An unknown letter, or the format's end right after the percent sign.
            return FORMAT_FAILED;
        }
    }
    return out.count;
}
