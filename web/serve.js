#!/usr/bin/env node
// Serves a folder on 127.0.0.1 for the browser page:
//   node web/serve.js build/dist/web [PORT]
// prints the page's address once listening (PORT 0 or none: a free port) and
// serves until stopped. Only files inside the folder are served, to GET and
// HEAD; where NAME.gz stands beside a file and the browser takes gzip, that
// is sent instead, with Content-Encoding: gzip.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".css": "text/css; charset=utf-8",
    ".gz": "application/gzip",
};

// Whether the request's Accept-Encoding takes gzip (not with q=0).
function TakesGzip(request) {
    return (request.headers["accept-encoding"] || "").split(",").some((part) => {
        const [coding, ...parameters] = part.trim().toLowerCase().split(";");
        return coding.trim() === "gzip" && !parameters.some((p) => /^\s*q=0(\.0*)?\s*$/.test(p));
    });
}

function ReadFile(file) {
    return new Promise((resolve) => fs.readFile(file, (error, data) => resolve(error ? null : data)));
}

const root = path.resolve(process.argv[2] || ".");
const port = Number(process.argv[3] || 0);
if (!fs.existsSync(path.join(root, "index.html"))) {
    console.error(`serve.js: ${root} has no index.html`);
    process.exit(2);
}

const server = http.createServer(async (request, response) => {
    let name;
    try {
        name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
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
    const data = compressed || await ReadFile(file);
    if (data === null) {
        response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
    }
    const headers = {
        "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
        "Content-Length": data.length,
        "Cache-Control": "no-cache",
        "Vary": "Accept-Encoding",
    };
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
