// The programs' texts in the page: read out of the bundle of drive C: that
// the page fetched anyway (a ZIP), so that reading them needs no DOS pipe and
// works while DOSBox-X is down.
"use strict";

const ZIP_END_RECORD = 0x06054b50;
const ZIP_DIRECTORY_ENTRY = 0x02014b50;
const ZIP_STORED = 0, ZIP_DEFLATED = 8;

// The contents of the archive's entry `wanted`, or null when it has none.
// The sizes come from the central directory: the local headers may leave
// them to a data descriptor.
async function ReadZipEntry(zip, wanted) {
    const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
    let end = zip.length - 22;
    while (end >= 0 && view.getUint32(end, true) !== ZIP_END_RECORD) end--;
    if (end < 0) throw new Error("the bundle is not a ZIP archive");
    const count = view.getUint16(end + 10, true);
    let entry = view.getUint32(end + 16, true);
    for (let i = 0; i < count; i++) {
        if (view.getUint32(entry, true) !== ZIP_DIRECTORY_ENTRY) throw new Error("the bundle's directory is damaged");
        const method = view.getUint16(entry + 10, true);
        const packedSize = view.getUint32(entry + 20, true);
        const nameLength = view.getUint16(entry + 28, true);
        const skipped = view.getUint16(entry + 30, true) + view.getUint16(entry + 32, true);
        const local = view.getUint32(entry + 42, true);
        const name = new TextDecoder().decode(zip.subarray(entry + 46, entry + 46 + nameLength));
        if (name === wanted) {
            const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
            const packed = zip.subarray(start, start + packedSize);
            if (method === ZIP_STORED) return packed;
            if (method !== ZIP_DEFLATED) throw new Error(`${name} is packed in a way the page cannot read`);
            const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
            return new Uint8Array(await new Response(stream).arrayBuffer());
        }
        entry += 46 + nameLength + skipped;
    }
    return null;
}

// Wires the tabs (buttons with data-manual, the text's name on drive C:) to
// the text panel; `afterChoice` runs after each choice (the page gives the
// keyboard back to the screen there).
function ShowManuals(bundle, folder, afterChoice) {
    const panel = document.getElementById("manual-text");
    const tabs = Array.from(document.querySelectorAll("button[data-manual]"));
    const show = async (tab) => {
        for (const other of tabs) other.setAttribute("aria-selected", String(other === tab));
        const name = tab.dataset.manual;
        try {
            const text = await ReadZipEntry(bundle, folder + name);
            // The texts are ASCII with DOS line ends.
            panel.textContent = text === null ? `${name} is not in the bundle.`
                : new TextDecoder("latin1").decode(text).replace(/\r\n/g, "\n");
        } catch (e) {
            panel.textContent = `${name} cannot be read: ${e.message}`;
        }
        panel.scrollTop = 0;
    };
    for (const tab of tabs) {
        tab.disabled = false;
        tab.addEventListener("click", () => show(tab).finally(afterChoice));
    }
    return tabs.length ? show(tabs[0]) : Promise.resolve();
}
