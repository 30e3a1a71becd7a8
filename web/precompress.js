#!/usr/bin/env node
// Finishes the page's folder: removes what is not one of the page's files
// (left from older builds), writes NAME.gz beside each file that compresses
// (the scripts, the page, the WebAssembly), for servers that send it with
// Content-Encoding (serve.js does), and prints what a first load of the page
// transfers: the page fetches each of its files once, compressed where a .gz
// stands beside it. The files named after --on-demand are kept (and
// compressed) but not counted: the page fetches them only when asked to.
//   node web/precompress.js DIR NAME... [--on-demand NAME...]
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const COMPRESSED_TYPES = new Set([".html", ".js", ".css", ".wasm"]);

const [dir, ...rest] = process.argv.slice(2);
const split = rest.indexOf("--on-demand");
const names = split < 0 ? rest : rest.slice(0, split);
const onDemand = split < 0 ? [] : rest.slice(split + 1);
if (!dir || names.length === 0) {
    console.error("usage: precompress.js DIR NAME... [--on-demand NAME...]");
    process.exit(2);
}
const kept = new Set([...names, ...onDemand].flatMap((n) => [n, n + ".gz"]));
for (const stale of fs.readdirSync(dir).filter((n) => !kept.has(n))) {
    fs.rmSync(path.join(dir, stale), { recursive: true, force: true });
}
const COMPRESSED_TYPES_ON_DEMAND = new Set([".txt"]);
// The bytes a browser gets for the file (its .gz where one is written).
function Compress(name, types) {
    const file = path.join(dir, name);
    const data = fs.readFileSync(file);
    if (!types.has(path.extname(name))) {
        fs.rmSync(file + ".gz", { force: true });
        return [data.length, data.length];
    }
    const packed = zlib.gzipSync(data, { level: zlib.constants.Z_BEST_COMPRESSION, memLevel: 9 });
    fs.writeFileSync(file + ".gz", packed);
    return [data.length, packed.length];
}
let plain = 0, sent = 0;
for (const name of names) {
    const [size, packed] = Compress(name, COMPRESSED_TYPES);
    plain += size;
    sent += packed;
}
for (const name of onDemand.filter((n) => fs.existsSync(path.join(dir, n)))) {
    Compress(name, new Set([...COMPRESSED_TYPES, ...COMPRESSED_TYPES_ON_DEMAND]));
}
const mb = (n) => (n / 1e6).toFixed(2);
console.log(`Browser page: a first load transfers ${sent} bytes (${mb(sent)} MB) in ${names.length} files, ` +
            `${plain} bytes (${mb(plain)} MB) uncompressed`);
