// The page's script: starts DOSBox-X on the bundle of drive C: with a
// progress line, paints its screen on the canvas at a crisp scale, sends the
// keys pressed on the canvas (or on the on-screen keys) to it, types the
// first steps for the buttons at the DOS prompt, holds back command lines
// with a pipe, reads the screen's text out, moves files between drive C: and
// the user, warns before changed files are left behind, notices when the
// emulator dies and starts it again with drive C: as it was.
"use strict";

const BUNDLE_FILE = "drive-c.jsdos";
const EMULATOR_FILES = ["wdosbox-x.js", "wdosbox-x.wasm"];
const DRIVE_FOLDER = "c/";      // the bundle's folder that DOS sees as drive C:
const KEY_HOLD_MS = 30;          // a typed key is held this long, then as long released
const UPLOAD_LIMIT_BYTES = 1 << 20;
// DOSBox-X sends about nine frames a second while it runs, the blinking
// cursor's among them; this long without one and without progress of its
// main loop, it has stopped.
const FRAME_SILENCE_MS = 4000;
const EXIT_WAIT_MS = 2000;
const PROGRAM_POLL_MS = 250;
const CHANGES_POLL_MS = 2000;
const DOS_NAME = /^[A-Z0-9_$~!#%&'(){}@^`-]{1,8}(\.[A-Z0-9_$~!#%&'(){}@^`-]{1,3})?$/;
// The shell's temporary file of a pipe; never carried over a restart.
const PIPE_FILE = /^c\/PIPE\d{1,5}\.TMP$/i;
const SHELL = "COMMAND";         // the program that runs at the DOS prompt
// On a dense screen (2 device pixels a CSS pixel and more), below this share
// of the room a whole multiple of the screen's pixels is too small: the
// screen fills the room instead, still without smoothing.
const CRISP_FILL = 0.75;

// The files the page needs before this one can do anything.
const MISSING = [["emulators", "emulators.js"], ["KEY_CODES", "keyboard.js"], ["ShowManuals", "manuals.js"]]
    .filter(([name]) => !Defined(name)).map(([, file]) => file);

// Whether another script of the page defined the name (its const bindings
// are not properties of window).
function Defined(name) {
    try {
        return typeof eval(name) !== "undefined";
    } catch {
        return false;
    }
}

// What the build wrote into the page: the emulator package and the sizes of
// the files the page fetches.
const FACTS = (() => {
    try {
        return JSON.parse(document.getElementById("build-facts").textContent);
    } catch {
        return { emulator: null, sizes: {} };
    }
})();

const screenCanvas = document.getElementById("screen");
const statusLine = document.getElementById("status");
const restartButton = document.getElementById("restart");
const buttonsNote = document.getElementById("buttons-note");
const typeButtons = Array.from(document.querySelectorAll("button[data-type]"));

let ci = null;                   // the DOSBox-X started last (kept when it dies: its files); null while one starts
let bundle = null;               // drive-c.jsdos as fetched
let shipped = new Map();         // the bundle's files of drive C:, by path below c/
let emulator = "starting";       // "starting", "running" or "stopped"
let promptSeen = false;          // the emulator started last has shown the DOS prompt
let typing = Promise.resolve();
let typingCount = 0;             // texts typed or waiting to be typed
let consoleText = "";            // what DOS wrote to the console, for scripts
let lastFrameAt = 0;
let lastSleepCount = -1;
let tabMovesFocus = false;       // Ctrl+M: Tab and Shift+Tab leave the screen
let changedFiles = [];           // paths below c/ of files new or changed on drive C:
let screenMemory = null;         // where the emulator keeps the text screen, once found
const loadFailures = [];         // files of the emulator that did not load

function ShowStatus(text, isError) {
    if (window.pageFaulted) return;
    statusLine.textContent = text;
    statusLine.className = isError ? "error" : "";
}

function Sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

function WithTimeout(promise, ms, what) {
    return Promise.race([promise, Sleep(ms).then(() => { throw new Error(`${what} did not answer`); })]);
}

function Megabytes(n) {
    return (n / 1e6).toFixed(n < 1e7 ? 2 : 1);
}

// ---- Loading, with a progress line ----

// Bytes received of every file being fetched; the emulator fetches its own
// files with XMLHttpRequest, watched here. Browsers count the bytes after
// decompression, and so do the sizes the build wrote.
const received = new Map();
function ShowProgress() {
    let got = 0;
    for (const n of received.values()) got += n;
    const total = [BUNDLE_FILE, ...EMULATOR_FILES].reduce((sum, n) => sum + (FACTS.sizes[n] || 0), 0);
    ShowStatus(total > 0 && got >= total ? `All ${Megabytes(total)} MB received; DOSBox-X is starting.`
        : total > 0 ? `Loading DOSBox-X: ${Megabytes(got)} of ${Megabytes(total)} MB received.`
        : `Loading DOSBox-X: ${Megabytes(got)} MB received.`, false);
}

function WatchEmulatorLoads() {
    const open = XMLHttpRequest.prototype.open;
    XMLHttpRequest.prototype.open = function (method, url, ...rest) {
        const name = String(url).replace(/^.*\//, "").replace(/\?.*$/, "");
        if (EMULATOR_FILES.includes(name)) {
            this.addEventListener("progress", (e) => {
                received.set(name, e.loaded);
                if (emulator === "starting" && !promptSeen) ShowProgress();
            });
            // Before the emulator's own handler, which fails at once.
            this.addEventListener("readystatechange", () => {
                if (this.readyState === 4 && this.status !== 200) {
                    loadFailures.push(`${name} (${this.status ? `${this.status} ${this.statusText}` : "no answer"})`);
                }
            });
        }
        return open.call(this, method, url, ...rest);
    };
}

async function FetchBundle() {
    let response;
    try {
        response = await fetch(BUNDLE_FILE);
    } catch (e) {
        throw new Error(`${BUNDLE_FILE} could not be loaded (${e.message})`);
    }
    if (!response.ok) throw new Error(`${BUNDLE_FILE} could not be loaded (${response.status} ${response.statusText})`);
    const parts = [];
    let length = 0;
    const reader = response.body.getReader();
    for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        length += value.length;
        received.set(BUNDLE_FILE, length);
        ShowProgress();
    }
    const data = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
        data.set(part, at);
        at += part.length;
    }
    return data;
}

// ---- The emulator's state ----

// The name of the program DOS runs now (SHELL at the prompt), from the
// emulator itself: the console text cannot tell, as the prompt reaches it
// only with the command line typed after it. The package's
// getRunningProgram() answers null with the emulator in the page's own
// thread (the answer comes before the call returns and is dropped), so the
// page reads the emulator's answer where that call reads it.
function RunningProgram() {
    if (emulator !== "running") return null;
    try {
        const module = ci.transport.module;
        return module.UTF8ToString(module._emGetRunningProgram());
    } catch {
        return null;
    }
}

function AtPrompt() {
    return RunningProgram() === SHELL;
}

function CanType() {
    return typingCount === 0 && AtPrompt();
}

// Until the first prompt the emulator counts as starting: its own start
// runs programs that are no business of the visitor's.
function Phase() {
    if (emulator === "running" && !promptSeen) {
        if (!AtPrompt()) return "starting";
        promptSeen = true;
        if (statusLine.className !== "error") ShowStatus("Running. Click the screen, or Tab to it, to type into DOS.", false);
        LocateScreen();
    }
    return emulator;
}

// The buttons type commands at the DOS prompt only; while anything else
// runs they wait, and the note beside them says why and how to leave.
function UpdateControls() {
    const phase = Phase();
    const ready = phase === "running" && CanType();
    for (const button of typeButtons) button.disabled = !ready;
    let note = "";
    if (phase === "starting") note = "DOSBox-X is starting.";
    else if (phase === "stopped") note = "DOSBox-X is not running: Restart it first.";
    else if (typingCount > 0) note = "Typing the command...";
    else if (!ready) {
        note = `${RunningProgram() || "A program"} is running; the buttons come back at the DOS prompt. ` +
               "Esc (on the screen, or Esc of the on-screen keys) leaves KEYCODES and MORVANE.";
    }
    if (buttonsNote.textContent !== note) buttonsNote.textContent = note;
    restartButton.disabled = emulator === "starting" && !window.pageFaulted;
    restartButton.classList.toggle("urgent", emulator === "stopped");
    ShowKeyboardOwner();
}

// ---- The screen ----

// Frames come as RGB or RGBA rows of the emulated screen.
function PaintFrames(instance) {
    const context = screenCanvas.getContext("2d");
    let image = null;
    instance.events().onFrame((rgb, rgba) => {
        if (instance !== ci) return;
        lastFrameAt = Date.now();
        const width = instance.width(), height = instance.height();
        if (!image || image.width !== width || image.height !== height) {
            screenCanvas.width = width;
            screenCanvas.height = height;
            image = context.createImageData(width, height);
            image.data.fill(255);
            FitScreen();
        }
        if (rgba) {
            image.data.set(rgba.subarray(0, image.data.length));
        } else if (rgb) {
            const out = image.data;
            for (let i = 0, o = 0; o < out.length; i += 3, o += 4) {
                out[o] = rgb[i]; out[o + 1] = rgb[i + 1]; out[o + 2] = rgb[i + 2];
            }
        }
        context.putImageData(image, 0, 0);
    });
}

let screenScale = { factor: 0, crisp: false, room: 0 };

// The screen's size: a whole multiple of its pixels in the device's pixels
// where one fits (hard pixel edges); where the room is smaller than the
// screen, shrunk and smoothed, as dropping whole pixel columns would tear the
// letters apart. Beside the first steps it leaves them their narrowest
// column; alone in its column (phones, tablets) it takes the full width.
function FitScreen() {
    const machine = document.getElementById("machine");
    const full = document.fullscreenElement === machine;
    const main = document.querySelector("main");
    const mainStyle = getComputedStyle(main);
    const oneColumn = mainStyle.gridTemplateColumns.trim().split(/\s+/).length === 1;
    const em = parseFloat(getComputedStyle(document.body).fontSize);
    let width, height;
    if (full) {
        width = window.innerWidth - em;
        height = window.innerHeight - em;
        for (const child of machine.children) if (child !== screenCanvas) height -= child.offsetHeight;
    } else {
        width = main.clientWidth - parseFloat(mainStyle.paddingLeft) - parseFloat(mainStyle.paddingRight);
        if (!oneColumn) width -= 15 * em + parseFloat(mainStyle.columnGap || 0);
        height = window.innerHeight - 6 * em;
        if (oneColumn) height = Math.max(height, 0.5 * window.innerHeight);
    }
    const dpr = window.devicePixelRatio || 1;
    const native = { width: screenCanvas.width, height: screenCanvas.height };
    const room = Math.max(0.1, Math.min(width * dpr / native.width, height * dpr / native.height));
    // On a screen of one pixel per CSS pixel an uneven multiple would draw
    // some pixel columns wider than others; on a denser one it cannot be seen.
    let factor = room;
    if (room >= 1 && (dpr < 2 || Math.floor(room) / room >= CRISP_FILL)) factor = Math.floor(room);
    screenScale = { factor, crisp: factor >= 1, room, dpr };
    screenCanvas.style.width = `${native.width * factor / dpr}px`;
    screenCanvas.style.height = `${native.height * factor / dpr}px`;
    screenCanvas.classList.toggle("crisp", factor >= 1);
}

// CP437 as DOS shows it, 0x80 to 0xFF; below that, ASCII (controls as spaces).
const CP437_HIGH =
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀" +
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

// The emulator keeps the text screen in its own memory: the BIOS's data area
// (video mode 3, 80 columns, 25 rows, the CRT controller at 3D4h) tells
// where the PC's memory starts, and the prompt on the cursor's line, as
// the emulator lays text out (a character every 8 bytes, its colour after
// it), where the screen is. Looked for when the screen is first read with
// the prompt up, at most once a second; null where this build keeps them
// otherwise.
const CELL_BYTES = 8;
const LOCATE_AGAIN_MS = 1000;
let biosData = -1;               // where the emulated PC's memory has its BIOS data area, once found
let locatedAt = 0;
function LocateScreen() {
    screenMemory = null;
    try {
        const heap = ci.transport.module.HEAPU8;
        if (biosData < 0) {
            for (let p = 0; p + 0x500 < heap.length; p += 4) {
                if (heap[p + 0x449] === 3 && heap[p + 0x44A] === 80 && heap[p + 0x44B] === 0 && heap[p + 0x484] === 24 &&
                    heap[p + 0x463] === 0xD4 && heap[p + 0x464] === 0x03) {
                    biosData = p;
                    break;
                }
            }
            if (biosData < 0) return;
        }
        const row = heap[biosData + 0x451];
        if (heap[biosData + 0x450] < 4) return;      // the prompt is not written yet
        if (Date.now() - locatedAt < LOCATE_AGAIN_MS) return;
        locatedAt = Date.now();
        const prompt = [67, 58, 92, 62];     // C:\>
        const candidates = [];
        for (let q = 0; q + 4 * CELL_BYTES < heap.length; q += 4) {
            if (heap[q] === 67 && prompt.every((c, i) => heap[q + i * CELL_BYTES] === c)) candidates.push(q);
        }
        // The cursor's line is the lowest prompt on the screen.
        for (const q of candidates.reverse()) {
            const base = q - row * 80 * CELL_BYTES;
            let plausible = base >= 0;
            for (let k = 0; plausible && k < 80 * 25; k++) plausible = heap[base + k * CELL_BYTES + 1] !== 0;
            if (plausible) {
                screenMemory = { bios: biosData, base };
                return;
            }
        }
    } catch {
        screenMemory = null;
    }
}

// The rows of the text screen now, trailing blanks dropped; null when the
// page cannot read them (not found, or not in 80 by 25 text).
function ScreenRows() {
    if (emulator !== "running") return null;
    if (screenMemory === null && AtPrompt()) LocateScreen();
    if (screenMemory === null) return null;
    const heap = ci.transport.module.HEAPU8;
    const { bios, base } = screenMemory;
    if (heap[bios + 0x449] !== 3 && heap[bios + 0x449] !== 2) return null;
    const rows = [];
    for (let r = 0; r < 25; r++) {
        let line = "";
        for (let c = 0; c < 80; c++) {
            const b = heap[base + (r * 80 + c) * CELL_BYTES];
            line += b >= 0x80 ? CP437_HIGH[b - 0x80] : b >= 0x20 && b < 0x7F ? String.fromCharCode(b) : " ";
        }
        rows.push(line.replace(/\s+$/, ""));
    }
    return rows;
}

function ScreenText() {
    const rows = ScreenRows();
    if (rows === null) return null;
    while (rows.length && rows[rows.length - 1] === "") rows.pop();
    return rows.join("\n");
}

// The command line the cursor is on, after the prompt (continued over the
// rows it wraps onto); null when the screen cannot be read.
function CommandLine() {
    const rows = ScreenRows();
    if (rows === null) return null;
    const heap = ci.transport.module.HEAPU8;
    let row = heap[screenMemory.bios + 0x451];
    let text = rows[row] || "";
    for (let above = row - 1; above >= Math.max(0, row - 3) && !/^[A-Z]:\\[^>]*>/.test(text); above--) {
        text = rows[above] + text;
    }
    const match = /^[A-Z]:\\[^>]*>(.*)$/.exec(text);
    return match ? match[1] : null;
}

function ReadScreen() {
    const region = document.getElementById("screen-text");
    const text = ScreenText();
    region.textContent = text === null
        ? "The screen's text cannot be read now (DOSBox-X is not running, or shows graphics)."
        : text;
    document.getElementById("copy-screen").disabled = text === null;
}

async function CopyScreen() {
    const text = document.getElementById("screen-text").textContent;
    try {
        await navigator.clipboard.writeText(text);
    } catch {
        const range = document.createRange();
        range.selectNodeContents(document.getElementById("screen-text"));
        getSelection().removeAllRanges();
        getSelection().addRange(range);
        if (!document.execCommand("copy")) throw new Error("the browser does not let the page copy");
    }
    ShowStatus("The screen's text is copied.", false);
}

// ---- Keys ----

// MORE aborts this build of DOSBox-X, and a pipe is how MORE is mostly
// run: a line with either is held back at Enter, and the status line says
// what to type instead. The screen may not show the last keys yet: the line
// as typed on the canvas since the last Enter counts too.
const MORE_COMMAND = /^\s*([A-Z]:)?(\S*\\)?more(\.com|\.exe)?(\s|<|$)/i;
let lineTyped = "";
function LineHeldBack() {
    const typed = lineTyped;
    lineTyped = "";
    if (!AtPrompt()) return false;
    const line = [CommandLine() || "", typed].find((l) => l.includes("|") || MORE_COMMAND.test(l));
    if (line === undefined) return false;
    const file = (/^\s*type\s+([^\s|]+)\s*\|/i.exec(line) || /^\s*\S+\s*<?\s*([^\s|<>]+)\s*$/.exec(line) || [])[1];
    const instead = MORE_COMMAND.test(line) || /\|\s*more\b/i.test(line)
        ? `MORE stops this build of DOSBox-X. Type ${file ? `TYPE ${file.toUpperCase()}` : "TYPE FILE"} instead ` +
          "(it does not pause), or read the shipped texts in the Manuals tabs below"
        : "A pipe (|) stops this build of DOSBox-X. Write the output to a file instead: COMMAND > FILE, then TYPE FILE";
    ShowStatus(`That line was not run: ${instead}. Esc clears the line.`, true);
    return true;
}

// Sends one key press to DOS, with the modifiers held around it.
function PressKey(code, modifiers = []) {
    if (emulator !== "running") return Sleep(0);
    for (const m of modifiers) ci.sendKeyEvent(m, true);
    ci.sendKeyEvent(code, true);
    return Sleep(KEY_HOLD_MS).then(() => {
        if (emulator !== "running") return Sleep(0);
        ci.sendKeyEvent(code, false);
        for (const m of modifiers.slice().reverse()) ci.sendKeyEvent(m, false);
        return Sleep(KEY_HOLD_MS);
    });
}

// Keys pressed while the canvas has the focus go to the emulator and not to
// the browser (F1, F5, Tab and the rest would act on the page otherwise);
// Ctrl+M switches whether Tab and Shift+Tab move the focus instead.
function ForwardKeyboard() {
    const held = new Set();
    const send = (event, pressed) => {
        if (pressed && event.code === "KeyM" && event.ctrlKey && !event.altKey) {
            event.preventDefault();
            SetTabMovesFocus(!tabMovesFocus);
            return;
        }
        if (event.code === "Tab" && tabMovesFocus) return;      // the browser moves the focus
        const code = KEY_CODES[event.code];
        if (code === undefined || emulator !== "running") return;
        event.preventDefault();
        if (pressed === held.has(code)) return;
        if (pressed && (event.code === "Enter" || event.code === "NumpadEnter") && LineHeldBack()) return;
        if (pressed) {
            held.add(code);
            NoteTyped(event);
        } else {
            held.delete(code);
        }
        ci.sendKeyEvent(code, pressed);
    };
    screenCanvas.addEventListener("keydown", (e) => send(e, true));
    screenCanvas.addEventListener("keyup", (e) => send(e, false));
    // A key released outside the canvas would stay down in the emulator.
    screenCanvas.addEventListener("blur", () => {
        if (emulator === "running") for (const code of held) ci.sendKeyEvent(code, false);
        held.clear();
    });
}

// Keeps lineTyped: the characters typed on the command line, as on a US keyboard.
function NoteTyped(event) {
    if (event.code === "Backspace") lineTyped = lineTyped.slice(0, -1);
    else if (event.code === "Escape") lineTyped = "";
    else if (event.code === "Backslash" && event.shiftKey) lineTyped += "|";
    else if (event.key.length === 1 && !event.ctrlKey && !event.altKey) lineTyped += event.key;
}

function SetTabMovesFocus(on) {
    tabMovesFocus = on;
    const button = document.getElementById("tab-mode");
    button.setAttribute("aria-pressed", String(on));
    button.textContent = `Tab moves focus: ${on ? "on" : "off"} (Ctrl+M)`;
    ShowKeyboardOwner();
}

// The on-screen keys: a key goes to DOS with the sticky modifiers chosen
// before it, which then let go.
function StickyModifiers() {
    const buttons = Array.from(document.querySelectorAll("#key-bar [data-modifier]"));
    const down = buttons.filter((b) => b.getAttribute("aria-pressed") === "true");
    for (const b of down) b.setAttribute("aria-pressed", "false");
    return down.map((b) => KEY_CODES[b.dataset.modifier]);
}

function SendKeyName(name) {
    const modifiers = StickyModifiers();
    if ((name === "Enter") && modifiers.length === 0 && LineHeldBack()) return Promise.resolve();
    return (typing = typing.then(() => PressKey(KEY_CODES[name], modifiers)));
}

// Characters of the text field, typed on a US keyboard; the ones it has no
// key for are named on the status line.
function SendCharacters(text) {
    const modifiers = StickyModifiers();
    typing = typing.then(async () => {
        const unknown = new Set();
        for (const ch of text) {
            if (ch === "\n" || ch === "\r") {
                if (!LineHeldBack()) await PressKey(KEY_CODES.Enter, modifiers.splice(0));
                continue;
            }
            const keys = KeysForCharacter(ch);
            if (keys === null) {
                unknown.add(ch);
                continue;
            }
            const held = modifiers.splice(0);
            await PressKey(keys[0], keys[1] ? [SHIFT_KEY, ...held] : held);
        }
        if (unknown.size) ShowStatus(`DOS got no key for ${[...unknown].join(" ")}: it has keys of a US keyboard only.`, true);
    });
    return typing;
}

function WireKeyBar() {
    const bar = document.getElementById("key-bar");
    const row = document.getElementById("type-row");
    const toggle = document.getElementById("show-keys");
    const show = (on) => {
        bar.hidden = !on;
        row.hidden = !on;
        toggle.setAttribute("aria-pressed", String(on));
        FitScreen();
    };
    toggle.addEventListener("click", () => show(bar.hidden));
    show(window.matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0);
    for (const button of bar.querySelectorAll("[data-key]")) {
        button.addEventListener("click", () => SendKeyName(button.dataset.key));
    }
    for (const button of bar.querySelectorAll("[data-modifier]")) {
        button.addEventListener("click", () =>
            button.setAttribute("aria-pressed", String(button.getAttribute("aria-pressed") !== "true")));
    }
    // The text field: what is typed goes to DOS as it is typed. A phone's
    // keyboard sends its keys as "Unidentified" (key code 229) and the text
    // in input events; a real keyboard's editing keys go to DOS at once.
    const field = document.getElementById("type-field");
    const forwarded = new Set(["Enter", "Escape", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "PageUp", "PageDown",
                               "Home", "End", "Insert", "Delete", ...Array.from({ length: 12 }, (_, i) => `F${i + 1}`)]);
    field.addEventListener("keydown", (e) => {
        if (e.isComposing || e.keyCode === 229 || e.key === "Unidentified") return;
        if (forwarded.has(e.key) || (e.key === "Backspace" && field.value === "")) {
            e.preventDefault();
            SendKeyName(e.key);
        }
    });
    field.addEventListener("input", (e) => {
        if (e.isComposing) return;
        if (e.inputType === "insertLineBreak" || e.inputType === "insertParagraph") SendCharacters("\n");
        else if (e.inputType === "deleteContentBackward") SendKeyName("Backspace");
        else if (field.value) SendCharacters(field.value);
        field.value = "";
    });
    field.addEventListener("compositionend", () => {
        if (field.value) SendCharacters(field.value);
        field.value = "";
    });
}

// Types text key by key, one text after the other; typing stops where
// DOSBox-X stops. The page's own commands, not held back.
function TypeText(text, clearLine = false) {
    typingCount++;
    UpdateControls();
    typing = typing.then(async () => {
        if (clearLine) await PressKey(KEY_CODES.Escape);
        for (const ch of text) {
            const keys = KeysForCharacter(ch);
            if (emulator !== "running") break;
            if (keys) await PressKey(keys[0], keys[1] ? [SHIFT_KEY] : []);
        }
    }).finally(() => {
        typingCount--;
        UpdateControls();
    });
    return typing;
}

// A button's command, typed at the prompt; Esc first clears what may have
// been typed there.
function TypeCommand(command) {
    if (CanType()) TypeText(command, true);
}

// ---- Drive C: ----

// The files below the drive's folder, as paths below c/ with their nodes.
async function DriveFiles(instance) {
    const tree = await WithTimeout(instance.fsTree(), EXIT_WAIT_MS, "DOSBox-X's file system");
    const folder = (tree.nodes || []).find((n) => n.nodes !== null && n.name + "/" === DRIVE_FOLDER);
    const files = [];
    const walk = (nodes, prefix) => {
        for (const node of nodes || []) {
            if (node.nodes !== null) walk(node.nodes, prefix + node.name + "/");
            else files.push({ path: prefix + node.name, node });
        }
    };
    if (folder) walk(folder.nodes, "");
    return files;
}

// The path below c/ of a file of drive C: (a DOS path, \ or / between its
// names), as the emulator's file system spells it, or null when there is
// none (DOS names ignore case).
async function FindDriveFile(name) {
    const wanted = name.toUpperCase().replace(/\\/g, "/").replace(/^C:/, "").replace(/^\/+/, "");
    const found = (await DriveFiles(ci)).find((f) => f.path.toUpperCase() === wanted);
    return found ? found.path : null;
}

async function ReadDriveFile(name) {
    if (ci === null) throw new Error("DOSBox-X is not running");
    const found = await FindDriveFile(name);
    return found === null ? null : await ci.fsReadFile(DRIVE_FOLDER + found);
}

function Save(name, blob) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

async function DownloadFile() {
    const name = document.getElementById("file-name").value.trim().toUpperCase();
    const parts = name.replace(/^C:/, "").split(/[\\/]+/).filter((p) => p !== "");
    if (parts.length === 0 || !parts.every((p) => DOS_NAME.test(p))) {
        ShowStatus(`${name || "(no name)"} is not a file name of drive C: (names of up to 8 letters, ` +
                   "a dot and up to 3, with \\ between folders).", true);
        return;
    }
    const contents = await ReadDriveFile(parts.join("/"));
    if (contents === null) {
        ShowStatus(`There is no file C:\\${parts.join("\\")}.`, true);
        return;
    }
    Save(parts[parts.length - 1], new Blob([contents], { type: "application/octet-stream" }));
    ShowStatus(`C:\\${parts.join("\\")}: ${contents.length} bytes downloaded.`, false);
}

async function UploadFile(file) {
    const name = file.name.toUpperCase();
    if (!DOS_NAME.test(name)) {
        ShowStatus(`${file.name} is not a DOS file name (up to 8 letters, a dot, up to 3).`, true);
        return;
    }
    if (file.size > UPLOAD_LIMIT_BYTES) {
        ShowStatus(`${file.name} is larger than ${UPLOAD_LIMIT_BYTES} bytes.`, true);
        return;
    }
    if (ci === null) throw new Error("DOSBox-X is not running");
    const existing = await FindDriveFile(name);
    if (existing !== null && !window.confirm(`Replace ${name} on drive C:?`)) {
        ShowStatus(`${name} was left as it was.`, false);
        return;
    }
    await ci.fsWriteFile(DRIVE_FOLDER + (existing || name), new Uint8Array(await file.arrayBuffer()));
    // DOS keeps its own list of the drive's files: RESCAN renews it.
    ShowStatus(`${name}: ${file.size} bytes copied to drive C:. Type RESCAN at the DOS prompt to see it there.`, false);
    WatchChanges();
}

function SameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
}

// The files of drive C: that are not as shipped, with their contents.
async function ChangedFiles(instance) {
    const changed = [];
    for (const { path, node } of await DriveFiles(instance)) {
        if (PIPE_FILE.test(DRIVE_FOLDER + path)) continue;
        const original = shipped.get(path);
        if (original !== undefined && node.size !== null && node.size !== original.length) {
            changed.push({ path, contents: null });
            continue;
        }
        const contents = await WithTimeout(instance.fsReadFile(DRIVE_FOLDER + path), EXIT_WAIT_MS, path);
        if (original === undefined || !SameBytes(original, contents)) changed.push({ path, contents });
    }
    return changed;
}

// Keeps changedFiles up to date: the leave-page prompt must know at once.
let watching = false;
async function WatchChanges() {
    if (watching || ci === null || emulator === "starting") return;
    watching = true;
    try {
        changedFiles = (await ChangedFiles(ci)).map((f) => f.path);
    } catch { /* keeps the last answer */ }
    watching = false;
    const button = document.getElementById("download-changed");
    button.disabled = changedFiles.length === 0;
    const note = changedFiles.length === 0 ? "No file on drive C: is new or changed."
        : `New or changed on drive C:: ${changedFiles.join(", ").replace(/\//g, "\\")}. They are lost when the page is left.`;
    const line = document.getElementById("changed-note");
    if (line.textContent !== note) line.textContent = note;
}

async function DownloadChanged() {
    if (ci === null) throw new Error("DOSBox-X is not running");
    const files = [];
    for (const f of await ChangedFiles(ci)) {
        files.push({ name: f.path, contents: f.contents || await ci.fsReadFile(DRIVE_FOLDER + f.path) });
    }
    if (files.length === 0) {
        ShowStatus("No file on drive C: is new or changed.", false);
        return;
    }
    Save("CHANGED.ZIP", new Blob([WriteStoredZip(files, new Date())], { type: "application/zip" }));
    ShowStatus(`CHANGED.ZIP downloaded: ${files.map((f) => f.name.replace(/\//g, "\\")).join(", ")}.`, false);
}

// Every file of the emulator's home folder (drive C: and the set-up), read
// back for the next start, but for a pipe's temporary file. Its file system
// lives in the page's memory and can be read after the emulator itself has
// died.
async function SaveFiles(instance) {
    const tree = await WithTimeout(instance.fsTree(), EXIT_WAIT_MS, "DOSBox-X's file system");
    const files = [];
    const walk = async (nodes, prefix) => {
        for (const node of nodes || []) {
            const name = prefix + node.name;
            if (node.nodes !== null) await walk(node.nodes, name + "/");
            else if (!PIPE_FILE.test(name)) {
                files.push({ path: name, contents: await WithTimeout(instance.fsReadFile(name), EXIT_WAIT_MS, name) });
            }
        }
    };
    await walk(tree.nodes, "");
    if (!files.some((f) => f.path === ".jsdos/dosbox.conf")) throw new Error("the set-up is missing");
    return files;
}

// ---- Faults, start and restart ----

function Stopped(what) {
    if (emulator !== "running") return;
    emulator = "stopped";
    ShowStatus(`DOSBox-X has stopped: ${what}. Your files on drive C: are kept: press Restart to start it again.`, true);
    UpdateControls();
}

// An abort inside the emulator surfaces as an uncaught error of the
// WebAssembly code (its own words: "null function", "unreachable").
function WatchForFaults() {
    const fault = (error, text) => {
        if (error instanceof WebAssembly.RuntimeError || /^RuntimeError/.test(text)) {
            Stopped(`the emulator failed inside (${error ? error.message : text})`);
        }
    };
    window.addEventListener("error", (e) => fault(e.error, e.message));
    window.addEventListener("unhandledrejection", (e) => fault(e.reason, String(e.reason)));
    // Frames stop when the emulator has died, hung or ended (EXIT at the
    // prompt ends it); its main loop's count of pauses tells a quiet screen
    // from a dead emulator. A hidden page gets no frames and counts nothing.
    setInterval(async () => {
        if (emulator !== "running" || document.visibilityState !== "visible") {
            lastFrameAt = Date.now();
            return;
        }
        const instance = ci;
        let sleeps = -1;
        try {
            sleeps = (await WithTimeout(instance.asyncifyStats(), EXIT_WAIT_MS, "DOSBox-X")).sleepCount;
        } catch { /* no answer: as dead as no progress */ }
        if (instance !== ci || emulator !== "running") return;
        const progressed = sleeps >= 0 && sleeps !== lastSleepCount;
        lastSleepCount = sleeps;
        if (progressed || Date.now() - lastFrameAt < FRAME_SILENCE_MS) return;
        Stopped(`its screen has not changed for ${FRAME_SILENCE_MS / 1000} seconds and it no longer runs`);
    }, 1000);
    document.addEventListener("visibilitychange", () => { lastFrameAt = Date.now(); });
}

async function Launch(init) {
    emulator = "starting";
    promptSeen = false;
    screenMemory = null;
    biosData = -1;
    locatedAt = 0;
    UpdateControls();
    let instance;
    try {
        instance = await emulators.dosboxXDirect(init);
    } catch (e) {
        if (loadFailures.length) throw new Error(`${loadFailures.join(", ")} could not be loaded`);
        if (e instanceof WebAssembly.CompileError) throw new Error(`wdosbox-x.wasm is damaged (${e.message})`);
        throw e;
    }
    ci = instance;
    lastFrameAt = Date.now();
    lastSleepCount = -1;
    emulator = "running";
    instance.events().onStdout((text) => {
        if (instance !== ci) return;
        consoleText += text;
        UpdateControls();
    });
    instance.events().onMessage((type, text) => {
        if (instance === ci && type === "error" && /Backend crashed/.test(text)) Stopped(text.replace(/^\[\w+\]/, ""));
    });
    PaintFrames(instance);
    UpdateControls();
}

// Starts DOSBox-X again on drive C: as the last one left it; a running one
// is asked to end first.
async function Restart() {
    const old = ci;
    if (bundle === null) {
        window.location.reload();      // the page itself did not load
        return;
    }
    if (emulator === "running" &&
        !window.confirm("Restart DOSBox-X? Programs in its memory (a resident VORTREL) are lost; drive C: is kept.")) {
        return;
    }
    emulator = "starting";
    ci = null;
    UpdateControls();
    ShowStatus("Restarting DOSBox-X...", false);
    let init = bundle, note = "";
    if (old !== null) {
        try {
            init = await SaveFiles(old);
        } catch (e) {
            note = `Drive C: could not be read back (${e.message}); it starts as shipped.`;
        }
        // A dead emulator throws on being asked.
        await Promise.race([Promise.resolve().then(() => old.exit()).catch(() => {}), Sleep(EXIT_WAIT_MS)]);
    }
    try {
        await Launch(init);
        ShowStatus(note || "Restarting DOSBox-X: it is starting.", note !== "");
    } catch (e) {
        emulator = "stopped";
        ci = old;
        UpdateControls();
        ShowStatus(`DOSBox-X did not start again: ${e.message}`, true);
    }
}

// The bar under the screen says where typed keys go, how to leave the
// screen and how keys are taken.
function ShowKeyboardOwner() {
    const label = document.getElementById("keyboard-state");
    const phase = emulator === "running" && !promptSeen ? "starting" : emulator;
    const owned = document.activeElement === screenCanvas && phase === "running";
    const tab = tabMovesFocus ? "Tab moves focus: on, Tab and Shift+Tab leave the screen (Ctrl+M: Tab to DOS)."
        : "Tab goes to DOS (Ctrl+M: Tab moves focus).";
    const text = phase === "starting" ? "DOSBox-X is starting: typed keys go nowhere yet."
        : phase !== "running" ? "DOSBox-X is not running: typed keys go nowhere."
        : owned ? `Keys go to DOS, as on a US keyboard, F1 to F12 too. ${tab}`
        : `Keys go to the page, not to DOS. Click the screen or Tab to it to type into DOS. ${tab}`;
    if (label.textContent !== text) label.textContent = text;
    label.classList.toggle("owned", owned);
}

function WireControls() {
    for (const button of typeButtons) {
        button.addEventListener("click", () => TypeCommand(button.dataset.type));
    }
    document.getElementById("download").addEventListener("click", () =>
        DownloadFile().catch((e) => ShowStatus(`Download failed: ${e.message}`, true)));
    document.getElementById("download-changed").addEventListener("click", () =>
        DownloadChanged().catch((e) => ShowStatus(`Download failed: ${e.message}`, true)));
    const upload = document.getElementById("upload");
    upload.addEventListener("change", () => {
        const file = upload.files[0];
        upload.value = "";
        if (file) UploadFile(file).catch((e) => ShowStatus(`Upload failed: ${e.message}`, true));
    });
    restartButton.addEventListener("click", () => Restart());
    document.getElementById("tab-mode").addEventListener("click", () => SetTabMovesFocus(!tabMovesFocus));
    const machine = document.getElementById("machine");
    const fullScreen = document.getElementById("full-screen");
    fullScreen.addEventListener("click", () => {
        const done = document.fullscreenElement ? document.exitFullscreen() : machine.requestFullscreen();
        Promise.resolve(done).catch((e) => ShowStatus(`Full screen is not possible here: ${e.message}`, true));
    });
    document.addEventListener("fullscreenchange", () => {
        fullScreen.textContent = document.fullscreenElement ? "Leave full screen" : "Full screen";
        FitScreen();
    });
    document.getElementById("read-screen").addEventListener("click", ReadScreen);
    document.getElementById("copy-screen").addEventListener("click", () =>
        CopyScreen().catch((e) => ShowStatus(`Copying failed: ${e.message}`, true)));
    screenCanvas.addEventListener("focus", ShowKeyboardOwner);
    screenCanvas.addEventListener("blur", ShowKeyboardOwner);
    // Programs start and end without a word to the page: it looks again and again.
    setInterval(UpdateControls, PROGRAM_POLL_MS);
    setInterval(WatchChanges, CHANGES_POLL_MS);
    window.addEventListener("resize", FitScreen);
    // Files made or changed on drive C: live only in the page: leaving it asks first.
    window.addEventListener("beforeunload", (e) => {
        if (changedFiles.length === 0) return;
        e.preventDefault();
        e.returnValue = "";
    });
}

async function Start() {
    WireControls();
    WireKeyBar();
    FitScreen();
    UpdateControls();
    ShowProgress();
    emulators.pathPrefix = "./";
    if (FACTS.emulator) emulators.pathSuffix = `?v=${encodeURIComponent(FACTS.emulator.version)}`;
    WatchEmulatorLoads();
    bundle = await FetchBundle();
    try {
        for (const name of await ZipEntryNames(bundle)) {
            if (name.startsWith(DRIVE_FOLDER) && !name.endsWith("/")) {
                shipped.set(name.slice(DRIVE_FOLDER.length), await ReadZipEntry(bundle, name));
            }
        }
    } catch (e) {
        throw new Error(`${BUNDLE_FILE} is damaged (${e.message})`);
    }
    ShowManuals(bundle, DRIVE_FOLDER, FACTS.emulator);
    ForwardKeyboard();
    WatchForFaults();
    await Launch(bundle);
}

// For scripts driving the page (the browser test among them).
if (MISSING.length) {
    window.pageFault(`${MISSING.join(", ")} could not be loaded: the page cannot start without it. ` +
                     "Check that it is in the page's folder, then reload.");
} else {
    window.dosPage = {
        started: Start().catch((e) => {
            emulator = "stopped";
            UpdateControls();
            ShowStatus(`DOSBox-X did not start: ${e.message}`, true);
            throw e;
        }),
        typeText: TypeText,
        readDriveFile: ReadDriveFile,
        consoleText: () => consoleText,
        screenText: ScreenText,
        screenScale: () => screenScale,
        changedFiles: () => changedFiles.slice(),
        state: () => ({ emulator, atPrompt: promptSeen && CanType() }),
    };
}
