#!/usr/bin/env node
// Serves a folder on 127.0.0.1 for the browser page:
//   node web/serve.js dist/web [PORT]
// prints the page's address once listening (PORT 0 or none: a free port) and
// serves until stopped. Only files inside the folder are served.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
};

const root = path.resolve(process.argv[2] || ".");
const port = Number(process.argv[3] || 0);
if (!fs.existsSync(path.join(root, "index.html"))) {
    console.error(`serve.js: ${root} has no index.html`);
    process.exit(2);
}

const server = http.createServer((request, response) => {
    let name;
    try {
        name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    } catch {
        response.writeHead(400).end();
        return;
    }
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || request.method !== "GET") {
        response.writeHead(request.method === "GET" ? 403 : 405).end();
        return;
    }
    fs.readFile(file, (error, data) => {
        if (error) {
            response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
            return;
        }
        response.writeHead(200, {
            "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
            "Cache-Control": "no-cache",
        });
        response.end(data);
    });
});
server.on("error", (error) => {
    console.error(`serve.js: cannot serve on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
});
server.listen(port, "127.0.0.1", () => {
    console.log(`http://127.0.0.1:${server.address().port}/`);
});
