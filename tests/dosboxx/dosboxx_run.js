// Runs a batch file in DOSBox-X (the npm package "emulators", run by node),
// headless, with DIR as drive C:, and writes drive C: back into DIR.
//   node dosboxx_run.js DIR BATCH.BAT [CPUTYPE] [KEY...]
// CPUTYPE: 8086, 286, 386 (default) ... as DOSBox-X names them.
// KEYs are typed through the emulated keyboard after the start, in order:
//   @TEXT     wait until the DOS console shows TEXT (after what the last @ waited
//             for), e.g. a line the batch file echoes just before the program
//   ~N        wait until the screen has changed N times since the last @ or ~
//             wait (a change: frames with more than 2000 pixels new, apart
//             from the change before by more than 700 ms), e.g. ~2 for a
//             program's title and then its first screen
//   +MS       wait MS milliseconds
//   F1..F12 ENTER ESC TAB BACKSPACE SPACE UP DOWN LEFT RIGHT HOME END PGUP PGDN
//   INS DEL   one key press (the grey keys; KP0..KP9, KP/, KPENTER for the keypad)
//   ALT+K CTRL+K SHIFT+K  key K (a named key or one letter) with the shift key held
//   'TEXT     types TEXT (letters come lower case; digits and the other
//             characters of a US keyboard, _ with Shift)
// DOSBOXX_CONSOLE=FILE writes what DOS wrote to the console (whatever the
// output handle was, colour escapes removed, characters beyond ASCII left
// out by the emulator) to FILE when the run ends.
// Exit status: 0 when the batch file ended, 1 when the runner failed, 2 when
// the emulator did not reach the end (hang, timeout), 3 when the emulator
// itself aborted.
//
// The emulator aborts now and then: its WebAssembly code traps ("null
// function or function signature mismatch", "unreachable") while DOS ends a
// program whose output was redirected into a file, in DOS_CloseFile called
// from DOS_Terminate, whatever the program did (more often the more such
// redirections a batch holds and the busier the host); in the shell's
// ATTRIB in one run of four (fixtures/hide.asm stands in); and every time a
// program that runs for more than a moment was started with LH. Such a run
// is reported as the emulator's, with the emulator's functions on the trap's
// stack and the console, and never started again: scenarios keep to forms
// that do not trigger it (README.md).
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const childProcess = require("child_process");

const limitMs = 1000 * Number(process.env.DOSBOXX_SECONDS || 60);

// Each attempt runs in a child process. A guest that floods the emulator can
// starve node's event loop, so that the child's own time limit never fires
// and its memory grows: the parent kills it 20 s after the limit and gives it
// a bounded heap.
if (!process.env.DOSBOXX_RUN_CHILD) {
    const child = childProcess.spawnSync(process.execPath,
        ["--max-old-space-size=512", __filename, ...process.argv.slice(2)], {
            stdio: "inherit", env: { ...process.env, DOSBOXX_RUN_CHILD: "1" },
            timeout: limitMs + 20000, killSignal: "SIGKILL",
        });
    let status = child.status;
    if (status === 64) status = 1;   // its usage
    if (status === null || ![0, 1, 2, 3].includes(status)) {
        console.error(`dosboxx_run: the emulator did not end by itself (${child.signal || "exit " + status})`);
        status = 2;
    }
    process.exit(status);
}

const [dir, batch, cputype = "386", ...keys] = process.argv.slice(2);
if (!dir || !batch) {
    console.error("usage: dosboxx_run.js DIR BATCH.BAT [CPUTYPE] [KEY...]");
    process.exit(64);
}
// DOSBOXX_VERBOSE=1 copies the DOS console to stderr as it arrives.
const endMarker = "DOSBOXX-RUN-END";

const root = path.resolve(__dirname, "../..");
require(path.join(root, "node_modules/emulators"));
const emulators = globalThis.emulators;
emulators.pathPrefix = path.join(root, "node_modules/emulators/dist/");

// The machine of the DOSBox runs, with the processor asked for.
const machine = fs.readFileSync(path.join(__dirname, "../dosbox/machine.conf"), "utf8");
if (!/^cputype=/m.test(machine)) throw new Error("machine.conf sets no cputype");
// DOSBOXX_QUIET=1 runs the batch file in a second shell whose output goes to
// NUL, so that no program's output handle is a file (the emulator's console
// text, which DOSBOXX_CONSOLE keeps, still holds what they wrote).
const quiet = process.env.DOSBOXX_QUIET;
const config = machine.replace(/^cputype=.*$/m, `cputype=${cputype}`) + `[autoexec]
mount c .
c:
${quiet ? `command /c ${batch} > nul` : `call ${batch}`}
echo ${endMarker}
`;

// A ZIP archive with stored (uncompressed) entries; the emulator extracts it
// into drive C:.
function zipArchive(entries) {
    const locals = [], centrals = [];
    let offset = 0;
    for (const { name, data } of entries) {
        const nameBytes = Buffer.from(name, "latin1");
        const crc = zlib.crc32(data);
        const local = Buffer.alloc(30);
        local.writeUInt32LE(0x04034b50, 0); local.writeUInt16LE(20, 4);
        local.writeUInt32LE(crc, 14); local.writeUInt32LE(data.length, 18);
        local.writeUInt32LE(data.length, 22); local.writeUInt16LE(nameBytes.length, 26);
        const central = Buffer.alloc(46);
        central.writeUInt32LE(0x02014b50, 0); central.writeUInt16LE(20, 4); central.writeUInt16LE(20, 6);
        central.writeUInt32LE(crc, 16); central.writeUInt32LE(data.length, 20);
        central.writeUInt32LE(data.length, 24); central.writeUInt16LE(nameBytes.length, 28);
        central.writeUInt32LE(offset, 42);
        locals.push(local, nameBytes, data);
        centrals.push(central, nameBytes);
        offset += local.length + nameBytes.length + data.length;
    }
    const directory = Buffer.concat(centrals);
    const end = Buffer.alloc(22);
    end.writeUInt32LE(0x06054b50, 0);
    end.writeUInt16LE(entries.length, 8); end.writeUInt16LE(entries.length, 10);
    end.writeUInt32LE(directory.length, 12); end.writeUInt32LE(offset, 16);
    return new Uint8Array(Buffer.concat([...locals, directory, end]));
}

// Drive C: as archive entries: the files of DIR (subfolders included).
function driveEntries(folder, prefix = "") {
    const entries = [];
    for (const name of fs.readdirSync(folder).sort()) {
        const full = path.join(folder, name);
        if (fs.statSync(full).isDirectory()) {
            entries.push({ name: prefix + name + "/", data: Buffer.alloc(0) });
            entries.push(...driveEntries(full, prefix + name + "/"));
        } else {
            entries.push({ name: prefix + name, data: fs.readFileSync(full) });
        }
    }
    return entries;
}

// Key names as the browser page names the keys (web/keyboard.js: the
// emulator's key numbering by KeyboardEvent.code).
const { KEY_CODES, SHIFT_KEY, KeysForCharacter } = require(path.join(root, "web/keyboard.js"));
const namedKeys = {
    ENTER: KEY_CODES.Enter, ESC: KEY_CODES.Escape, TAB: KEY_CODES.Tab,
    BACKSPACE: KEY_CODES.Backspace, INS: KEY_CODES.Insert, DEL: KEY_CODES.Delete,
    SPACE: KEY_CODES.Space, RIGHT: KEY_CODES.ArrowRight, LEFT: KEY_CODES.ArrowLeft,
    DOWN: KEY_CODES.ArrowDown, UP: KEY_CODES.ArrowUp, PGUP: KEY_CODES.PageUp,
    PGDN: KEY_CODES.PageDown, HOME: KEY_CODES.Home, END: KEY_CODES.End,
};
for (let n = 1; n <= 12; n++) namedKeys["F" + n] = KEY_CODES["F" + n];
for (let n = 0; n <= 9; n++) namedKeys["KP" + n] = KEY_CODES["Numpad" + n];
namedKeys["KP/"] = KEY_CODES.NumpadDivide;   // the names of tests/freedos/freedos_run.js
namedKeys.KPENTER = KEY_CODES.NumpadEnter;
const modifierKeys = { SHIFT: SHIFT_KEY, CTRL: KEY_CODES.ControlLeft, ALT: KEY_CODES.AltLeft };   // the left ones

// What DOS wrote to the console so far, and how much of it @ waits have passed.
let consoleText = "", consoleSeen = 0;
const consoleKept = 1 << 20;

// Changes of the screen: a frame with more than changePixels pixels unlike the
// frame before is a change; changes less than changeGapMs apart are one (a
// clear and the drawing behind it). A program's title shown for a second is
// thus one change and its first screen the next, however slowly the machine
// runs. ~ counts the changes that began after the last @ marker arrived (the
// first change after it begins one, whatever came before) or after the last
// ~ wait ended.
const changePixels = 2000, changeGapMs = 700;
let lastFrame = null;
let events = 0;           // frames and pieces of console text so far, in the order they came
const changes = [];       // [event, host time] of the frames that were a change, the last ones

function noteFrame(rgb, rgba) {
    const frame = rgb || rgba;
    if (!frame) return;
    const step = rgb ? 3 : 4;
    let differing = changePixels + 1;
    if (lastFrame && lastFrame.length === frame.length) {
        differing = 0;
        for (let i = 0; i < frame.length && differing <= changePixels; i += step) {
            if (frame[i] !== lastFrame[i] || frame[i + 1] !== lastFrame[i + 1] || frame[i + 2] !== lastFrame[i + 2]) differing++;
        }
    }
    lastFrame = Uint8Array.from(frame);
    events++;
    if (differing <= changePixels) return;
    changes.push([events, Date.now()]);
    if (changes.length > 1000) changes.splice(0, 500);
}

// The changes that began after event `from`; `fresh`: the first frame after
// it begins one even when it follows a change before `from` closely.
function changesSince(from, fresh) {
    let count = 0, previousEvent = 0, previousAt = -Infinity;
    for (const [event, at] of changes) {
        const begins = at - previousAt > changeGapMs || (fresh && previousEvent <= from);
        if (begins && event > from) count++;
        previousEvent = event;
        previousAt = at;
    }
    return count;
}
let changesFrom = 0, changesFresh = true;

// The event at which the console text up to `offset` (counted from the
// run's start) had arrived.
const arrivals = [];      // [end offset, event] of each piece of console text, the last ones
let consoleDropped = 0;
function arrivalEvent(offset) {
    for (const [end, event] of arrivals) if (end >= offset) return event;
    return events;
}

// The console from the batch file's start on, without colour escapes, for
// the report of a failed run.
function batchConsole() {
    const text = consoleText.replace(/\x1b\[[0-9;]*m/g, "");
    const start = text.lastIndexOf(">call ");
    return start < 0 ? text : text.slice(start + 1);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function press(ci, code) {
    ci.sendKeyEvent(code, true);
    await sleep(60);
    ci.sendKeyEvent(code, false);
    await sleep(120);
}

async function typeKeys(ci, deadline) {
    for (const key of keys) {
        if (key.startsWith("@")) {
            const wanted = key.slice(1);
            while (!consoleText.includes(wanted, consoleSeen)) {
                if (Date.now() > deadline) throw new Error(`never saw ${wanted}`);
                await sleep(50);
            }
            consoleSeen = consoleText.indexOf(wanted, consoleSeen) + wanted.length;
            changesFrom = arrivalEvent(consoleDropped + consoleSeen);
            changesFresh = true;
        } else if (key.startsWith("~")) {
            const wanted = Number(key.slice(1));
            if (!Number.isInteger(wanted) || wanted < 1) throw new Error(`bad screen change count ${key}`);
            while (changesSince(changesFrom, changesFresh) < wanted) {
                if (Date.now() > deadline) {
                    throw new Error(`the screen changed ${changesSince(changesFrom, changesFresh)} of ${wanted} times`);
                }
                await sleep(20);
            }
            changesFrom = events;
            changesFresh = false;
        } else if (key.startsWith("+")) {
            await sleep(Number(key.slice(1)));
        } else if (key.startsWith("'")) {
            for (const ch of key.slice(1).toLowerCase()) {
                const typed = KeysForCharacter(ch);
                if (!typed) throw new Error(`cannot type ${JSON.stringify(ch)}`);
                const [code, shifted] = typed;
                if (shifted) ci.sendKeyEvent(SHIFT_KEY, true);
                await press(ci, code);
                if (shifted) ci.sendKeyEvent(SHIFT_KEY, false);
            }
        } else if (key.toUpperCase() in namedKeys) {
            await press(ci, namedKeys[key.toUpperCase()]);
        } else if (/^(ALT|CTRL|SHIFT)\+./i.test(key)) {
            const [modifier, held] = key.toUpperCase().split("+");
            const code = namedKeys[held] ?? (/^[A-Z]$/.test(held) ? KEY_CODES["Key" + held]
                                           : /^[0-9]$/.test(held) ? KEY_CODES["Digit" + held] : undefined);
            if (code === undefined) throw new Error(`unknown key ${key}`);
            ci.sendKeyEvent(modifierKeys[modifier], true);
            await press(ci, code);
            ci.sendKeyEvent(modifierKeys[modifier], false);
        } else {
            throw new Error(`unknown key ${key}`);
        }
    }
}

// Writes the files of drive C: back into DIR.
async function writeBack(ci, node, folder) {
    for (const child of node.nodes || []) {
        if (child.name === ".jsdos") continue;          // the bundle's own configuration
        const target = path.join(folder, child.name);
        if (child.nodes) {
            fs.mkdirSync(target, { recursive: true });
            await writeBack(ci, child, target);
        } else {
            const relative = path.relative(dir, target).split(path.sep).join("/");
            fs.writeFileSync(target, await ci.fsReadFile(relative));
        }
    }
}

async function main() {
    const bundle = zipArchive([
        { name: ".jsdos/", data: Buffer.alloc(0) },
        { name: ".jsdos/dosbox.conf", data: Buffer.from(config) },
        { name: ".jsdos/jsdos.json", data: Buffer.from('{"version":"8"}') },
        ...driveEntries(dir),
    ]);
    const ci = await emulators.dosboxXNode(bundle);
    ci.events().onFrame(noteFrame);
    const ended = new Promise((resolve) => {
        ci.events().onStdout((text) => {
            const tail = consoleText.slice(-endMarker.length - 1);
            consoleText += text;
            arrivals.push([consoleDropped + consoleText.length, ++events]);
            if (arrivals.length > 1000) arrivals.splice(0, 500);
            if (process.env.DOSBOXX_VERBOSE) process.stderr.write(text);
            if (/DOSBOXX-RUN-END[\r\n]/.test(tail + text)) resolve(true);
            // A program that floods the console must not fill node's memory:
            // only the last part of the text is kept.
            if (consoleText.length > consoleKept) {
                const drop = consoleText.length - consoleKept / 2;
                consoleText = consoleText.slice(drop);
                consoleDropped += drop;
                consoleSeen = Math.max(0, consoleSeen - drop);
            }
        });
    });
    const deadline = Date.now() + limitMs;
    const typing = typeKeys(ci, deadline).catch((error) => {
        console.error(`dosboxx_run: ${error.message}`);
    });
    const done = await Promise.race([ended, sleep(limitMs).then(() => false)]);
    // Drive C: comes back also after a hang: what the batch file wrote so far
    // tells where it stopped.
    await writeBack(ci, await ci.fsTree(), dir);
    writeConsole();
    await ci.exit().catch(() => {});
    if (!done) {
        console.error(`dosboxx_run: the batch file did not end within ${limitMs / 1000}s; the console showed:`);
        console.error(batchConsole());
        process.exit(2);
    }
    process.exit(0);
}

// The emulator's own functions on the stack of a trap, innermost first, named
// from the symbol list the package ships beside the WebAssembly file.
function emulatorFrames(error) {
    const numbers = [...String(error.stack).matchAll(/wasm-function\[(\d+)\]/g)].map((m) => m[1]);
    if (!numbers.length) return "";
    let names = new Map();
    try {
        const symbols = fs.readFileSync(path.join(emulators.pathPrefix, "wdosbox-x.js.symbols"), "latin1");
        names = new Map(symbols.split("\n").map((line) => [line.slice(0, line.indexOf(":")), line.slice(line.indexOf(":") + 1)]));
    } catch { /* numbers only */ }
    return numbers.slice(0, 6).map((n) => (names.get(n) || `#${n}`).replace(/\(.*$/, "")).join(" < ");
}

function writeConsole() {
    if (process.env.DOSBOXX_CONSOLE) fs.writeFileSync(process.env.DOSBOXX_CONSOLE, consoleText.replace(/\x1b\[[0-9;]*[A-Za-z]/g, ""), "latin1");
}

function aborted(error) {
    if (!(error instanceof WebAssembly.RuntimeError) && !/wasm-function/.test(error && error.stack)) {
        console.error(`dosboxx_run: ${error && error.stack || error}`);
        process.exit(1);
    }
    writeConsole();
    const frames = emulatorFrames(error);
    console.error(`dosboxx_run: the emulator itself aborted (a fault of DOSBox-X, not of the programs): ${error.message}` +
        `${frames ? ` (in ${frames})` : ""}; the console showed:`);
    console.error(batchConsole());
    process.exit(3);
}
process.on("uncaughtException", aborted);
process.on("unhandledRejection", aborted);
main();
