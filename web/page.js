// The page's script: starts DOSBox-X on the bundle of drive C:, paints its
// screen on the canvas, sends the keys pressed on the canvas to it, types the
// first steps for the buttons and moves files between drive C: and the user.
"use strict";

const BUNDLE_FILE = "drive-c.jsdos";
const KEY_HOLD_MS = 30;          // a typed key is held this long, then as long released
const UPLOAD_LIMIT_BYTES = 1 << 20;
const DOS_NAME = /^[A-Z0-9_$~!#%&'(){}@^`-]{1,8}(\.[A-Z0-9_$~!#%&'(){}@^`-]{1,3})?$/;

const screenCanvas = document.getElementById("screen");
const statusLine = document.getElementById("status");
let ci = null;
let typing = Promise.resolve();
let consoleText = "";           // what DOS wrote to the console, for scripts

function ShowStatus(text, isError) {
    statusLine.textContent = text;
    statusLine.className = isError ? "error" : "";
}

function Sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

// Frames come as RGB or RGBA rows of the emulated screen.
function PaintFrames() {
    const context = screenCanvas.getContext("2d");
    let image = null;
    ci.events().onFrame((rgb, rgba) => {
        const width = ci.width(), height = ci.height();
        if (!image || image.width !== width || image.height !== height) {
            screenCanvas.width = width;
            screenCanvas.height = height;
            image = context.createImageData(width, height);
            image.data.fill(255);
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

// Keys pressed while the canvas has the focus go to the emulator and not to
// the browser (F1, F5, Tab and the rest would act on the page otherwise).
function ForwardKeyboard() {
    const held = new Set();
    const send = (event, pressed) => {
        const code = KEY_CODES[event.code];
        if (code === undefined) return;
        event.preventDefault();
        if (pressed === held.has(code)) return;
        if (pressed) held.add(code); else held.delete(code);
        ci.sendKeyEvent(code, pressed);
    };
    screenCanvas.addEventListener("keydown", (e) => send(e, true));
    screenCanvas.addEventListener("keyup", (e) => send(e, false));
    // A key released outside the canvas would stay down in the emulator.
    screenCanvas.addEventListener("blur", () => {
        for (const code of held) ci.sendKeyEvent(code, false);
        held.clear();
    });
}

// Types text key by key, one text after the other.
function TypeText(text) {
    typing = typing.then(async () => {
        for (const ch of text) {
            const keys = KeysForCharacter(ch);
            if (!keys) continue;
            const [code, shifted] = keys;
            if (shifted) ci.sendKeyEvent(SHIFT_KEY, true);
            ci.sendKeyEvent(code, true);
            await Sleep(KEY_HOLD_MS);
            ci.sendKeyEvent(code, false);
            if (shifted) ci.sendKeyEvent(SHIFT_KEY, false);
            await Sleep(KEY_HOLD_MS);
        }
    });
    return typing;
}

// The name of a file on drive C: as the emulator's file system spells it, or
// null when there is none (DOS names ignore case).
async function FindDriveFile(name) {
    const tree = await ci.fsTree();
    const wanted = name.toUpperCase();
    const node = (tree.nodes || []).find((n) => n.nodes === null && n.name.toUpperCase() === wanted);
    return node ? node.name : null;
}

async function ReadDriveFile(name) {
    const found = await FindDriveFile(name);
    return found === null ? null : await ci.fsReadFile(found);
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
    const existing = await FindDriveFile(name);
    if (existing !== null && !window.confirm(`Replace ${name} on drive C:?`)) {
        ShowStatus(`${name} was left as it was.`, false);
        return;
    }
    await ci.fsWriteFile(existing || name, new Uint8Array(await file.arrayBuffer()));
    // DOS keeps its own list of the drive's files: RESCAN renews it.
    ShowStatus(`${name}: ${file.size} bytes copied to drive C:. Type RESCAN at the DOS prompt to see it there.`, false);
}

function WireControls() {
    for (const button of document.querySelectorAll("button[data-type]")) {
        button.addEventListener("click", () => {
            screenCanvas.focus();
            TypeText(button.dataset.type);
        });
    }
    document.getElementById("download").addEventListener("click", () =>
        DownloadFile().catch((e) => ShowStatus(`Download failed: ${e.message}`, true)));
    const upload = document.getElementById("upload");
    upload.addEventListener("change", () => {
        const file = upload.files[0];
        upload.value = "";
        if (file) UploadFile(file).catch((e) => ShowStatus(`Upload failed: ${e.message}`, true));
    });
}

async function Start() {
    ShowStatus("Starting DOSBox-X...", false);
    emulators.pathPrefix = "./";
    const response = await fetch(BUNDLE_FILE);
    if (!response.ok) throw new Error(`${BUNDLE_FILE}: ${response.status} ${response.statusText}`);
    ci = await emulators.dosboxXDirect(new Uint8Array(await response.arrayBuffer()));
    ci.events().onStdout((text) => { consoleText += text; });
    PaintFrames();
    ForwardKeyboard();
    WireControls();
    screenCanvas.focus();
    ShowStatus("Running. Click the screen to type.", false);
}

// For scripts driving the page (the browser test among them).
window.dosPage = {
    started: Start().catch((e) => {
        ShowStatus(`DOSBox-X did not start: ${e.message}`, true);
        throw e;
    }),
    typeText: TypeText,
    readDriveFile: ReadDriveFile,
    consoleText: () => consoleText,
};
