// Keys of the browser's keyboard as the emulator's key codes (the GLFW
// numbering), by KeyboardEvent.code, so that the physical key counts and
// not the character the browser's layout makes of it. The page loads it as a
// script; node (tests/dosboxx/dosboxx_run.js) loads it as a module and names
// its keys through the same table.
"use strict";

const KEY_CODES = (() => {
    const codes = {
        Space: 32, Quote: 39, Comma: 44, Minus: 45, Period: 46, Slash: 47,
        Semicolon: 59, Equal: 61, BracketLeft: 91, Backslash: 92, BracketRight: 93,
        Backquote: 96,
        Escape: 256, Enter: 257, Tab: 258, Backspace: 259, Insert: 260, Delete: 261,
        ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265,
        PageUp: 266, PageDown: 267, Home: 268, End: 269,
        CapsLock: 280, ScrollLock: 281, NumLock: 282, PrintScreen: 283, Pause: 284,
        NumpadDecimal: 330, NumpadDivide: 331, NumpadMultiply: 332,
        NumpadSubtract: 333, NumpadAdd: 334, NumpadEnter: 335,
        ShiftLeft: 340, ControlLeft: 341, AltLeft: 342,
        ShiftRight: 344, ControlRight: 345, AltRight: 346,
    };
    for (let i = 0; i < 26; i++) codes["Key" + String.fromCharCode(65 + i)] = 65 + i;
    for (let i = 0; i < 10; i++) {
        codes["Digit" + i] = 48 + i;
        codes["Numpad" + i] = 320 + i;
    }
    for (let i = 1; i <= 12; i++) codes["F" + i] = 289 + i;
    return codes;
})();

const SHIFT_KEY = KEY_CODES.ShiftLeft;

// The keys that type one character on a US keyboard: [code, shifted].
function KeysForCharacter(ch) {
    if (ch >= "a" && ch <= "z") return [ch.toUpperCase().charCodeAt(0), false];
    if (ch >= "A" && ch <= "Z") return [ch.charCodeAt(0), true];
    if (ch >= "0" && ch <= "9") return [ch.charCodeAt(0), false];
    const plain = { " ": 32, "'": 39, ",": 44, "-": 45, ".": 46, "/": 47, ";": 59,
                    "=": 61, "[": 91, "\\": 92, "]": 93, "`": 96, "\n": 257 };
    const shifted = { '"': 39, "<": 44, "_": 45, ">": 46, "?": 47, ":": 59, "+": 61,
                      "{": 91, "|": 92, "}": 93, "~": 96, "!": 49, "@": 50, "#": 51,
                      "$": 52, "%": 53, "^": 54, "&": 55, "*": 56, "(": 57, ")": 48 };
    if (ch in plain) return [plain[ch], false];
    if (ch in shifted) return [shifted[ch], true];
    return null;
}

if (typeof module === "object" && module.exports) {
    module.exports = { KEY_CODES, SHIFT_KEY, KeysForCharacter };
}
