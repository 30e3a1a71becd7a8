#!/usr/bin/env node
// The browser page end to end in Debian's chromium, headless: the page served
// from 127.0.0.1 and what a first load transfers; its layout at three window
// sizes (screenshots kept); the manuals; VORTREL installed with the page's
// button, KEYCODES fed F1 through the browser's keyboard events and its output
// read back from drive C: through the page's script; the buttons shut while
// KEYCODES runs; every command the page names; a key file uploaded and taking
// effect, a key file saved in MORVANE with real keys and downloaded through
// the page; an abort of the emulator and Restart with drive C: kept.
//
//   browser_test.js --page DIR --make-keyfile PATH --artefacts DIR [--chromium PATH]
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
// Windows the page must fit; the phone's is laid out as a phone lays out pages.
const WINDOWS = [
    { width: 1280, height: 900 },
    { width: 800, height: 600 },
    { width: 390, height: 844, isMobile: true, hasTouch: true },
];
// A command that aborts this build of the emulator: a pipe into MORE.
const ABORTING_COMMAND = "type keycodes.txt | more";

function Options() {
    const options = {};
    const args = process.argv.slice(2);
    for (let i = 0; i + 1 < args.length; i += 2) options[args[i].replace(/^--/, "")] = args[i + 1];
    for (const needed of ["page", "make-keyfile", "artefacts"]) {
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
        const shifted = { ">": "Period", ":": "Semicolon", "_": "Minus", "?": "Slash", "|": "Backslash" };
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
    await PhoneWindow(browser, url, options);
}

// Counts what the page fetches: bytes over the wire (headers included), the
// paths asked for and how each answer was encoded.
async function WatchNetwork(page, url) {
    const session = await page.createCDPSession();
    await session.send("Network.enable");
    const seen = { bytes: 0, paths: [], encodings: {}, pending: new Set() };
    session.on("Network.requestWillBeSent", (e) => {
        if (!e.request.url.startsWith(url)) return;
        seen.pending.add(e.requestId);
        const name = new URL(e.request.url).pathname.slice(1) || "index.html";
        seen.paths.push(name);
    });
    session.on("Network.responseReceived", (e) => {
        if (!e.response.url.startsWith(url)) return;
        const name = new URL(e.response.url).pathname.slice(1) || "index.html";
        seen.encodings[name] = e.response.headers["Content-Encoding"] || e.response.headers["content-encoding"] || "";
    });
    const done = (e) => {
        if (!seen.pending.delete(e.requestId)) return;
        seen.bytes += e.encodedDataLength || 0;
    };
    session.on("Network.loadingFinished", done);
    session.on("Network.loadingFailed", done);
    return seen;
}

function Head(url, name) {
    return new Promise((resolve, reject) => {
        const request = http.request(url + name, { method: "HEAD", headers: { "Accept-Encoding": "gzip" } }, (response) => {
            let body = 0;
            response.on("data", (chunk) => { body += chunk.length; });
            response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body }));
        });
        request.on("error", reject);
        request.end();
    });
}

// The first load: under the limit, compressed where it pays, nothing
// shipped that the page does not ask for; HEAD answered as GET would be.
async function CheckWeight(seen, url, options) {
    while (seen.pending.size > 0) await Sleep(50);
    console.log(`a first load transferred ${seen.bytes} bytes`);
    Check(seen.bytes < FIRST_LOAD_LIMIT_BYTES, `a first load transfers less than ${FIRST_LOAD_LIMIT_BYTES} bytes (${seen.bytes})`);
    const shipped = fs.readdirSync(options.page).filter((n) => !n.endsWith(".gz")).sort();
    const asked = [...new Set(seen.paths)].sort();
    Check(JSON.stringify(shipped) === JSON.stringify(asked),
          `the page asks for each file shipped and for nothing else (shipped ${shipped.join(" ")}; asked ${asked.join(" ")})`);
    const plain = asked.filter((n) => /\.(js|wasm|html)$/.test(n) && seen.encodings[n] !== "gzip");
    Check(plain.length === 0, `the page, scripts and WebAssembly come gzip-compressed ${plain.join(" ")}`);
    const head = await Head(url, "wdosbox-x.wasm");
    const packed = fs.statSync(path.join(options.page, "wdosbox-x.wasm.gz")).size;
    Check(head.status === 200 && head.headers["content-encoding"] === "gzip" &&
          Number(head.headers["content-length"]) === packed && head.body === 0,
          `HEAD is answered with the headers of GET and no body (${head.status}, ${head.headers["content-length"]} bytes)`);
}

// The first steps and the screen inside the window without scrolling, the
// screen's shape kept; kept as a screenshot.
async function CheckLayout(page, window, options) {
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
            height: window.innerHeight,
            scrollWidth: document.documentElement.scrollWidth,
            steps: box("#first-steps"), screen: box("#screen"),
            shape: canvas.width / canvas.height,
            rendering: getComputedStyle(canvas).imageRendering,
            fontSize: parseFloat(getComputedStyle(document.querySelector("#first-steps p")).fontSize),
        };
    });
    const inside = (b) => b.left >= 0 && b.top >= 0 && b.right <= layout.layoutWidth && b.bottom <= layout.height;
    Check(layout.windowWidth === window.width && layout.scrollWidth <= layout.layoutWidth,
          `${name}: laid out ${layout.windowWidth} wide, nothing wider (${layout.scrollWidth})`);
    Check(inside(layout.steps), `${name}: the first steps are inside the window ${JSON.stringify(layout.steps)}`);
    Check(inside(layout.screen) && Math.abs(layout.screen.width / layout.screen.height - layout.shape) < 0.02,
          `${name}: the screen fits, its shape kept ${JSON.stringify(layout.screen)}`);
    Check(layout.fontSize >= 14, `${name}: the text is readable (${layout.fontSize} px)`);
    const enlarged = layout.screen.width >= 720;
    Check((layout.rendering === "pixelated") === enlarged,
          `${name}: the screen's pixels are ${enlarged ? "kept hard" : "smoothed when shrunk"} (${layout.rendering})`);
    const shot = path.join(options.artefacts, `page-${name}.png`);
    await page.screenshot({ path: shot });
    console.log(`screenshot: ${shot}`);
}

// The phone: a page of its own, as its window is set before the load.
async function PhoneWindow(browser, url, options) {
    const page = await browser.newPage();
    try {
        const phone = WINDOWS[WINDOWS.length - 1];
        await page.setViewport(phone);
        await page.goto(url);
        await new PageDriver(page).boot();
        await CheckLayout(page, phone, options);
    } finally {
        await page.close().catch(() => {});
    }
}

async function CheckManuals(page, dos, options) {
    for (const tab of await page.$$("button[data-manual]")) {
        const name = await tab.evaluate((b) => b.dataset.manual);
        await tab.click();
        await page.waitForFunction((n) => document.querySelector(`button[data-manual='${n}']`)
            .getAttribute("aria-selected") === "true", { timeout: WAIT_MS }, name);
        await Sleep(100);
        const shown = await page.$eval("#manual-text", (pre) => pre.textContent);
        const shipped = execFileSync("unzip", ["-p", path.join(options.page, "drive-c.jsdos"), `c/${name}`])
            .toString("latin1").replace(/\r\n/g, "\n");
        Check(shown === shipped, `the page shows ${name} as shipped (${shown.length} characters)`);
    }
    Check(await dos.focused() === "screen", "the keyboard is back on the screen after a manual's tab");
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

async function Steps(page, url, options, work) {
    await page.setViewport(WINDOWS[0]);
    const foreign = [];
    page.on("request", (r) => {
        if (!r.url().startsWith(url) && !/^(data|blob):/.test(r.url())) foreign.push(r.url());
    });
    page.on("pageerror", (e) => console.log(`page error: ${e.message}`));
    const downloads = path.join(work, "downloads");
    fs.mkdirSync(downloads);
    const seen = await WatchNetwork(page, url);
    const session = await page.createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });

    const started = Date.now();
    await page.goto(url);
    const dos = new PageDriver(page);
    await dos.boot();
    const listing = (await dos.waitForConsole(/Directory of C:\\\r\n([^]*?)Bytes free\r\n/))[1];
    console.log(`DOS prompt ${Date.now() - started} ms after loading the page`);
    Check(/VORTREL\.EXE/.test(listing) && !/JSDOS/i.test(listing),
          `drive C: lists the programs and not the emulator's set-up: ${JSON.stringify(listing)}`);
    await CheckWeight(seen, url, options);
    for (const window of WINDOWS.slice(0, -1)) {
        await page.setViewport(window);
        await CheckLayout(page, window, options);
    }
    await page.setViewport(WINDOWS[0]);
    await CheckManuals(page, dos, options);

    // VORTREL with the sample through the page's button, KEYCODES through the keyboard.
    await page.click("button[data-type^='VORTREL SAMPLE']");
    Check(await dos.focused() === "screen", "the keyboard is on the screen after a button");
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
    Check(shut.disabled && /KEYCODES/.test(shut.note), `the buttons are shut while KEYCODES runs: "${shut.note}"`);
    await page.click("button[data-type^='VORTREL -u']");
    await page.click("button[data-type^='VORTREL SAMPLE']");
    await Sleep(500);
    await dos.press("F1");
    const typed = (await dos.waitForConsole(/^([^]*?)3C00\r\n/))[1];
    Check(typed === "", `nothing but F1 reached KEYCODES from the buttons: ${JSON.stringify(typed)}`);
    await Sleep(300);
    const shot = path.join(options.artefacts, "keycodes.png");
    await (await page.$("#screen")).screenshot({ path: shot });
    console.log(`screenshot: ${shot}`);
    await dos.press("Escape");
    await dos.finished();
    await dos.prompt();
    Check(!(await page.$eval("button[data-type^='VORTREL -u']", (b) => b.disabled)), "the buttons are open again at the prompt");

    await CheckHints(page, dos);

    // An uploaded key file (F1 gives F3) takes effect in VORTREL.
    const uploaded = path.join(work, "UPLOAD.KBD");
    execFileSync(options["make-keyfile"], [uploaded, "uploaded", "3B=3D00"]);
    await (await page.$("#upload")).uploadFile(uploaded);
    await page.waitForFunction(() => /UPLOAD\.KBD: 212 bytes copied/.test(document.getElementById("status").textContent),
                               { timeout: WAIT_MS });
    Check(await dos.focused() === "screen", "the keyboard is on the screen after an upload");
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
    const back = await bar();
    Check(await dos.focused() === "screen" && back.owned && /Keys go to DOS/.test(back.text),
          `the keyboard is on the screen after a download, and the bar says so: "${back.text}"`);
    const expected = path.join(work, "EXPECTED.KEY");
    execFileSync(options["make-keyfile"], [expected, "typed in a browser", "3B=48E0"]);
    const got = fs.readFileSync(downloaded);
    fs.copyFileSync(downloaded, path.join(options.artefacts, "WEB.KEY"));
    Check(got.length === 212 && got.equals(fs.readFileSync(expected)),
          `the downloaded WEB.KEY is the 212 bytes saved in MORVANE (${got.length} bytes)`);

    // The emulator aborts: the page says so, and Restart brings DOS back
    // with the uploaded and the saved file on drive C:.
    await dos.prompt();
    await dos.command(ABORTING_COMMAND);
    await page.waitForFunction(() => window.dosPage.state().emulator === "stopped", { timeout: WAIT_MS });
    const message = await page.$eval("#status", (line) => line.textContent);
    Check(/has stopped/.test(message) && /Restart/.test(message), `the abort is told: "${message}"`);
    await page.screenshot({ path: path.join(options.artefacts, "stopped.png") });
    await page.click("#restart");
    const relisted = (await dos.waitForConsole(/Directory of C:\\\r\n([^]*?)Bytes free\r\n/))[1];
    await dos.prompt();
    Check(/UPLOAD\.KBD/.test(relisted) && /WEB\.KEY/.test(relisted),
          `after Restart drive C: has the uploaded and the saved file: ${JSON.stringify(relisted)}`);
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
    await dos.prompt();
    const again = await dos.driveFile("UPLOAD.KBD");
    Check(again !== null && again.equals(fs.readFileSync(uploaded)), "UPLOAD.KBD is the same after a second Restart");

    Check(foreign.length === 0, `nothing fetched from outside the page's folder ${foreign.join(" ")}`);
}

async function Main() {
    const options = Options();
    const chromium = FindChromium(options.chromium || process.env.CHROMIUM);
    if (!chromium) throw new Skipped("no chromium on PATH (set CHROMIUM or configure with -DCHROMIUM=...)");
    fs.mkdirSync(options.artefacts, { recursive: true });
    fs.rmSync(path.join(options.artefacts, "failure.png"), { force: true });   // from an earlier run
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
