#!/usr/bin/env node
// The browser page end to end in Debian's chromium, headless: the page served
// from 127.0.0.1 and what a first load transfers, a reload answered with 304;
// its layout and the screen's scale at six window sizes (screenshots kept);
// a walk through every control with the keyboard alone; the manuals and the
// licences; the screen's text; VORTREL installed with the page's button,
// KEYCODES fed F1 through the browser's keyboard events and its output read
// back from drive C: through the page's script; the buttons shut while
// KEYCODES runs; every command the page names; a pipe held back; a key file
// uploaded and taking effect, a key file saved in MORVANE with real keys and
// downloaded through the page, the changed files as a ZIP and the
// leave-page prompt; an abort of the emulator and Restart with drive C:
// kept; on a phone, the load over a slow link and the on-screen keys; every
// file of the page missing in turn.
//
//   browser_test.js --page DIR --kbdfile PATH --artefacts DIR [--chromium PATH]
//
// Exit 0: passed; 1: failed; 77: the browser cannot start on this machine.
"use strict";
const { spawn, execFileSync } = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");

const SKIP = 77;
const WAIT_MS = 20000;
const KEY_GAP_MS = 20;
const START_MS = 800;
const SCREEN_CHANGE_PIXELS = 2000;   // a text cursor is at most 9 x 16 pixels
const FIRST_LOAD_LIMIT_BYTES = 3e6;
const LEAVE_TRIES = 6;               // Esc presses to leave a program the page's hints start
const RELOAD_LIMIT_BYTES = 10000;
// Windows the page must fit: desktops, and a phone and a tablet laid out as
// they lay out pages, each on a page of its own.
const DESKTOPS = [
    { width: 1920, height: 1080 },
    { width: 1280, height: 800 },
    { width: 1024, height: 768 },
    { width: 800, height: 600 },
];
const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const TABLET = { width: 768, height: 1024, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
// A command that aborts this build of the emulator: a pipe into MORE.
const ABORTING_COMMAND = "type keycodes.txt | more";
// Fetched only when asked for.
const ON_DEMAND = ["emulators-LICENSE.txt", "VORTREL.ZIP", "VORTREL.IMG"];
// Every file the page needs to start.
const NEEDED = ["emulators.js", "keyboard.js", "manuals.js", "page.js", "wdosbox-x.js", "wdosbox-x.wasm", "drive-c.jsdos"];
// A slow link for the phone: 4 Mbit/s, 150 ms.
const SLOW_LINK = { offline: false, latency: 150, downloadThroughput: 4e6 / 8, uploadThroughput: 1e6 / 8 };

// The key file OUT, made by `kbdfile make` from a description and KEY = KEY lines.
function MakeKeyFile(options, out, description, ...lines) {
    execFileSync(options.kbdfile, ["make", out], { input: [`description = ${description}`, ...lines, ""].join("\n") });
}

function Options() {
    const options = {};
    const args = process.argv.slice(2);
    for (let i = 0; i + 1 < args.length; i += 2) options[args[i].replace(/^--/, "")] = args[i + 1];
    for (const needed of ["page", "kbdfile", "artefacts"]) {
        if (!options[needed]) throw new Error(`--${needed} is missing`);
    }
    return options;
}

// The browser named by the setting, else chromium on PATH.
function FindChromium(setting) {
    if (setting && !setting.endsWith("NOTFOUND")) return setting;
    for (const dir of (process.env.PATH || "").split(path.delimiter)) {
        for (const name of ["chromium", "chromium-browser"]) {
            const file = path.join(dir, name);
            try {
                fs.accessSync(file, fs.constants.X_OK);
                return file;
            } catch { /* next */ }
        }
    }
    return null;
}

class Skipped extends Error {}

function Sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

// Serves the page folder; resolves to the server and its address.
function StartServer(dir) {
    const server = spawn(process.execPath, [path.join(__dirname, "../../web/serve.js"), dir],
                         { stdio: ["ignore", "pipe", "inherit"] });
    return new Promise((resolve, reject) => {
        server.once("exit", (code) => reject(new Error(`the page server ended (${code})`)));
        server.stdout.once("data", (line) => resolve({ server, url: line.toString().trim() }));
    });
}

async function Launch(executablePath, profile) {
    const puppeteer = require("puppeteer-core");
    const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update",
                  "--disable-sync", `--user-data-dir=${profile}`];
    // The sandbox refuses to start as root; everyone else keeps it.
    if (process.getuid() === 0) args.push("--no-sandbox");
    return puppeteer.launch({ executablePath, ignoreDefaultArgs: true,
                              args: [...args, "about:blank"], timeout: WAIT_MS });
}

class PageDriver {
    constructor(page) {
        this.page = page;
        this.seen = 0;      // console text before this offset has been matched
    }

    consoleText() {
        return this.page.evaluate(() => window.dosPage.consoleText());
    }

    // Waits until the DOS console shows a line matching the pattern after what
    // was matched before.
    async waitForConsole(pattern) {
        const deadline = Date.now() + WAIT_MS;
        for (;;) {
            const text = await this.consoleText();
            const match = pattern.exec(text.slice(this.seen));
            if (match) {
                this.seen += match.index + match[0].length;
                return match;
            }
            if (Date.now() > deadline) {
                throw new Error(`the console never showed ${pattern}; it ends:\n${text.slice(-600)}`);
            }
            await Sleep(50);
        }
    }

    // Real key presses on the focused screen: lower case, digits, space and
    // the few shifted characters the commands need.
    async type(text) {
        const shifted = { ">": "Period", "<": "Comma", ":": "Semicolon", "_": "Minus", "?": "Slash", "|": "Backslash" };
        await this.page.focus("#screen");
        for (const ch of text) {
            if (ch in shifted) {
                await this.page.keyboard.down("Shift");
                await this.page.keyboard.press(shifted[ch], { delay: KEY_GAP_MS });
                await this.page.keyboard.up("Shift");
            } else {
                await this.page.keyboard.press(ch, { delay: KEY_GAP_MS });
            }
            await Sleep(KEY_GAP_MS);
        }
    }

    async press(key, times = 1) {
        await this.page.focus("#screen");
        for (let i = 0; i < times; i++) {
            await this.page.keyboard.press(key, { delay: KEY_GAP_MS });
            await Sleep(2 * KEY_GAP_MS);
        }
    }

    // Types a command line and waits until the shell has taken it.
    async command(line) {
        await this.type(line);
        await this.press("Enter");
        await this.waitForConsole(new RegExp(`C:\\\\>${line.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}\\r\\n`, "i"));
    }

    // Waits until the program started last has ended: the shell writes an
    // empty line before its next prompt. Keys typed before then may be lost,
    // as VORTREL discards the keys typed ahead of its installation.
    async finished() {
        await this.waitForConsole(/(^|\n)\r\n/);
    }

    // A command line for a program that reads the keyboard: its start is given
    // time, so that the keys typed next reach it.
    async start(line) {
        await this.command(line);
        await Sleep(START_MS);
    }

    // Keeps the screen as it is now, for screenChanged().
    async keepScreen() {
        await this.page.evaluate(() => {
            const canvas = document.getElementById("screen");
            window.keptScreen = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
        });
    }

    // Waits until the screen differs from the kept one in more pixels than a
    // blinking cursor covers, and keeps the new screen.
    async screenChanged() {
        const deadline = Date.now() + WAIT_MS;
        for (;;) {
            const changed = await this.page.evaluate((least) => {
                const canvas = document.getElementById("screen");
                const now = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
                const kept = window.keptScreen;
                if (now.width !== kept.width || now.height !== kept.height) return true;
                let differing = 0;
                for (let i = 0; i < now.data.length; i += 4) {
                    if (now.data[i] !== kept.data[i] || now.data[i + 1] !== kept.data[i + 1] ||
                        now.data[i + 2] !== kept.data[i + 2]) differing++;
                }
                return differing >= least;
            }, SCREEN_CHANGE_PIXELS);
            if (changed) break;
            if (Date.now() > deadline) throw new Error("the screen did not change");
            await Sleep(50);
        }
        await this.keepScreen();
    }

    // Waits until the page says that DOS shows its prompt.
    async prompt() {
        await this.page.waitForFunction(() => window.dosPage.state().atPrompt, { timeout: WAIT_MS });
    }

    // Waits for the first prompt. An emulator that dies while it starts (it
    // does now and then) is started again with the page's Restart, as a
    // visitor would.
    async boot() {
        await this.page.evaluate(() => window.dosPage.started);
        await this.upAgain();
    }

    // Waits for the prompt after a start or Restart, restarting once more
    // when the emulator died on the way.
    async upAgain() {
        await this.page.waitForFunction(() => window.dosPage.state().atPrompt ||
                                              window.dosPage.state().emulator === "stopped", { timeout: WAIT_MS });
        if (await this.emulatorState() === "stopped") {
            console.log(`DOSBox-X stopped while starting: ${await this.page.$eval("#status", (s) => s.textContent)}`);
            await this.page.click("#restart");
            await this.prompt();
        }
    }

    // Leaves whatever program runs with Esc, as the programs of the page all
    // end with it, and waits for the prompt.
    async leaveProgram() {
        for (let i = 0; i < LEAVE_TRIES; i++) {
            await Sleep(700);
            if (await this.page.evaluate(() => window.dosPage.state().atPrompt)) return;
            await this.press("Escape");
        }
        await this.prompt();
    }

    async emulatorState() {
        return (await this.page.evaluate(() => window.dosPage.state())).emulator;
    }

    async focused() {
        return this.page.evaluate(() => document.activeElement && document.activeElement.id);
    }

    async driveFile(name) {
        const bytes = await this.page.evaluate(async (n) => {
            const contents = await window.dosPage.readDriveFile(n);
            return contents === null ? null : Array.from(contents);
        }, name);
        return bytes === null ? null : Buffer.from(bytes);
    }
}

const testStart = Date.now();

function Check(condition, what) {
    if (!condition) throw new Error(what);
    console.log(`ok (${Date.now() - testStart} ms): ${what}`);
}

async function WaitForFile(file) {
    const deadline = Date.now() + WAIT_MS;
    while (!fs.existsSync(file)) {
        if (Date.now() > deadline) throw new Error(`${path.basename(file)} was never downloaded`);
        await Sleep(100);
    }
}

async function Shot(page, options, name, element = null) {
    const file = path.join(options.artefacts, `${name}.png`);
    await (element ? (await page.$(element)).screenshot({ path: file }) : page.screenshot({ path: file }));
    console.log(`screenshot: ${file}`);
}

async function Run(browser, url, options, work) {
    const page = await browser.newPage();
    try {
        await Steps(page, url, options, work);
    } catch (e) {
        // The screen as it was when the test failed.
        const shot = path.join(options.artefacts, "failure.png");
        await page.screenshot({ path: shot }).catch(() => {});
        console.log(`screenshot of the failure: ${shot}`);
        throw e;
    } finally {
        await page.close().catch(() => {});
    }
    await OnePage(browser, (p) => PhoneWindow(p, url, options), options);
    await OnePage(browser, (p) => TabletWindow(p, url, options), options);
    await OnePage(browser, (p) => MissingFiles(p, url, options), options);
}

async function OnePage(browser, steps, options) {
    const page = await browser.newPage();
    page.on("pageerror", (e) => console.log(`page error: ${e.message}`));
    try {
        await steps(page);
    } catch (e) {
        await page.screenshot({ path: path.join(options.artefacts, "failure.png") }).catch(() => {});
        throw e;
    } finally {
        await page.close().catch(() => {});
    }
}

// Counts what the page fetches: bytes over the wire (headers included), the
// paths asked for, how each answer was encoded and its status.
async function WatchNetwork(page, url) {
    const session = await page.createCDPSession();
    await session.send("Network.enable");
    const seen = { bytes: 0, paths: [], encodings: {}, statuses: {}, pending: new Set(), names: {}, session };
    seen.reset = () => {
        seen.bytes = 0;
        seen.paths = [];
        seen.statuses = {};
    };
    const nameOf = (u) => new URL(u).pathname.slice(1) || "index.html";
    session.on("Network.requestWillBeSent", (e) => {
        if (!e.request.url.startsWith(url)) return;
        seen.pending.add(e.requestId);
        seen.names[e.requestId] = nameOf(e.request.url);
        seen.paths.push(nameOf(e.request.url));
    });
    // The status as it came over the wire (a 304 is told as the cached 200 elsewhere).
    session.on("Network.responseReceivedExtraInfo", (e) => {
        if (seen.names[e.requestId]) seen.statuses[seen.names[e.requestId]] = e.statusCode;
    });
    session.on("Network.responseReceived", (e) => {
        if (!e.response.url.startsWith(url)) return;
        const name = nameOf(e.response.url);
        seen.encodings[name] = e.response.headers["Content-Encoding"] || e.response.headers["content-encoding"] || "";
        if (e.response.fromDiskCache || e.response.fromMemoryCache) seen.statuses[name] = "cache";
    });
    const done = (e) => {
        if (!seen.pending.delete(e.requestId)) return;
        seen.bytes += e.encodedDataLength || 0;
    };
    session.on("Network.loadingFinished", done);
    session.on("Network.loadingFailed", done);
    return seen;
}

function Head(url, name, headers = {}) {
    return new Promise((resolve, reject) => {
        const request = http.request(url + name, { method: "HEAD", headers: { "Accept-Encoding": "gzip", ...headers } }, (response) => {
            let body = 0;
            response.on("data", (chunk) => { body += chunk.length; });
            response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body }));
        });
        request.on("error", reject);
        request.end();
    });
}

async function Settled(seen) {
    await Sleep(300);
    while (seen.pending.size > 0) await Sleep(50);
}

// The first load: under the limit, compressed where it pays, nothing
// shipped that the page does not ask for but what it fetches on demand;
// HEAD answered as GET would be; the server's validators answered with 304.
async function CheckWeight(page, seen, url, options) {
    await Settled(seen);
    console.log(`a first load transferred ${seen.bytes} bytes`);
    Check(seen.bytes < FIRST_LOAD_LIMIT_BYTES, `a first load transfers less than ${FIRST_LOAD_LIMIT_BYTES} bytes (${seen.bytes})`);
    const shipped = fs.readdirSync(options.page).filter((n) => !n.endsWith(".gz") && !ON_DEMAND.includes(n)).sort();
    const asked = [...new Set(seen.paths.map((p) => p.replace(/\?.*$/, "")))].sort();
    Check(JSON.stringify(shipped) === JSON.stringify(asked),
          `the page asks for each file shipped and for nothing else (shipped ${shipped.join(" ")}; asked ${asked.join(" ")})`);
    const plain = asked.filter((n) => /\.(js|wasm|html)$/.test(n) && seen.encodings[n] !== "gzip");
    Check(plain.length === 0, `the page, scripts and WebAssembly come gzip-compressed ${plain.join(" ")}`);
    const head = await Head(url, "wdosbox-x.wasm");
    const packed = fs.statSync(path.join(options.page, "wdosbox-x.wasm.gz")).size;
    Check(head.status === 200 && head.headers["content-encoding"] === "gzip" &&
          Number(head.headers["content-length"]) === packed && head.body === 0,
          `HEAD is answered with the headers of GET and no body (${head.status}, ${head.headers["content-length"]} bytes)`);
    const again = await Head(url, "page.js", { "If-None-Match": head.headers.etag });
    const tagged = await Head(url, "page.js");
    const same = await Head(url, "page.js", { "If-None-Match": tagged.headers.etag });
    const since = await Head(url, "page.js", { "If-Modified-Since": tagged.headers["last-modified"] });
    Check(again.status === 200 && same.status === 304 && since.status === 304 && tagged.headers["last-modified"] &&
          /no-cache/.test(tagged.headers["cache-control"]),
          `the server answers its own ETag and Last-Modified with 304 (${same.status}, ${since.status}), another tag with 200`);
    // The package's links lead to files of the page's own folder.
    for (const link of await page.$$eval("#package a", (all) => all.map((a) => a.getAttribute("href")))) {
        const answer = await Head(url, link);
        const size = fs.statSync(path.join(options.page, link)).size;
        Check(answer.status === 200 && Number(answer.headers["content-length"]) === size,
              `the link ${link} leads to the package beside the page (${answer.status}, ${size} bytes)`);
    }
    const versioned = await Head(url, "wdosbox-x.wasm?v=1");
    Check(/max-age=31536000/.test(versioned.headers["cache-control"]),
          `the emulator's versioned files may be kept for a year (${versioned.headers["cache-control"]})`);
}

// The first steps and the screen inside the window without scrolling, the
// screen's shape kept and its scale crisp: a whole multiple of its pixels in
// the device's pixels where that fills the room, smoothed only below one;
// kept as a screenshot.
async function CheckLayout(page, window, options, oneColumn) {
    const name = `${window.width}x${window.height}`;
    await page.evaluate(() => window.scrollTo(0, 0));
    await Sleep(300);
    const layout = await page.evaluate(() => {
        const box = (selector) => {
            const r = document.querySelector(selector).getBoundingClientRect();
            return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
        };
        const canvas = document.getElementById("screen");
        return {
            windowWidth: window.innerWidth, layoutWidth: document.documentElement.clientWidth,
            height: window.innerHeight, dpr: window.devicePixelRatio,
            scrollWidth: document.documentElement.scrollWidth,
            steps: box("#first-steps"), screen: box("#screen"), main: box("main"),
            keys: box("#key-bar"), field: box("#type-field"),
            shape: canvas.width / canvas.height, native: canvas.width,
            rendering: getComputedStyle(canvas).imageRendering,
            fontSize: parseFloat(getComputedStyle(document.querySelector("#first-steps p")).fontSize),
            scale: window.dosPage.screenScale(),
            manual: (() => {
                const pre = document.getElementById("manual-text");
                return { scroll: pre.scrollWidth, client: pre.clientWidth };
            })(),
        };
    });
    const inside = (b) => b.left >= 0 && b.top >= 0 && b.right <= layout.layoutWidth && b.bottom <= layout.height;
    Check(layout.windowWidth === window.width && layout.scrollWidth <= layout.layoutWidth,
          `${name}: laid out ${layout.windowWidth} wide, nothing wider (${layout.scrollWidth})`);
    // On a touch screen the on-screen keys come first, the first steps after them.
    if (window.hasTouch) {
        Check(inside(layout.keys) && inside(layout.field),
              `${name}: the on-screen keys and the text field are inside the window ${JSON.stringify(layout.field)}`);
    } else {
        Check(inside(layout.steps), `${name}: the first steps are inside the window ${JSON.stringify(layout.steps)}`);
    }
    Check(inside(layout.screen) && Math.abs(layout.screen.width / layout.screen.height - layout.shape) < 0.02,
          `${name}: the screen fits, its shape kept ${JSON.stringify(layout.screen)}`);
    Check(layout.fontSize >= 14, `${name}: the text is readable (${layout.fontSize} px)`);
    const factor = layout.screen.width * layout.dpr / layout.native;
    const whole = Math.abs(factor - Math.round(factor)) < 0.01;
    const { room } = layout.scale;
    const expected = room < 1 ? "smoothed below one"
        : layout.dpr < 2 || Math.floor(room) / room >= 0.75 ? "a whole multiple" : "the room filled, unsmoothed";
    const right = expected === "smoothed below one" ? factor < 1 && layout.rendering !== "pixelated"
        : expected === "a whole multiple" ? whole && factor >= 1 && layout.rendering === "pixelated"
        : factor >= 1 && layout.rendering === "pixelated" && factor <= room + 0.01;
    Check(right, `${name}: the screen is ${factor.toFixed(3)} times its pixels in device pixels, ${expected} ` +
                 `(room ${room.toFixed(3)}, ${layout.rendering})`);
    if (oneColumn) {
        Check(layout.screen.width >= layout.main.width - 30 || whole,
              `${name}: the screen takes the full width first (${layout.screen.width} of ${layout.main.width})`);
    }
    Check(layout.manual.scroll <= layout.manual.client + 1,
          `${name}: the manual's lines wrap to its panel (${layout.manual.scroll} in ${layout.manual.client})`);
    await Shot(page, options, `page-${name}`);
}

async function CheckManuals(page, dos, options) {
    const tabs = await page.$$("button[data-manual]");
    for (const tab of tabs) {
        const name = await tab.evaluate((b) => b.dataset.manual);
        await tab.click();
        await page.waitForFunction((n) => document.querySelector(`button[data-manual='${n}']`)
            .getAttribute("aria-selected") === "true", { timeout: WAIT_MS }, name);
        await Sleep(100);
        const shown = await page.$eval("#manual-text", (pre) => pre.textContent);
        const shipped = execFileSync("unzip", ["-p", path.join(options.page, "drive-c.jsdos"), `c/${name}`])
            .toString("latin1").replace(/\r\n/g, "\n");
        Check(shown === shipped, `the page shows ${name} as shipped (${shown.length} characters)`);
        Check(await page.evaluate(() => document.activeElement.dataset.manual) === name,
              `the focus stays on the tab ${name}`);
    }
    Check(tabs.length >= 5, "README.TXT and LICENSE.TXT are among the manuals");
    // The tab pattern: arrows, Home and End move along the tabs and choose
    // them, PgDn scrolls the text, one tab in the Tab order.
    await tabs[0].click();
    const tabState = () => page.evaluate(() => ({
        focused: document.activeElement.id,
        selected: document.querySelector("[role=tab][aria-selected=true]").id,
        inOrder: Array.from(document.querySelectorAll("[role=tab]")).filter((t) => t.tabIndex === 0).length,
        scroll: document.getElementById("manual-text").scrollTop,
        labelled: document.getElementById("manual-text").getAttribute("aria-labelledby"),
    }));
    await page.keyboard.press("ArrowRight");
    const right = await tabState();
    await page.keyboard.press("End");
    const end = await tabState();
    await page.keyboard.press("ArrowRight");
    const wrapped = await tabState();
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("Home");
    await Sleep(200);
    await page.keyboard.press("PageDown");
    await Sleep(200);
    const scrolled = await tabState();
    Check(right.focused === "tab-morvane" && right.selected === "tab-morvane" && end.selected === "tab-licences" &&
          wrapped.selected === "tab-vortrel" && scrolled.focused === "tab-vortrel" && scrolled.scroll > 0 &&
          right.inOrder === 1 && right.labelled === "tab-morvane",
          `the manual tabs follow the tab pattern: ${JSON.stringify([right, end, wrapped, scrolled])}`);
    // The licences: the project's MIT licence, the emulator's GPL and its package.
    const manifest = JSON.parse(fs.readFileSync(path.join(__dirname, "../../node_modules/emulators/package.json"), "utf8"));
    await page.click("#tab-licences");
    await page.waitForFunction(() => /GNU GENERAL PUBLIC LICENSE/.test(document.getElementById("manual-text").textContent),
                               { timeout: WAIT_MS });
    const licences = await page.$eval("#manual-text", (pre) => pre.textContent);
    const gpl = fs.readFileSync(path.join(__dirname, "../../node_modules/emulators/LICENSE"), "utf8").trimEnd();
    Check(/MIT License/.test(licences) && licences.includes(gpl) &&
          licences.includes(`"${manifest.name}" version ${manifest.version}`) && licences.includes("GPL-2.0"),
          `the licences name the MIT licence, the GPL of ${manifest.name} ${manifest.version} and hold its text`);
    await Shot(page, options, "licences", "#manuals");
    await tabs[0].click();
}

// Every command the page names runs and returns to the prompt.
async function CheckHints(page, dos) {
    const commands = await page.$$eval("kbd", (all) => [...new Set(all.map((k) => k.textContent.trim()))]);
    for (const command of commands) {
        await dos.command(command.toLowerCase());
        await dos.leaveProgram();
        Check(await dos.emulatorState() === "running", `the page's command ${command} runs and ends`);
    }
}

// The keyboard alone: Tab from the top reaches every control and the screen,
// where Tab goes to DOS until Ctrl+M, and Shift+Tab walks back the same way.
async function KeyboardWalk(page, dos, options) {
    await page.evaluate(() => document.activeElement && document.activeElement.blur());
    const where = () => page.evaluate(() => {
        const e = document.activeElement;
        return e === document.body || !e ? "" : e.id || e.dataset.type || e.dataset.key || e.getAttribute("href") || e.tagName;
    });
    const forward = [];
    for (let i = 0; i < 60; i++) {
        await page.keyboard.press("Tab");
        const at = await where();
        if (at === "screen") {
            // Tab goes to DOS; Ctrl+M lets it move the focus on.
            await page.keyboard.press("Tab");
            Check(await where() === "screen", "Tab on the screen goes to DOS, the focus stays");
            const bar = await page.$eval("#keyboard-state", (b) => b.textContent);
            Check(/Ctrl\+M/.test(bar) && /US keyboard/.test(bar), `the bar names Ctrl+M and the US layout: "${bar}"`);
            await Shot(page, options, "keyboard-on-screen");
            await page.keyboard.down("Control");
            await page.keyboard.press("KeyM");
            await page.keyboard.up("Control");
            const on = await page.$eval("#keyboard-state", (b) => b.textContent);
            Check(/Tab moves focus: on/.test(on), `Ctrl+M turns Tab moving the focus on: "${on}"`);
        }
        if (forward.includes(at) || at === "") break;
        forward.push(at);
    }
    const controls = await page.evaluate(() => Array.from(document.querySelectorAll(
        "button:not([disabled]), input, a[href], [tabindex]")).filter((e) => e.tabIndex >= 0 && e.offsetParent !== null)
        .map((e) => e.id || e.dataset.type || e.dataset.key || e.getAttribute("href") || e.tagName));
    const missed = controls.filter((c) => !forward.includes(c));
    Check(missed.length === 0 && forward.includes("screen") && forward.includes("VORTREL.ZIP"),
          `Tab reaches every control (${forward.length}: ${forward.join(" ")}); missed: ${missed.join(" ")}`);
    const backward = [];
    for (let i = 0; i < forward.length; i++) {
        await page.keyboard.down("Shift");
        await page.keyboard.press("Tab");
        await page.keyboard.up("Shift");
        backward.push(await where());
    }
    const expected = forward.slice().reverse();
    Check(JSON.stringify(backward) === JSON.stringify(expected),
          `Shift+Tab walks back the same way: ${backward.join(" ")}`);
    // Ctrl+M again gives Tab back to DOS.
    await page.focus("#screen");
    await page.keyboard.down("Control");
    await page.keyboard.press("KeyM");
    await page.keyboard.up("Control");
    Check(/Tab goes to DOS/.test(await page.$eval("#keyboard-state", (b) => b.textContent)), "Ctrl+M gives Tab back to DOS");
}

async function Steps(page, url, options, work) {
    await page.setViewport(DESKTOPS[1]);
    const foreign = [];
    page.on("request", (r) => {
        if (!r.url().startsWith(url) && !/^(data|blob):/.test(r.url())) foreign.push(r.url());
    });
    page.on("pageerror", (e) => console.log(`page error: ${e.message}`));
    const downloads = path.join(work, "downloads");
    fs.mkdirSync(downloads);
    const seen = await WatchNetwork(page, url);
    await seen.session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });

    const started = Date.now();
    await page.goto(url);
    const dos = new PageDriver(page);
    await dos.boot();
    const listing = (await dos.waitForConsole(/Directory of C:\\\r\n([^]*?)Bytes free\r\n/))[1];
    console.log(`DOS prompt ${Date.now() - started} ms after loading the page`);
    Check(/VORTREL\.EXE/.test(listing) && !/JSDOS/i.test(listing),
          `drive C: lists the programs and not the emulator's set-up: ${JSON.stringify(listing)}`);
    Check(await dos.focused() !== "screen", "the page does not take the keyboard for the screen at the start");
    await CheckWeight(page, seen, url, options);
    for (const window of DESKTOPS) {
        await page.setViewport(window);
        await CheckLayout(page, window, options, false);
    }
    await page.setViewport(DESKTOPS[1]);
    await KeyboardWalk(page, dos, options);
    await dos.press("Escape");             // the Tab typed at the prompt, cleared
    await dos.press("Enter");
    await Sleep(500);
    dos.seen = (await dos.consoleText()).length;
    await page.focus("#tab-vortrel");
    await CheckManuals(page, dos, options);

    // The screen's text, read out into the live region.
    await Sleep(300);
    await page.click("#read-screen");
    const text = await page.$eval("#screen-text", (t) => ({ text: t.textContent, live: t.getAttribute("aria-live") }));
    Check(/Directory of C:\\/.test(text.text) && /VORTREL\.EXE/.test(text.text) && /C:\\>$/m.test(text.text) &&
          text.live === "polite" && !(await page.$eval("#copy-screen", (b) => b.disabled)),
          `Read the screen puts the screen's text in a live region: ${JSON.stringify(text.text.slice(0, 120))}`);
    Check(await dos.focused() === "read-screen", "the focus stays on Read the screen");
    await page.browserContext().overridePermissions(url, ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
    await page.click("#copy-screen");
    await page.waitForFunction(() => /copied/.test(document.getElementById("status").textContent), { timeout: WAIT_MS });
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    Check(copied === text.text, `the copy button puts the screen's text on the clipboard (${copied.length} characters)`);
    await Shot(page, options, "screen-text", "#machine");

    // Full screen: the screen alone, scaled again.
    await page.click("#full-screen");
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: WAIT_MS });
    await Sleep(300);
    const full = await page.evaluate(() => window.dosPage.screenScale());
    Check(Number.isInteger(full.factor) || full.factor < 1, `full screen scales the screen again (${JSON.stringify(full)})`);
    await Shot(page, options, "full-screen");
    await page.click("#full-screen");
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: WAIT_MS });

    // VORTREL with the sample through the page's button, KEYCODES through the keyboard.
    await page.click("button[data-type^='VORTREL SAMPLE']");
    Check((await dos.focused()) !== "screen", "the focus stays on the button pressed");
    await dos.waitForConsole(/C:\\>VORTREL SAMPLE\.KBD\r\n/);
    await dos.finished();
    await dos.start("keycodes /e > keys.txt");
    await dos.press("F1");
    await dos.press("Escape");
    await dos.finished();
    const keys = await dos.driveFile("KEYS.TXT");
    Check(keys !== null && keys.toString() === "Press keys; Esc ends.\r\n3C00\r\n011B\r\n",
          `F1 reached KEYCODES as F2 (3C00): ${JSON.stringify(keys && keys.toString())}`);

    // The same on the screen, with the page's KEYCODES button; kept as a
    // picture. Meanwhile the buttons are shut and type nothing into it.
    await dos.prompt();
    await page.click("button[data-type^='KEYCODES']");

    await dos.waitForConsole(/Press keys; Esc ends\.\r\n/);
    await page.waitForFunction(() => /KEYCODES/.test(document.getElementById("buttons-note").textContent), { timeout: WAIT_MS });
    const shut = await page.evaluate(() => ({
        disabled: Array.from(document.querySelectorAll("button[data-type]")).every((b) => b.disabled),
        note: document.getElementById("buttons-note").textContent,
    }));
    Check(shut.disabled && /KEYCODES/.test(shut.note) && /Esc/.test(shut.note),
          `the buttons are shut while KEYCODES runs, the note says how to leave it: "${shut.note}"`);
    await page.click("button[data-type^='VORTREL -u']");
    await page.click("button[data-type^='VORTREL SAMPLE']");
    await Sleep(500);
    await dos.press("F1");
    const typed = (await dos.waitForConsole(/^([^]*?)3C00\r\n/))[1];
    Check(typed === "", `nothing but F1 reached KEYCODES from the buttons: ${JSON.stringify(typed)}`);
    await Sleep(300);
    await Shot(page, options, "keycodes", "#screen");
    await dos.press("Escape");
    await dos.finished();
    await dos.prompt();
    Check(!(await page.$eval("button[data-type^='VORTREL -u']", (b) => b.disabled)), "the buttons are open again at the prompt");

    await CheckHints(page, dos);

    // MORE and pipes abort this emulator: such a line is held back at
    // Enter, with what to type instead.
    for (const [line, instead] of [[ABORTING_COMMAND, /TYPE KEYCODES\.TXT instead/], ["more < keys.txt", /TYPE KEYS\.TXT instead/],
                                   ["dir | sort", /COMMAND > FILE/]]) {
        await Sleep(300);
        const before = (await dos.consoleText()).length;
        await dos.type(line);
        await dos.press("Enter");
        await page.waitForFunction((pattern) => new RegExp(pattern).test(document.getElementById("status").textContent),
                                   { timeout: WAIT_MS }, instead.source);
        await Sleep(300);
        Check(await dos.emulatorState() === "running" && !(await dos.consoleText()).slice(before).includes("\r\n"),
              `${line} is held back: "${await page.$eval("#status", (s) => s.textContent)}"`);
        if (line === ABORTING_COMMAND) await Shot(page, options, "pipe-held-back");
        await dos.press("Escape");
        await dos.press("Enter");
    }
    await Sleep(500);
    dos.seen = (await dos.consoleText()).length;

    // An uploaded key file (F1 gives F3) takes effect in VORTREL.
    const uploaded = path.join(work, "UPLOAD.KBD");
    MakeKeyFile(options, uploaded, "uploaded", "F1 = F3");
    await (await page.$("#upload")).uploadFile(uploaded);
    await page.waitForFunction(() => /UPLOAD\.KBD: 212 bytes copied/.test(document.getElementById("status").textContent),
                               { timeout: WAIT_MS });
    await dos.command("rescan");
    await dos.finished();
    await dos.command("vortrel upload.kbd");
    await dos.finished();
    await dos.command("keycodes /e 3b00");
    const remapped = (await dos.waitForConsole(/^3B00>(\S+)\r\n/m))[1];
    Check(remapped === "3D00", `the uploaded key file makes F1 give F3 (3D00): ${remapped}`);

    // A key file saved in MORVANE: description, F1 -> Gray Up Arrow, F10, Enter.
    // Its title stays a second and keys typed meanwhile are discarded: the
    // description is typed once the next screen is up.
    await dos.prompt();
    await dos.type("morvane web.key");
    await dos.keepScreen();
    await dos.press("Enter");
    await dos.screenChanged();             // the title
    await dos.screenChanged();             // the description field
    await dos.type("typed in a browser");
    await dos.press("Enter");
    await dos.press("Enter");              // F1, the top of the function-key list
    await dos.press("ArrowDown", 15);      // substitute 15: Gray Up Arrow
    await dos.press("Enter");
    await dos.press("F10");
    await Sleep(300);
    await dos.press("Enter");              // the output name offered: WEB.KEY
    await dos.finished();
    const bar = () => page.$eval("#keyboard-state", (b) => ({ text: b.textContent, owned: b.classList.contains("owned") }));
    await page.focus("#file-name");
    await page.$eval("#file-name", (field) => { field.value = "web.key"; });
    const away = await bar();
    Check(!away.owned && /not to DOS/.test(away.text), `the bar under the screen says that keys go to the page: "${away.text}"`);
    await page.click("#download");
    const downloaded = path.join(downloads, "WEB.KEY");
    await WaitForFile(downloaded);
    await Sleep(200);
    Check(await dos.focused() === "download", "the focus stays on Download");
    const expected = path.join(work, "EXPECTED.KEY");
    MakeKeyFile(options, expected, "typed in a browser", "F1 = Gray Up Arrow");
    const got = fs.readFileSync(downloaded);
    fs.copyFileSync(downloaded, path.join(options.artefacts, "WEB.KEY"));
    Check(got.length === 212 && got.equals(fs.readFileSync(expected)),
          `the downloaded WEB.KEY is the 212 bytes saved in MORVANE (${got.length} bytes)`);

    // A path below C:.
    await dos.prompt();
    await dos.command("md keys");
    await dos.command("copy web.key keys\\deep.key");
    await dos.finished();
    await page.$eval("#file-name", (field) => { field.value = "keys\\deep.key"; });
    await page.click("#download");
    await WaitForFile(path.join(downloads, "DEEP.KEY"));
    Check(fs.readFileSync(path.join(downloads, "DEEP.KEY")).equals(got), "Download takes a path below C: (KEYS\\DEEP.KEY)");

    // The changed files: listed, downloaded as one ZIP, and leaving the page asks first.
    await page.waitForFunction(() => window.dosPage.changedFiles().length >= 4, { timeout: WAIT_MS });
    await page.click("#download-changed");
    const zip = path.join(downloads, "CHANGED.ZIP");
    await WaitForFile(zip);
    await Sleep(300);
    execFileSync("unzip", ["-tq", zip]);
    const listed = execFileSync("unzip", ["-Z1", zip]).toString().split("\n").filter(Boolean).sort();
    Check(JSON.stringify(listed) === JSON.stringify(["KEYS.TXT", "UPLOAD.KBD", "WEB.KEY", "keys/DEEP.KEY"].sort()) ||
          JSON.stringify(listed.map((n) => n.toUpperCase())) === JSON.stringify(["KEYS.TXT", "KEYS/DEEP.KEY", "UPLOAD.KBD", "WEB.KEY"]),
          `Download all changed files gives a ZIP of them, its CRCs right: ${listed.join(" ")}`);
    Check(execFileSync("unzip", ["-p", zip, listed.find((n) => /WEB\.KEY/i.test(n))]).equals(got), "WEB.KEY in the ZIP is the file saved");
    await Shot(page, options, "changed-files", "#files");

    // The emulator aborts: the page says so, and Restart brings DOS back
    // with the uploaded and the saved file on drive C: and no pipe's file.
    await dos.prompt();
    await page.evaluate((line) => window.dosPage.typeText(line + "\n"), ABORTING_COMMAND);
    await page.waitForFunction(() => window.dosPage.state().emulator === "stopped", { timeout: WAIT_MS });
    const message = await page.$eval("#status", (line) => line.textContent);
    Check(/has stopped/.test(message) && /Restart/.test(message), `the abort is told: "${message}"`);
    await Shot(page, options, "stopped");
    await page.click("#restart");
    const relisted = (await dos.waitForConsole(/Directory of C:\\\r\n([^]*?)Bytes free\r\n/))[1];
    await dos.prompt();
    Check(/UPLOAD\.KBD/.test(relisted) && /WEB\.KEY/.test(relisted) && !/PIPE/.test(relisted),
          `after Restart drive C: has the uploaded and the saved file, no pipe's file: ${JSON.stringify(relisted)}`);
    const kept = await dos.driveFile("WEB.KEY");
    Check(kept !== null && kept.equals(got), "WEB.KEY is the same after Restart");
    await dos.command("keycodes /e 3b00");
    const unmapped = (await dos.waitForConsole(/^3B00>(\S+)\r\n/m))[1];
    Check(unmapped === "3B00", `the restarted DOS runs the programs, without the resident copy (F1: ${unmapped})`);

    // DOSBox-X's own end (EXIT at the prompt): no frames and no progress
    // tell the page; Restart again keeps drive C:.
    await dos.prompt();
    await dos.command("exit");
    await page.waitForFunction(() => window.dosPage.state().emulator === "stopped", { timeout: WAIT_MS });
    const ended = await page.$eval("#status", (line) => line.textContent);
    Check(/no longer runs/.test(ended), `the emulator's end is noticed: "${ended}"`);
    await page.click("#restart");
    await dos.upAgain();
    const again = await dos.driveFile("UPLOAD.KBD");
    Check(again !== null && again.equals(fs.readFileSync(uploaded)), "UPLOAD.KBD is the same after a second Restart");

    // Leaving the page with changed files asks first; the reload that
    // follows transfers little, the unchanged files answered with 304.
    await page.waitForFunction(() => window.dosPage.changedFiles().length > 0, { timeout: WAIT_MS });
    let asked = null;
    page.once("dialog", async (dialog) => {
        asked = dialog.type();
        await dialog.accept();
    });
    await Settled(seen);
    seen.reset();
    await page.reload();
    await new PageDriver(page).boot();
    await Settled(seen);
    Check(asked === "beforeunload", `leaving the page with changed files on drive C: asks first (${asked})`);
    const statuses = Object.entries(seen.statuses).map(([n, s]) => `${n} ${s}`);
    console.log(`a reload transferred ${seen.bytes} bytes: ${statuses.join(", ")}`);
    Check(seen.bytes < RELOAD_LIMIT_BYTES && Object.values(seen.statuses).every((s) => s === 304 || s === "cache"),
          `a reload transfers less than ${RELOAD_LIMIT_BYTES} bytes (${seen.bytes}), every file unchanged or kept`);
    Check(await page.evaluate(() => window.dosPage.changedFiles().length) === 0, "the reloaded page starts as shipped");

    Check(foreign.length === 0, `nothing fetched from outside the page's folder ${foreign.join(" ")}`);
}

// The texts the status line and the bar under the screen show, as they come.
async function RecordTexts(page) {
    await page.evaluateOnNewDocument(() => {
        window.textsSeen = [];
        document.addEventListener("DOMContentLoaded", () => {
            const note = () => {
                const entry = ["status", "keyboard-state", "buttons-note"]
                    .map((id) => document.getElementById(id).textContent).join(" | ");
                if (window.textsSeen[window.textsSeen.length - 1] !== entry) {
                    window.textsSeen.push(entry);
                }
            };
            new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });
        });
    });
}

// The phone: loaded over a slow link (the progress line counting up, the bar
// saying "starting" until the prompt, no other note meanwhile), its layout,
// and the on-screen keys and text field typing KEYCODES /E, F1 and Esc.
async function PhoneWindow(page, url, options) {
    await page.setViewport(PHONE);
    const session = await page.createCDPSession();
    await session.send("Network.enable");
    await session.send("Network.setCacheDisabled", { cacheDisabled: true });
    await session.send("Network.emulateNetworkConditions", SLOW_LINK);
    await RecordTexts(page);
    const started = Date.now();
    await page.goto(url);
    const dos = new PageDriver(page);
    await page.waitForFunction(() => /Loading DOSBox-X: [\d.]+ of/.test(document.getElementById("status").textContent),
                               { timeout: WAIT_MS });
    await Shot(page, options, "loading-390x844");
    await dos.boot();
    await session.send("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    console.log(`over the slow link the DOS prompt came after ${Date.now() - started} ms`);
    const texts = await page.evaluate(() => window.textsSeen);
    const before = texts.slice(0, texts.findIndex((t) => /^Running/.test(t)));
    const progress = before.map((t) => /Loading DOSBox-X: ([\d.]+) of ([\d.]+) MB/.exec(t)).filter(Boolean)
        .map((m) => [Number(m[1]), Number(m[2])]);
    Check(progress.length >= 3 && progress.some(([got, all]) => got > 0 && got < all) &&
          progress.every(([got], i) => i === 0 || got >= progress[i - 1][0]),
          `the progress line counts the bytes received of the total (${progress.length} steps, ${JSON.stringify(progress.slice(-2))})`);
    const notes = new Set(before.map((t) => t.split(" | ").slice(1).join(" | ")));
    Check(notes.size === 1 && /starting/.test([...notes][0]),
          `until the prompt the bar and the note say "starting", nothing else: ${[...notes].join(" / ")}`);
    await page.waitForFunction(() => !document.getElementById("key-bar").hidden, { timeout: WAIT_MS });
    await CheckLayout(page, PHONE, options, true);

    // The text field as a phone's keyboard fills it: keys "Unidentified"
    // (229) and the text in input events; then the on-screen keys.
    await page.tap("#type-field");
    for (const ch of "KEYCODES /E") {
        await page.$eval("#type-field", (f) => f.dispatchEvent(new KeyboardEvent("keydown", { key: "Unidentified", keyCode: 229, bubbles: true })));
        await page.keyboard.sendCharacter(ch);
        await Sleep(KEY_GAP_MS);
    }
    await page.tap("#key-bar [data-key=Enter]");
    await dos.waitForConsole(/C:\\>KEYCODES \/E\r\nPress keys; Esc ends\.\r\n/);
    await Sleep(START_MS);
    Check(/Esc/.test(await page.$eval("#buttons-note", (n) => n.textContent)), "the note says how to leave KEYCODES");
    await page.tap("#key-bar [data-key=F1]");
    await dos.waitForConsole(/3B00\r\n/);
    await page.tap("#key-bar [data-modifier=ShiftLeft]");
    await page.tap("#key-bar [data-key=F1]");
    await dos.waitForConsole(/5400\r\n/);
    await Shot(page, options, "phone-keycodes");
    await page.tap("#key-bar [data-key=Escape]");
    await dos.waitForConsole(/011B\r\n/);
    await dos.prompt();
    Check(true, "on the phone the text field typed KEYCODES /E and the on-screen keys F1, Shift F1 (5400) and Esc");
}

async function TabletWindow(page, url, options) {
    await page.setViewport(TABLET);
    await page.goto(url);
    await new PageDriver(page).boot();
    Check(!(await page.$eval("#key-bar", (b) => b.hidden)), "a tablet gets the on-screen keys");
    await CheckLayout(page, TABLET, options, true);
}

// Each file the page needs, missing in turn, and a few damaged: the status
// line names it in red. The missing ones come first: a script kept for good
// from an earlier load would serve the page without asking.
async function MissingFiles(page, url, options) {
    const cases = [
        ...NEEDED.map((name) => ({ name, status: 404, type: "text/plain", body: "not found\n", shot: "missing" })),
        { name: "page.js", status: 200, type: "text/javascript", body: "const broken = ;\n", shot: "damaged" },
        { name: "wdosbox-x.wasm", status: 200, type: "application/wasm", body: "not WebAssembly", shot: "damaged" },
        { name: "drive-c.jsdos", status: 200, type: "application/octet-stream", body: "not a ZIP archive", shot: "damaged" },
    ];
    let failing = null;
    await page.setRequestInterception(true);
    page.on("request", (request) => {
        const name = new URL(request.url()).pathname.slice(1);
        if (failing && name === failing.name) {
            request.respond({ status: failing.status, contentType: failing.type, body: failing.body });
        } else {
            request.continue();
        }
    });
    for (const file of cases) {
        failing = file;
        await page.goto(url);
        await page.waitForFunction((n) => {
            const line = document.getElementById("status");
            return line.className === "error" && line.textContent.includes(n);
        }, { timeout: WAIT_MS }, file.name).catch(() => {});
        const line = await page.$eval("#status", (l) => ({ text: l.textContent, error: l.className === "error" }));
        Check(line.error && line.text.includes(file.name), `${file.shot} ${file.name}: the status line says so in red: "${line.text}"`);
        await Shot(page, options, `${file.shot}-${file.name.replace(/\./g, "-")}`, "header");
    }
    failing = null;
    await page.setJavaScriptEnabled(false);
    await page.goto(url);
    const noscript = await page.$eval("noscript", (n) => n.textContent);
    Check(/needs JavaScript/.test(noscript), `without JavaScript the page says what it needs: "${noscript.trim().slice(0, 60)}..."`);
    await Shot(page, options, "no-javascript", "body");
}

async function Main() {
    const options = Options();
    const chromium = FindChromium(options.chromium || process.env.CHROMIUM);
    if (!chromium) throw new Skipped("no chromium on PATH (set CHROMIUM or configure with -DCHROMIUM=...)");
    fs.mkdirSync(options.artefacts, { recursive: true });
    // The screenshots of an earlier run go: each run's are its own.
    for (const old of fs.readdirSync(options.artefacts).filter((n) => n.endsWith(".png"))) {
        fs.rmSync(path.join(options.artefacts, old), { force: true });
    }
    const work = fs.mkdtempSync(path.join(os.tmpdir(), "browser-test-"));
    let server = null, browser = null;
    try {
        try {
            browser = await Launch(chromium, path.join(work, "profile"));
        } catch (e) {
            throw new Skipped(`${chromium} cannot start here: ${e.message.split("\n")[0]}`);
        }
        const served = await StartServer(options.page);
        server = served.server;
        await Run(browser, served.url, options, work);
        console.log("all checks passed");
    } finally {
        if (browser) await browser.close().catch(() => {});
        if (server) server.kill();
        fs.rmSync(work, { recursive: true, force: true });
    }
}

Main().catch((e) => {
    if (e instanceof Skipped) {
        console.log(`SKIP: ${e.message}`);
        process.exit(SKIP);
    }
    console.log(`FAIL: ${e.message}`);
    process.exit(1);
});
