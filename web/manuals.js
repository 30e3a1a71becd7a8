// The programs' texts and the licences in the page: read out of the bundle
// of drive C: that the page fetched anyway (a ZIP), so that reading them
// needs no DOS pipe and works while DOSBox-X is down; and the ZIP the page
// writes of the files changed on drive C:.
"use strict";

const ZIP_END_RECORD = 0x06054b50;
const ZIP_DIRECTORY_ENTRY = 0x02014b50;
const ZIP_LOCAL_ENTRY = 0x04034b50;
const ZIP_STORED = 0, ZIP_DEFLATED = 8;

// The entries of the archive's central directory: name, method, sizes and
// where its local header is.
function ZipDirectory(zip) {
    const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
    let end = zip.length - 22;
    while (end >= 0 && view.getUint32(end, true) !== ZIP_END_RECORD) end--;
    if (end < 0) throw new Error("the bundle is not a ZIP archive");
    const count = view.getUint16(end + 10, true);
    let entry = view.getUint32(end + 16, true);
    const entries = [];
    for (let i = 0; i < count; i++) {
        if (view.getUint32(entry, true) !== ZIP_DIRECTORY_ENTRY) throw new Error("the bundle's directory is damaged");
        const nameLength = view.getUint16(entry + 28, true);
        entries.push({
            method: view.getUint16(entry + 10, true),
            packedSize: view.getUint32(entry + 20, true),
            local: view.getUint32(entry + 42, true),
            name: new TextDecoder().decode(zip.subarray(entry + 46, entry + 46 + nameLength)),
        });
        entry += 46 + nameLength + view.getUint16(entry + 30, true) + view.getUint16(entry + 32, true);
    }
    return { view, entries };
}

async function ZipEntryNames(zip) {
    return ZipDirectory(zip).entries.map((e) => e.name);
}

// The contents of the archive's entry `wanted`, or null when it has none.
// The sizes come from the central directory: the local headers may leave
// them to a data descriptor.
async function ReadZipEntry(zip, wanted) {
    const { view, entries } = ZipDirectory(zip);
    const found = entries.find((e) => e.name === wanted);
    if (!found) return null;
    const { local, packedSize, method, name } = found;
    const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
    const packed = zip.subarray(start, start + packedSize);
    if (method === ZIP_STORED) return packed;
    if (method !== ZIP_DEFLATED) throw new Error(`${name} is packed in a way the page cannot read`);
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
}

const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
        let c = n;
        for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
        table[n] = c >>> 0;
    }
    return table;
})();

function Crc32(bytes) {
    let crc = 0xFFFFFFFF;
    for (const b of bytes) crc = CRC_TABLE[(crc ^ b) & 0xFF] ^ (crc >>> 8);
    return (crc ^ 0xFFFFFFFF) >>> 0;
}

// A ZIP archive of the files ({name, contents}, names with / between
// folders), stored as they are, each with its CRC-32, all dated `when`.
function WriteStoredZip(files, when) {
    const time = (when.getHours() << 11) | (when.getMinutes() << 5) | (when.getSeconds() >> 1);
    const date = ((when.getFullYear() - 1980) << 9) | ((when.getMonth() + 1) << 5) | when.getDate();
    const encoded = files.map((f) => ({ name: new TextEncoder().encode(f.name), contents: f.contents,
                                        crc: Crc32(f.contents) }));
    const size = encoded.reduce((n, f) => n + 30 + f.name.length + f.contents.length + 46 + f.name.length, 22);
    const zip = new Uint8Array(size);
    const view = new DataView(zip.buffer);
    let at = 0;
    // The fields a local header and a directory entry share, from "version needed" on.
    const common = (offset, f) => {
        view.setUint16(offset, 10, true);               // version needed: 1.0
        view.setUint16(offset + 2, 0, true);            // flags
        view.setUint16(offset + 4, ZIP_STORED, true);
        view.setUint16(offset + 6, time, true);
        view.setUint16(offset + 8, date, true);
        view.setUint32(offset + 10, f.crc, true);
        view.setUint32(offset + 14, f.contents.length, true);
        view.setUint32(offset + 18, f.contents.length, true);
        view.setUint16(offset + 22, f.name.length, true);
        view.setUint16(offset + 24, 0, true);           // no extra field
    };
    for (const f of encoded) {
        f.local = at;
        view.setUint32(at, ZIP_LOCAL_ENTRY, true);
        common(at + 4, f);
        zip.set(f.name, at + 30);
        zip.set(f.contents, at + 30 + f.name.length);
        at += 30 + f.name.length + f.contents.length;
    }
    const directory = at;
    for (const f of encoded) {
        view.setUint32(at, ZIP_DIRECTORY_ENTRY, true);
        view.setUint16(at + 4, 20, true);               // made by: MS-DOS, 2.0
        common(at + 6, f);
        // comment length, disk, internal and external attributes stay 0
        view.setUint32(at + 42, f.local, true);
        zip.set(f.name, at + 46);
        at += 46 + f.name.length;
    }
    view.setUint32(at, ZIP_END_RECORD, true);
    view.setUint16(at + 8, encoded.length, true);
    view.setUint16(at + 10, encoded.length, true);
    view.setUint32(at + 12, directory === at ? 0 : at - directory, true);
    view.setUint32(at + 16, directory, true);
    return zip;
}

// The licences: the project's (LICENSE.TXT of drive C:) and the emulator's,
// with the package it comes from; the emulator's text is fetched when the
// tab is first chosen.
async function LicencesText(bundle, folder, emulator) {
    const own = await ReadZipEntry(bundle, folder + "LICENSE.TXT");
    const parts = ["VORTREL, MORVANE, KEYCODES and this page: the MIT licence (LICENSE.TXT on drive C:):", "",
                   own === null ? "(LICENSE.TXT is not in the bundle.)"
                                : new TextDecoder("latin1").decode(own).replace(/\r\n/g, "\n").trimEnd(), ""];
    if (!emulator) {
        parts.push("DOSBox-X: the page was not built with the facts of its package.");
        return parts.join("\n");
    }
    parts.push(`DOSBox-X, compiled to WebAssembly (emulators.js, wdosbox-x.js, wdosbox-x.wasm), comes from the npm ` +
               `package "${emulator.package}" version ${emulator.version}, under the ${emulator.licence} ` +
               `licence (the GNU General Public License, version 2). Its source is published with that ` +
               `package's sources: ${emulator.repository} (named by the package), and the published ` +
               `package itself: https://www.npmjs.com/package/${emulator.package}/v/${emulator.version}. ` +
               `The licence text below is ${emulator.licenceFrom}:`, "");
    const response = await fetch(emulator.licenceFile);
    if (!response.ok) throw new Error(`${emulator.licenceFile} could not be loaded (${response.status} ${response.statusText})`);
    parts.push((await response.text()).trimEnd());
    return parts.join("\n");
}

// Wires the tabs (buttons with data-manual, the text's name on drive C:, and
// the one with data-licences) to the text panel, as a tab list: the chosen
// tab keeps the focus, the arrow keys, Home and End move along the tabs,
// PgUp, PgDn and the up and down arrows scroll the text.
function ShowManuals(bundle, folder, emulator) {
    const panel = document.getElementById("manual-text");
    const tabs = Array.from(document.querySelectorAll("[role=tab]"));
    let chosen = 0;
    const show = async (tab) => {
        chosen = tabs.indexOf(tab);
        for (const other of tabs) {
            other.setAttribute("aria-selected", String(other === tab));
            other.tabIndex = other === tab ? 0 : -1;
        }
        panel.setAttribute("aria-labelledby", tab.id);
        const name = tab.dataset.manual || "the licences";
        try {
            if (tab.dataset.manual === undefined) {
                panel.textContent = "Loading the licences...";
                panel.textContent = await LicencesText(bundle, folder, emulator);
            } else {
                const text = await ReadZipEntry(bundle, folder + name);
                // The texts are ASCII with DOS line ends.
                panel.textContent = text === null ? `${name} is not in the bundle.`
                    : new TextDecoder("latin1").decode(text).replace(/\r\n/g, "\n");
            }
        } catch (e) {
            panel.textContent = `${name} cannot be read: ${e.message}`;
        }
        panel.scrollTop = 0;
    };
    const scrolls = { PageDown: 0.9, PageUp: -0.9, ArrowDown: 0.1, ArrowUp: -0.1 };
    for (const tab of tabs) {
        tab.disabled = false;
        tab.addEventListener("click", () => show(tab));
        tab.addEventListener("keydown", (e) => {
            const moves = { ArrowRight: chosen + 1, ArrowLeft: chosen - 1, Home: 0, End: tabs.length - 1 };
            if (e.key in moves) {
                e.preventDefault();
                const next = tabs[(moves[e.key] + tabs.length) % tabs.length];
                next.focus();
                show(next);
            } else if (e.key in scrolls) {
                e.preventDefault();
                panel.scrollBy(0, scrolls[e.key] * panel.clientHeight);
            }
        });
    }
    return tabs.length ? show(tabs[0]) : Promise.resolve();
}
