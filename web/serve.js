#!/usr/bin/env node
// Serves a folder on 127.0.0.1 for the browser page:
//   node web/serve.js build/dist/web [PORT]
// prints the page's address once listening (PORT 0 or none: a free port) and
// serves until stopped. Only files inside the folder are served, to GET and
// HEAD; where NAME.gz stands beside a file and the browser takes gzip, that
// is sent instead, with Content-Encoding: gzip. Every answer carries an ETag
// and Last-Modified, and a request that names them as its copy's gets 304 and
// no body; a request with a version in its query (?v=..., the emulator's
// files) may be kept by the browser for a year without asking again.
"use strict";
const http = require("http");
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");

const TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".css": "text/css; charset=utf-8",
    ".gz": "application/gzip",
    ".txt": "text/plain; charset=utf-8",
    ".zip": "application/zip",
};

// Whether the request's Accept-Encoding takes gzip (not with q=0).
function TakesGzip(request) {
    return (request.headers["accept-encoding"] || "").split(",").some((part) => {
        const [coding, ...parameters] = part.trim().toLowerCase().split(";");
        return coding.trim() === "gzip" && !parameters.some((p) => /^\s*q=0(\.0*)?\s*$/.test(p));
    });
}

const LONG_LIVED = "public, max-age=31536000, immutable";

// The file's contents and time of change, or null when it cannot be read.
async function ReadFile(file) {
    try {
        const [data, stat] = await Promise.all([fs.promises.readFile(file), fs.promises.stat(file)]);
        return stat.isFile() ? { data, modified: stat.mtime } : null;
    } catch {
        return null;
    }
}

// Whether the browser's copy (If-None-Match, else If-Modified-Since) is
// the one it would get.
function Unchanged(request, etag, modified) {
    const tags = request.headers["if-none-match"];
    if (tags !== undefined) {
        return tags.trim() === "*" || tags.split(",").some((t) => t.trim().replace(/^W\//, "") === etag);
    }
    const since = Date.parse(request.headers["if-modified-since"] || "");
    return !Number.isNaN(since) && Math.floor(modified.getTime() / 1000) * 1000 <= since;
}

const root = path.resolve(process.argv[2] || ".");
const port = Number(process.argv[3] || 0);
if (!fs.existsSync(path.join(root, "index.html"))) {
    console.error(`serve.js: ${root} has no index.html`);
    process.exit(2);
}

const server = http.createServer(async (request, response) => {
    let name, versioned;
    try {
        const url = new URL(request.url, "http://localhost");
        name = decodeURIComponent(url.pathname);
        versioned = url.searchParams.has("v");
    } catch {
        response.writeHead(400).end();
        return;
    }
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(root, path.normalize(name));
    if (request.method !== "GET" && request.method !== "HEAD") {
        response.writeHead(405, { "Allow": "GET, HEAD" }).end();
        return;
    }
    if (!file.startsWith(root + path.sep)) {
        response.writeHead(403).end();
        return;
    }
    const compressed = TakesGzip(request) ? await ReadFile(file + ".gz") : null;
    const found = compressed || await ReadFile(file);
    if (found === null) {
        response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
    }
    const { data, modified } = found;
    // The compressed and the plain copy are different bodies: their tags differ.
    const etag = `"${crypto.createHash("sha1").update(data).digest("base64url").slice(0, 22)}${compressed ? "-gz" : ""}"`;
    const headers = {
        "Cache-Control": versioned ? LONG_LIVED : "no-cache",
        "ETag": etag,
        "Last-Modified": modified.toUTCString(),
        "Vary": "Accept-Encoding",
    };
    if (Unchanged(request, etag, modified)) {
        response.writeHead(304, headers).end();
        return;
    }
    headers["Content-Type"] = TYPES[path.extname(file).toLowerCase()] || "application/octet-stream";
    headers["Content-Length"] = data.length;
    if (compressed) headers["Content-Encoding"] = "gzip";
    response.writeHead(200, headers);
    response.end(request.method === "HEAD" ? undefined : data);
});
server.on("error", (error) => {
    console.error(`serve.js: cannot serve on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
});
server.listen(port, "127.0.0.1", () => {
    console.log(`http://127.0.0.1:${server.address().port}/`);
});
