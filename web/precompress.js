#!/usr/bin/env node
// Finishes the page's folder: removes what is not one of the page's files
// (left from older builds), writes NAME.gz beside each file that compresses
// (the scripts, the page, the WebAssembly), for servers that send it with
// Content-Encoding (serve.js does), and prints what a first load of the page
// transfers: the page fetches each of its files once, compressed where a .gz
// stands beside it.
//   node web/precompress.js DIR NAME...
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const COMPRESSED_TYPES = new Set([".html", ".js", ".css", ".wasm"]);

const [dir, ...names] = process.argv.slice(2);
if (!dir || names.length === 0) {
    console.error("usage: precompress.js DIR NAME...");
    process.exit(2);
}
const kept = new Set(names.flatMap((n) => [n, n + ".gz"]));
for (const stale of fs.readdirSync(dir).filter((n) => !kept.has(n))) {
    fs.rmSync(path.join(dir, stale), { recursive: true, force: true });
}
let plain = 0, sent = 0;
for (const name of names) {
    const file = path.join(dir, name);
    const data = fs.readFileSync(file);
    plain += data.length;
    if (!COMPRESSED_TYPES.has(path.extname(name))) {
        fs.rmSync(file + ".gz", { force: true });
        sent += data.length;
        continue;
    }
    const packed = zlib.gzipSync(data, { level: zlib.constants.Z_BEST_COMPRESSION, memLevel: 9 });
    fs.writeFileSync(file + ".gz", packed);
    sent += packed.length;
}
const mb = (n) => (n / 1e6).toFixed(2);
console.log(`Browser page: a first load transfers ${sent} bytes (${mb(sent)} MB) in ${names.length} files, ` +
            `${plain} bytes (${mb(plain)} MB) uncompressed`);
