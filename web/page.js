// The page's script: starts DOSBox-X on the bundle of drive C:, paints its
// screen on the canvas, sends the keys pressed on the canvas to it, types the
// first steps for the buttons at the DOS prompt, moves files between drive C:
// and the user, notices when the emulator dies and starts it again with
// drive C: as it was.
"use strict";

const BUNDLE_FILE = "drive-c.jsdos";
const DRIVE_FOLDER = "c/";      // the bundle's folder that DOS sees as drive C:
const KEY_HOLD_MS = 30;          // a typed key is held this long, then as long released
const UPLOAD_LIMIT_BYTES = 1 << 20;
// DOSBox-X sends about nine frames a second while it runs, the blinking
// cursor's among them; this long without one and without progress of its
// main loop, it has stopped.
const FRAME_SILENCE_MS = 4000;
const EXIT_WAIT_MS = 2000;
const PROGRAM_POLL_MS = 250;
const DOS_NAME = /^[A-Z0-9_$~!#%&'(){}@^`-]{1,8}(\.[A-Z0-9_$~!#%&'(){}@^`-]{1,3})?$/;
const SHELL = "COMMAND";         // the program that runs at the DOS prompt
const ESCAPE_KEY = KEY_CODES.Escape;

const screenCanvas = document.getElementById("screen");
const statusLine = document.getElementById("status");
const restartButton = document.getElementById("restart");
const buttonsNote = document.getElementById("buttons-note");
const typeButtons = Array.from(document.querySelectorAll("button[data-type]"));

let ci = null;                   // the DOSBox-X started last (kept when it dies: its files); null while one starts
let bundle = null;               // drive-c.jsdos as fetched
let emulator = "starting";       // "starting", "running" or "stopped"
let typing = Promise.resolve();
let typingCount = 0;             // texts typed or waiting to be typed
let consoleText = "";            // what DOS wrote to the console, for scripts
let lastFrameAt = 0;
let lastSleepCount = -1;

function ShowStatus(text, isError) {
    statusLine.textContent = text;
    statusLine.className = isError ? "error" : "";
}

function Sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

function WithTimeout(promise, ms, what) {
    return Promise.race([promise, Sleep(ms).then(() => { throw new Error(`${what} did not answer`); })]);
}

// The keyboard goes back to the DOS screen after every use of the page's controls.
function BackToScreen() {
    screenCanvas.focus();
}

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

function CanType() {
    return typingCount === 0 && RunningProgram() === SHELL;
}

// The buttons type commands at the DOS prompt only; while anything else
// runs they wait, and the note beside them says why.
function UpdateControls() {
    const ready = CanType();
    for (const button of typeButtons) button.disabled = !ready;
    let note = "";
    if (emulator === "starting") note = "DOSBox-X is starting.";
    else if (emulator === "stopped") note = "DOSBox-X is not running: Restart it first.";
    else if (typingCount > 0) note = "Typing the command...";
    else if (!ready) {
        note = `${RunningProgram() || "A program"} is running; the buttons come back at the DOS prompt.`;
    }
    if (buttonsNote.textContent !== note) buttonsNote.textContent = note;
    restartButton.disabled = emulator === "starting";
    restartButton.classList.toggle("urgent", emulator === "stopped");
    ShowKeyboardOwner();
}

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

// The screen is scaled by the style sheet; enlarged it keeps hard pixel
// edges, shrunk it is smoothed, as dropping whole pixel columns would tear
// the letters apart.
function FitScreen() {
    screenCanvas.classList.toggle("enlarged", screenCanvas.clientWidth >= screenCanvas.width);
}

// Keys pressed while the canvas has the focus go to the emulator and not to
// the browser (F1, F5, Tab and the rest would act on the page otherwise).
function ForwardKeyboard() {
    const held = new Set();
    const send = (event, pressed) => {
        const code = KEY_CODES[event.code];
        if (code === undefined || emulator !== "running") return;
        event.preventDefault();
        if (pressed === held.has(code)) return;
        if (pressed) held.add(code); else held.delete(code);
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

function PressKey(code, shifted) {
    if (shifted) ci.sendKeyEvent(SHIFT_KEY, true);
    ci.sendKeyEvent(code, true);
    return Sleep(KEY_HOLD_MS).then(() => {
        if (emulator !== "running") return Sleep(0);
        ci.sendKeyEvent(code, false);
        if (shifted) ci.sendKeyEvent(SHIFT_KEY, false);
        return Sleep(KEY_HOLD_MS);
    });
}

// Types text key by key, one text after the other; typing stops where
// DOSBox-X stops.
function TypeText(text, clearLine = false) {
    typingCount++;
    UpdateControls();
    typing = typing.then(async () => {
        if (clearLine) await PressKey(ESCAPE_KEY, false);
        for (const ch of text) {
            const keys = KeysForCharacter(ch);
            if (emulator !== "running") break;
            if (keys) await PressKey(keys[0], keys[1]);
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

// The file tree of the drive's folder, as names on drive C:.
async function DriveFiles(instance) {
    const tree = await WithTimeout(instance.fsTree(), EXIT_WAIT_MS, "DOSBox-X's file system");
    const folder = (tree.nodes || []).find((n) => n.nodes !== null && n.name + "/" === DRIVE_FOLDER);
    return folder ? folder.nodes.filter((n) => n.nodes === null) : [];
}

// The name of a file on drive C: as the emulator's file system spells it, or
// null when there is none (DOS names ignore case).
async function FindDriveFile(name) {
    const wanted = name.toUpperCase();
    const node = (await DriveFiles(ci)).find((n) => n.name.toUpperCase() === wanted);
    return node ? node.name : null;
}

async function ReadDriveFile(name) {
    if (ci === null) throw new Error("DOSBox-X is not running");
    const found = await FindDriveFile(name);
    return found === null ? null : await ci.fsReadFile(DRIVE_FOLDER + found);
}

async function DownloadFile() {
    const name = document.getElementById("file-name").value.trim().toUpperCase();
    const contents = await ReadDriveFile(name);
    if (contents === null) {
        ShowStatus(`There is no file ${name || "(no name)"} on drive C:.`, true);
        return;
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([contents], { type: "application/octet-stream" }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    ShowStatus(`${name}: ${contents.length} bytes downloaded.`, false);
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
}

// Every file of the emulator's home folder (drive C: and the set-up), read
// back for the next start. Its file system lives in the page's memory and
// can be read after the emulator itself has died.
async function SaveFiles(instance) {
    const tree = await WithTimeout(instance.fsTree(), EXIT_WAIT_MS, "DOSBox-X's file system");
    const files = [];
    const walk = async (nodes, prefix) => {
        for (const node of nodes || []) {
            const name = prefix + node.name;
            if (node.nodes !== null) await walk(node.nodes, name + "/");
            else files.push({ path: name, contents: await WithTimeout(instance.fsReadFile(name), EXIT_WAIT_MS, name) });
        }
    };
    await walk(tree.nodes, "");
    if (!files.some((f) => f.path === ".jsdos/dosbox.conf")) throw new Error("the set-up is missing");
    return files;
}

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
    UpdateControls();
    const instance = await emulators.dosboxXDirect(init);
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
            note = ` Drive C: could not be read back (${e.message}); it starts as shipped.`;
        }
        // A dead emulator throws on being asked.
        await Promise.race([Promise.resolve().then(() => old.exit()).catch(() => {}), Sleep(EXIT_WAIT_MS)]);
    }
    try {
        await Launch(init);
        ShowStatus(`Running again.${note} Click the screen to type.`, note !== "");
    } catch (e) {
        emulator = "stopped";
        ci = old;
        UpdateControls();
        ShowStatus(`DOSBox-X did not start again: ${e.message}`, true);
    }
}

// The bar under the screen says where typed keys go.
function ShowKeyboardOwner() {
    const label = document.getElementById("keyboard-state");
    const owned = document.activeElement === screenCanvas && emulator === "running";
    const text = emulator !== "running" ? "DOSBox-X is not running: typed keys go nowhere."
        : owned ? "Keys go to DOS (Tab and F1 to F12 too). Click outside the screen to leave it."
        : "Keys go to the page, not to DOS. Click the screen to type into DOS.";
    if (label.textContent !== text) label.textContent = text;
    label.classList.toggle("owned", owned);
}

function WireControls() {
    for (const button of typeButtons) {
        button.addEventListener("click", () => {
            BackToScreen();
            TypeCommand(button.dataset.type);
        });
    }
    document.getElementById("download").addEventListener("click", () =>
        DownloadFile().catch((e) => ShowStatus(`Download failed: ${e.message}`, true)).finally(BackToScreen));
    const upload = document.getElementById("upload");
    upload.addEventListener("change", () => {
        const file = upload.files[0];
        upload.value = "";
        if (!file) return BackToScreen();
        UploadFile(file).catch((e) => ShowStatus(`Upload failed: ${e.message}`, true)).finally(BackToScreen);
    });
    upload.addEventListener("cancel", BackToScreen);
    restartButton.addEventListener("click", () => Restart().finally(BackToScreen));
    // Programs start and end without a word to the page: it looks again and again.
    setInterval(UpdateControls, PROGRAM_POLL_MS);
    new ResizeObserver(FitScreen).observe(screenCanvas);
}

async function Start() {
    screenCanvas.addEventListener("focus", ShowKeyboardOwner);
    screenCanvas.addEventListener("blur", ShowKeyboardOwner);
    UpdateControls();
    ShowStatus("Starting DOSBox-X...", false);
    emulators.pathPrefix = "./";
    const response = await fetch(BUNDLE_FILE);
    if (!response.ok) throw new Error(`${BUNDLE_FILE}: ${response.status} ${response.statusText}`);
    bundle = new Uint8Array(await response.arrayBuffer());
    ShowManuals(bundle, DRIVE_FOLDER, BackToScreen);
    ForwardKeyboard();
    WireControls();
    WatchForFaults();
    await Launch(bundle);
    BackToScreen();
    ShowStatus("Running. Click the screen to type.", false);
}

// For scripts driving the page (the browser test among them).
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
    state: () => ({ emulator, atPrompt: CanType() }),
};
