// File names against DOS's name rule, which VORTREL and MORVANE both refuse
// as invalid, and names the rule lets through. A DOS that cuts long parts or
// drops what follows a second dot would take several refused names as one of
// the files kNameRuleDecoys lists, so a test puts those files on the drive.
#pragma once

namespace name_rule {

struct RefusedName {
    const char* name;
    const char* why;
};

inline constexpr RefusedName kRefused[] = {
    {"a|b.kbd", "bar"},
    {"a\"b.kbd", "quote"},
    {"a<b.kbd", "less-than"},
    {"a>b.kbd", "greater-than"},
    {"a+b.kbd", "plus"},
    {"a,b.kbd", "comma"},
    {"a;b.kbd", "semicolon"},
    {"a=b.kbd", "equals"},
    {"a[b.kbd", "bracket"},
    {"a]b.kbd", "bracket"},
    {"a b.kbd", "blank"},
    {"a\ab.kbd", "control character"},
    {".kbd", "no name"},
    {"x..kbd", "two dots"},
    {"x.k.b", "two dots"},
    {"abcdefghi.kbd", "name over 8"},
    {"x.kbdx", "extension over 3"},
    {"ab:c.kbd", "colon"},
    {"sub\\a,b\\x.kbd", "comma in a directory"},
    {"sub\\", "no file name"},
};

// Files a DOS that cuts or drops parts of names finds for refused names.
inline constexpr const char* kNameRuleDecoys[] = {"X.KBD", "X", "X.K", "ABCDEFGH.KBD", "AB.KBD"};

// Path syntax the rule keeps: drive, both separators, directory steps, a
// trailing dot, a character of the upper half.
inline constexpr const char* kAllowed[] = {"sub\\y.kbd", "sub/y.kbd",      "c:y.kbd", "c:\\sub\\y.kbd",
                                           ".\\y.kbd",   "sub\\..\\y.kbd", "y.",      "abcdefgh.k\xE0"};

}  // namespace name_rule
