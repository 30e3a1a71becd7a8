// Runs a batch file in FreeDOS on SeaBIOS in QEMU, headless: a copy of the
// FreeDOS boot floppy gets the files of DIR and an AUTOEXEC.BAT that calls the
// batch; keys are typed as real keystrokes through QMP; the files on the
// floppy are copied back into DIR afterwards.
//   node freedos_run.js DIR BATCH.BAT [KEY...]
// The key script (see README.md): @TEXT ~N ! +MS HOLD=MS KEY KEY*N MOD+KEY 'TEXT.
// Environment:
//   FREEDOS_IMAGE    the boot floppy (default ../shared/freedos/FDBOOT.IMG from
//                    the project root)
//   FREEDOS_SECONDS  time limit of the run (default 60)
//   FREEDOS_CPU      QEMU's -cpu (486, pentium, ...); FREEDOS_MEMORY its -m in MB (16)
//   FREEDOS_TRACE=1  writes every write to ports 42h, 43h and 61h, with its
//                    host time, to DIR/.freedos/ports.log
//   FREEDOS_QEMU_ARGS more arguments for QEMU, split at blanks (-icount shift=7)
//   FREEDOS_PLATFORM what the floppy must boot (freedos: FreeDOS in real mode,
//                    freedos-v86: FreeDOS under a V86 memory manager with
//                    upper memory, msdos4: MS-DOS 4.00), proved by running
//                    FREEDOS_PROBE (PLATFORM.COM) before the batch
// DIR/.freedos/ (never put on the floppy) receives screen.txt (the last text
// screen), output.txt (the lines that scrolled off, then the last screen) and
// the copy of the floppy.
// Exit status: 0 the batch file ended; 1 the runner failed (or its usage);
// 2 the batch did not end (time limit, the guest rebooted or stopped);
// 3 QEMU itself failed (did not start, ended with an error); 4 the batch
// ended, but the machine was not the FREEDOS_PLATFORM asked for.
"use strict";
const fs = require("fs");
const net = require("net");
const path = require("path");
const childProcess = require("child_process");

const [dir, batch, ...keys] = process.argv.slice(2);
if (!dir || !batch) {
    console.error("usage: freedos_run.js DIR BATCH.BAT [KEY...]");
    process.exit(1);
}
const root = path.resolve(__dirname, "../..");
const limitMs = 1000 * Number(process.env.FREEDOS_SECONDS || 60);
const reportDir = path.join(dir, ".freedos");
const image = path.join(reportDir, "disk.img");
// The QMP socket lies in a short folder of its own under /tmp: a unix socket's
// path may not exceed 107 bytes, which a deep build tree would.
const socketDir = fs.mkdtempSync("/tmp/freedos-qmp-");
const socketPath = path.join(socketDir, "qmp.sock");
process.on("exit", () => fs.rmSync(socketDir, { recursive: true, force: true }));
const screenFile = path.join(reportDir, "screen.bin");
const bufferFile = path.join(reportDir, "keybuffer.bin");
const traceFile = path.join(reportDir, "trace.log");
const debugFile = path.join(reportDir, "debugcon.txt");
const platform = process.env.FREEDOS_PLATFORM || "";

// ENDRUN.COM, written by the runner: flushes DOS's buffers (INT 21h, 0Dh) and
// ends QEMU through isa-debug-exit, whose exit status is then endCode * 2 + 1.
const endCode = 0x21;
const endProgram = Buffer.from([0xB4, 0x0D, 0xCD, 0x21, 0xB0, endCode, 0xE6, 0xF4, 0xF4, 0xEB, 0xFD]);
// MARKWAIT.COM, hidden on the floppy: waits four timer ticks (about 0.2 s),
// so that a marker the batch echoes stays on the screen until the runner has
// seen it, where the shell starts the next program at once (COMMAND.COM 4.00;
// FreeCOM reloads itself first). The scenario helpers put it behind markers.
const markWaitProgram = Buffer.from([0xB8, 0x40, 0x00, 0x8E, 0xC0, 0x26, 0x8B, 0x1E, 0x6C, 0x00, 0xFB, 0xF4,
    0x26, 0xA1, 0x6C, 0x00, 0x29, 0xD8, 0x83, 0xF8, 0x04, 0x72, 0xF3, 0xCD, 0x20]);

function fail(message) {
    console.error(`freedos_run: ${message}`);
    process.exit(1);
}

function sourceImage() {
    const candidates = process.env.FREEDOS_IMAGE ? [process.env.FREEDOS_IMAGE]
        : [path.resolve(root, "../shared/freedos/FDBOOT.IMG")];
    const found = candidates.find((candidate) => fs.existsSync(candidate));
    if (!found) fail(`no FreeDOS image (looked for ${candidates.join(", ")})`);
    return found;
}

function mtools(tool, args, failed = fail) {
    const result = childProcess.spawnSync(tool, ["-i", image, ...args], { encoding: "latin1" });
    if (result.error) return failed(`${tool}: ${result.error.message}`);
    if (result.status !== 0) return failed(`${tool} ${args.join(" ")}: ${result.stderr.trim()}`);
    return result.stdout;
}

// The names on the floppy (files and folders, "::/NAME"), hidden ones included.
function floppyNames() {
    return mtools("mdir", ["-b", "-a", "::"]).split("\n").map((line) => line.trim()).filter(Boolean);
}

// The floppy: a fresh copy, the files and folders of DIR (not those whose
// names begin with a dot), ENDRUN.COM and AUTOEXEC.BAT; with a platform to
// prove, the probe too, which the AUTOEXEC.BAT runs and deletes before the
// batch, so that the batch finds the floppy as without it.
function prepareFloppy() {
    fs.rmSync(reportDir, { recursive: true, force: true });
    fs.mkdirSync(reportDir);
    fs.copyFileSync(sourceImage(), image);
    fs.chmodSync(image, 0o644);
    const systemNames = new Set(floppyNames());
    const own = fs.readdirSync(dir).filter((name) => !name.startsWith(".")).map((name) => path.join(dir, name));
    const probe = [];
    let probeLines = "";
    if (platform) {
        if (!platformChecks[platform]) fail(`unknown FREEDOS_PLATFORM ${platform}`);
        if (!process.env.FREEDOS_PROBE || !fs.existsSync(process.env.FREEDOS_PROBE)) fail("FREEDOS_PLATFORM wants FREEDOS_PROBE (PLATFORM.COM)");
        probe.push(path.join(reportDir, "PLATFORM.COM"));
        fs.copyFileSync(process.env.FREEDOS_PROBE, probe[0]);
        probeLines = "PLATFORM\r\nDEL PLATFORM.COM\r\n";
    }
    fs.writeFileSync(path.join(reportDir, "ENDRUN.COM"), endProgram);
    fs.writeFileSync(path.join(reportDir, "MARKWAIT.COM"), markWaitProgram);
    fs.writeFileSync(path.join(reportDir, "AUTOEXEC.BAT"),
        `@ECHO OFF\r\n${probeLines}CALL ${batch}\r\n@ECHO OFF\r\nENDRUN\r\n`);
    mtools("mcopy", ["-s", "-o", ...own, ...probe, path.join(reportDir, "ENDRUN.COM"), path.join(reportDir, "MARKWAIT.COM"),
        path.join(reportDir, "AUTOEXEC.BAT"), "::"]);
    mtools("mattrib", ["+h", "::/MARKWAIT.COM"]);
    return systemNames;
}

// What the probe must have found on each platform ("platform msw=0011
// dos=07.0A oem=FD umb=CE2D"): the processor in real or virtual-8086 mode
// (bit 0 of the machine status word), upper memory or none, the kernel's
// version and OEM number (FDh: FreeDOS).
const platformChecks = {
    freedos: (p) => !(p.msw & 1) && p.umb === 0 && p.oem === 0xFD,
    "freedos-v86": (p) => (p.msw & 1) === 1 && p.umb >= 0xA000 && p.oem === 0xFD,
    msdos4: (p) => p.major === 4 && p.minor === 0 && p.oem !== 0xFD && !(p.msw & 1),
};

// Undefined when the platform is the one asked for, else why not.
function platformFault() {
    if (!platform) return undefined;
    const text = fs.existsSync(debugFile) ? fs.readFileSync(debugFile, "latin1") : "";
    const m = /platform msw=([0-9A-F]{4}) dos=([0-9A-F]{2})\.([0-9A-F]{2}) oem=([0-9A-F]{2}) umb=([0-9A-F]{4})/.exec(text);
    if (!m) return `the platform probe reported nothing (wanted ${platform})`;
    const [msw, major, minor, oem, umb] = m.slice(1).map((hex) => parseInt(hex, 16));
    if (platformChecks[platform]({ msw, major, minor, oem, umb })) return undefined;
    return `the floppy did not boot ${platform}: ${m[0]}`;
}

// What the batch left on the floppy goes back into DIR: every name that was
// not there before, and the files of DIR again (the batch may have changed them).
// After a hang the floppy may be half written: what mtools cannot read is reported.
function collectFiles(systemNames, failed) {
    const listing = mtools("mdir", ["-b", "-a", "::"], failed);
    if (listing === undefined) return;
    const wanted = listing.split("\n").map((line) => line.trim()).filter(Boolean).filter((name) => !systemNames.has(name) || fs.existsSync(path.join(dir, path.basename(name))))
        .filter((name) => !/^::\/(ENDRUN\.COM|MARKWAIT\.COM|AUTOEXEC\.BAT)$/i.test(name));
    if (wanted.length) mtools("mcopy", ["-s", "-n", "-o", ...wanted, dir + "/"], failed);
}

// A minimal QMP client: one command at a time, answers in order, events skipped.
class Qmp {
    constructor(socket) {
        this.socket = socket;
        this.buffer = "";
        this.waiting = [];
        socket.setEncoding("utf8");
        socket.on("data", (text) => {
            this.buffer += text;
            let end;
            while ((end = this.buffer.indexOf("\n")) >= 0) {
                const line = this.buffer.slice(0, end).trim();
                this.buffer = this.buffer.slice(end + 1);
                if (!line) continue;
                const message = JSON.parse(line);
                if (message.event || message.QMP) continue;
                const next = this.waiting.shift();
                if (next) next(message);
            }
        });
        socket.on("close", () => { for (const next of this.waiting.splice(0)) next({ error: { desc: "QMP closed" } }); });
    }
    execute(command, args) {
        return new Promise((resolve, reject) => {
            this.waiting.push((message) => (message.error ? reject(new Error(`${command}: ${message.error.desc}`)) : resolve(message.return)));
            this.socket.write(JSON.stringify(args ? { execute: command, arguments: args } : { execute: command }) + "\n");
        });
    }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function connectQmp(deadline, qemuEnded) {
    for (;;) {
        if (qemuEnded()) throw new Error("QEMU ended before its QMP socket answered");
        try {
            const socket = await new Promise((resolve, reject) => {
                const s = net.createConnection(socketPath, () => resolve(s));
                s.on("error", reject);
            });
            const qmp = new Qmp(socket);
            await qmp.execute("qmp_capabilities");
            return qmp;
        } catch (error) {
            if (Date.now() > deadline) throw new Error(`no QMP connection: ${error.message}`);
            await sleep(20);
        }
    }
}

// The text screen (80 x 25, CP437) as 25 lines, trailing blanks kept.
function screenRows(bytes) {
    const rows = [];
    for (let r = 0; r < 25; r++) {
        let line = "";
        for (let c = 0; c < 80; c++) line += String.fromCharCode(bytes[(r * 80 + c) * 2]);
        rows.push(line);
    }
    return rows;
}
const shownRows = (rows) => rows.map((row) => row.replace(/ +$/, "")).join("\n").replace(/\n+$/, "");

// The screen as last seen, the lines that scrolled off it, and its changes:
// a change is a look at the screen that differs from the look before; changes
// less than changeGapMs apart count as one (a clear and the drawing behind it).
const changeGapMs = 700;
let rows = null, scrolledOff = [];
let changeCount = 0, lastChangeAt = -Infinity;

function noteScreen(bytes) {
    const next = screenRows(bytes);
    if (rows && next.join() !== rows.join()) {
        const now = Date.now();
        if (now - lastChangeAt > changeGapMs) changeCount++;
        lastChangeAt = now;
        // Lines that scrolled: the largest shift at which the old rows below
        // reappear at the top of the new screen.
        for (let shift = 1; shift < 25; shift++) {
            if (rows.slice(shift).every((row, i) => row === next[i]) && rows[shift].trim() !== "") {
                scrolledOff.push(...rows.slice(0, shift));
                break;
            }
        }
        if (scrolledOff.length > 5000) scrolledOff = scrolledOff.slice(-2500);
    }
    if (!rows || next.join() !== rows.join()) rows = next;
}

async function lookAtScreen(qmp) {
    await qmp.execute("pmemsave", { val: 0xB8000, size: 4000, filename: screenFile });
    noteScreen(fs.readFileSync(screenFile));
}

function writeScreenReport() {
    if (!rows) return;
    fs.writeFileSync(path.join(reportDir, "screen.txt"), shownRows(rows) + "\n", "latin1");
    fs.writeFileSync(path.join(reportDir, "output.txt"),
        [...scrolledOff.map((row) => row.replace(/ +$/, "")), shownRows(rows)].join("\n") + "\n", "latin1");
}

// Key names and their QEMU qcodes.
const namedKeys = {
    ENTER: "ret", ESC: "esc", TAB: "tab", BACKSPACE: "backspace", SPACE: "spc",
    UP: "up", DOWN: "down", LEFT: "left", RIGHT: "right", HOME: "home", END: "end",
    PGUP: "pgup", PGDN: "pgdn", INS: "insert", DEL: "delete", BREAK: "pause",
    "KP/": "kp_divide", "KP*": "kp_multiply", "KP-": "kp_subtract", "KP+": "kp_add",
    KPENTER: "kp_enter", "KP.": "kp_decimal", BREAK: "pause",  // CTRL+BREAK: the PC's Ctrl-Break
};
for (let n = 1; n <= 12; n++) namedKeys["F" + n] = "f" + n;
for (let n = 0; n <= 9; n++) { namedKeys["KP" + n] = "kp_" + n; namedKeys[String(n)] = String(n); }
for (const letter of "ABCDEFGHIJKLMNOPQRSTUVWXYZ") namedKeys[letter] = letter.toLowerCase();
const modifierKeys = { SHIFT: "shift", CTRL: "ctrl", ALT: "alt", RSHIFT: "shift_r", RCTRL: "ctrl_r", RALT: "alt_r" };
// The characters of a US keyboard: [qcode, with Shift].
const plainCharacters = { " ": "spc", "-": "minus", "=": "equal", "[": "bracket_left", "]": "bracket_right",
    ";": "semicolon", "'": "apostrophe", "`": "grave_accent", "\\": "backslash", ",": "comma", ".": "dot", "/": "slash" };
const shiftedCharacters = { "!": "1", "@": "2", "#": "3", "$": "4", "%": "5", "^": "6", "&": "7", "*": "8",
    "(": "9", ")": "0", "_": "minus", "+": "equal", "{": "bracket_left", "}": "bracket_right", ":": "semicolon",
    '"': "apostrophe", "~": "grave_accent", "|": "backslash", "<": "comma", ">": "dot", "?": "slash" };
function keysForCharacter(ch) {
    if (/^[a-z0-9]$/.test(ch)) return [ch];
    if (/^[A-Z]$/.test(ch)) return ["shift", ch.toLowerCase()];
    if (ch in plainCharacters) return [plainCharacters[ch]];
    if (ch in shiftedCharacters) return ["shift", shiftedCharacters[ch]];
    throw new Error(`cannot type ${JSON.stringify(ch)}`);
}

// QEMU's keyboard queue drops what comes beyond about 1,000 entries; a
// send-key of k keys queues 6k (each make and break code with its sync, and a
// hold time after each) and takes 2k hold times to play. The runner keeps
// its estimate of what is queued below queueBudget.
const queueBudget = 600;
let holdMs = 20;
let queued = [];          // [host time when played, entries]

async function sendKeys(qmp, qcodes) {
    const entries = 6 * qcodes.length;
    for (;;) {
        const now = Date.now();
        queued = queued.filter(([until]) => until > now);
        if (queued.reduce((sum, [, n]) => sum + n, 0) + entries <= queueBudget) break;
        await sleep(Math.max(1, queued[0][0] - now));
    }
    const start = Math.max(Date.now(), queued.length ? queued[queued.length - 1][0] : 0);
    queued.push([start + 2 * qcodes.length * (holdMs + 1) + 5, entries]);
    await qmp.execute("send-key", { keys: qcodes.map((q) => ({ type: "qcode", data: q })), "hold-time": holdMs });
}

// The queue played out: typematic codes and waits come after what was typed.
async function drainQueue() {
    while (queued.length) {
        await sleep(Math.max(1, queued[queued.length - 1][0] - Date.now()));
        queued = queued.filter(([until]) => until > Date.now());
    }
}

function keyEvent(qcode, down) {
    return { type: "key", data: { down, key: { type: "qcode", data: qcode } } };
}

// Typematic repeats: `count` make codes of one key, then its break code, one
// event at a time as a held key repeats (the keyboard controller keeps only
// a few codes the BIOS has not read).
const repeatGapMs = 33;
async function repeatKey(qmp, qcode, count) {
    await drainQueue();
    for (let i = 0; i < count; i++) {
        await qmp.execute("input-send-event", { events: [keyEvent(qcode, true)] });
        await sleep(repeatGapMs);
    }
    await qmp.execute("input-send-event", { events: [keyEvent(qcode, false)] });
}

function qcodesOf(key) {
    const parts = key.toUpperCase().split("+");
    const last = parts.pop();
    const qcode = namedKeys[last] ?? (parts.length && last === "" ? "equal" : undefined);
    if (!qcode || !parts.every((p) => p in modifierKeys)) throw new Error(`unknown key ${key}`);
    return [...parts.map((p) => modifierKeys[p]), qcode];
}

async function waitFor(qmp, done, deadline, what) {
    for (;;) {
        await lookAtScreen(qmp);
        if (done()) return;
        if (Date.now() > deadline) throw new Error(`timed out waiting for ${what()}`);
        await sleep(30);
    }
}

// The BIOS key buffer's head and tail pointers (0040:001A, 0040:001C).
async function keyBufferEmpty(qmp) {
    await qmp.execute("pmemsave", { val: 0x41A, size: 4, filename: bufferFile });
    const words = fs.readFileSync(bufferFile);
    return words.readUInt16LE(0) === words.readUInt16LE(2);
}

async function typeKeys(qmp, deadline) {
    let changesFrom = changeCount;
    for (const key of keys) {
        if (key.startsWith("@")) {
            const wanted = key.slice(1);
            await drainQueue();
            await waitFor(qmp, () => rows.some((row) => row.includes(wanted)), deadline, () => `the screen to show ${wanted}`);
            changesFrom = changeCount;
        } else if (key.startsWith("~")) {
            const wanted = Number(key.slice(1));
            if (!Number.isInteger(wanted) || wanted < 1) throw new Error(`bad screen change count ${key}`);
            await drainQueue();
            // A change still going on (less than changeGapMs old) is not over yet.
            await waitFor(qmp, () => changeCount - changesFrom >= wanted && Date.now() - lastChangeAt > changeGapMs,
                deadline, () => `screen change ${wanted} (saw ${changeCount - changesFrom})`);
            changesFrom = changeCount;
        } else if (key === "!") {
            await drainQueue();
            let empty = false;
            while (!(empty = await keyBufferEmpty(qmp)) && Date.now() < deadline) await sleep(10);
            if (!empty) throw new Error("timed out waiting for the programs to read the keys typed");
        } else if (key.startsWith("+")) {
            await drainQueue();
            await sleep(Number(key.slice(1)));
        } else if (/^HOLD=\d+$/i.test(key)) {
            holdMs = Number(key.slice(5));
        } else if (key.startsWith("'")) {
            for (const ch of key.slice(1)) await sendKeys(qmp, keysForCharacter(ch));
        } else if (/^.+\*\d+$/.test(key)) {
            const star = key.lastIndexOf("*");
            const qcodes = qcodesOf(key.slice(0, star));
            if (qcodes.length !== 1) throw new Error(`repeats take one key without modifiers: ${key}`);
            await repeatKey(qmp, qcodes[0], Number(key.slice(star + 1)));
        } else {
            await sendKeys(qmp, qcodesOf(key));
        }
    }
}

// Port writes of the speaker and of timer channel 2 from QEMU's trace, as
// "SECONDS PORT VALUE" (43h only where it selects channel 2: the BIOS latches
// channel 0 all the time). The trace holds every video write too: it is read
// in pieces.
function writePortLog() {
    if (!fs.existsSync(traceFile)) return;
    const out = fs.openSync(path.join(reportDir, "ports.log"), "w");
    const input = fs.openSync(traceFile, "r");
    const piece = Buffer.alloc(1 << 20);
    let rest = "", got;
    const take = (line) => {
        const m = /@([\d.]+):memory_region_ops_write .* addr 0x(4[23]|61) value 0x([0-9a-f]+) size 1 name '(pcspk|pit)'/.exec(line);
        if (!m || (m[2] === "43" && (parseInt(m[3], 16) >> 6) !== 2)) return;
        fs.writeSync(out, `${m[1]} ${m[2].toUpperCase()}h ${m[3].toUpperCase().padStart(2, "0")}h\n`);
    };
    while ((got = fs.readSync(input, piece, 0, piece.length, null)) > 0) {
        const lines = (rest + piece.toString("latin1", 0, got)).split("\n");
        rest = lines.pop();
        lines.forEach(take);
    }
    take(rest);
    fs.closeSync(input);
    fs.closeSync(out);
    fs.rmSync(traceFile, { force: true });
}

function printScreen(why) {
    console.error(`freedos_run: ${why}; the screen showed:`);
    console.error(rows ? shownRows(rows) : "(never read)");
}

async function main() {
    const systemNames = prepareFloppy();
    const args = ["-display", "none", "-m", process.env.FREEDOS_MEMORY || "16",
        "-drive", `file=${image},format=raw,if=floppy`, "-boot", "a", "-no-reboot", "-nic", "none",
        "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04",
        "-qmp", `unix:${socketPath},server=on,wait=off`];
    if (process.env.FREEDOS_CPU) args.push("-cpu", process.env.FREEDOS_CPU);
    if (process.env.FREEDOS_QEMU_ARGS) args.push(...process.env.FREEDOS_QEMU_ARGS.split(/\s+/).filter(Boolean));
    if (platform) args.push("-debugcon", `file:${debugFile}`);
    if (process.env.FREEDOS_TRACE) args.push("-msg", "timestamp=on", "-trace", "memory_region_ops_write", "-D", traceFile);
    const qemu = childProcess.spawn(process.env.FREEDOS_QEMU || "qemu-system-i386", args, { stdio: ["ignore", "ignore", "pipe"] });
    let qemuError = "", exit = null;
    qemu.stderr.on("data", (text) => { qemuError += text; });
    const ended = new Promise((resolve) => {
        qemu.on("error", (error) => { exit = { error }; resolve(); });
        qemu.on("exit", (code, signal) => { exit = { code, signal }; resolve(); });
    });
    const deadline = Date.now() + limitMs;
    let outcome = null;       // why the run did not end well
    let qmp = null;
    try {
        qmp = await connectQmp(Math.min(deadline, Date.now() + 10000), () => exit !== null);
        // Looks at the screen until the end, for the report of a failed run.
        const watching = (async () => {
            while (exit === null && Date.now() < deadline) {
                await lookAtScreen(qmp).catch(() => {});
                await sleep(100);
            }
        })();
        // A key script that cannot go on (a wait timed out, an unknown key)
        // ends the run at once: the batch would only wait for the keys.
        let scriptStopped;
        const stopped = new Promise((resolve) => { scriptStopped = resolve; });
        const typing = typeKeys(qmp, deadline).catch((error) => {
            if (exit === null) outcome = outcome || `the key script stopped: ${error.message}`;
            scriptStopped();
        });
        await Promise.race([ended, stopped, sleep(Math.max(0, deadline - Date.now()))]);
        await Promise.race([Promise.all([watching, typing]), sleep(200)]);
    } catch (error) {
        if (exit === null) outcome = error.message;
    }
    if (exit === null) {
        // Still running: a hang.
        if (qmp) await lookAtScreen(qmp).catch(() => {});
        qemu.kill("SIGKILL");
        await ended;
        outcome = outcome || `the batch file did not end within ${limitMs / 1000}s`;
    }
    writeScreenReport();
    writePortLog();
    if (exit.error) {
        console.error(`freedos_run: QEMU did not start: ${exit.error.message}`);
        process.exit(3);
    }
    // QEMU ends with status 0 when the guest resets or shuts down (-no-reboot):
    // the batch did not end; any other status but the end code is its own failure.
    if (exit.code !== endCode * 2 + 1 && exit.code !== 0 && !outcome) {
        console.error(`freedos_run: QEMU failed (${exit.signal || "exit status " + exit.code}): ${qemuError.trim()}`);
        printScreen("QEMU ended without the end of the batch");
        process.exit(3);
    }
    if (exit.code === 0 && !outcome) outcome = "the guest reset or shut down before the batch ended";
    if (exit.code === endCode * 2 + 1 && !outcome) {
        collectFiles(systemNames, fail);
        const fault = platformFault();
        if (fault) {
            console.error(`freedos_run: ${fault}`);
            process.exit(4);
        }
        process.exit(0);
    }
    printScreen(outcome);
    collectFiles(systemNames, (message) => console.error(`freedos_run: the files on the floppy are not all back: ${message}`));
    process.exit(2);
}

main().catch((error) => fail(error.stack || String(error)));
