#!/usr/bin/env node
// Writes the page's index.html and the emulator's licence text into the
// page's folder. index.html gets what the page must know of the files it
// loads: the emulator's npm package (name, version, licence, where its
// sources are published), the sizes of the files it fetches (for the
// progress line) and the version as the query of the emulator's files, so
// that browsers may keep them for good. The licence text is the one the
// installed package ships; a package without one gets Debian's copy of the
// licence it names, and the page says so.
//   node web/make_page.js INDEX_IN PACKAGE_DIR OUT_DIR FILE...
"use strict";
const fs = require("fs");
const path = require("path");

const LICENCE_FILE = "emulators-LICENSE.txt";
const DEBIAN_LICENCES = { "GPL-2.0": "/usr/share/common-licenses/GPL-2" };

const [indexIn, packageDir, outDir, ...sized] = process.argv.slice(2);
if (!indexIn || !packageDir || !outDir) {
    console.error("usage: make_page.js INDEX_IN PACKAGE_DIR OUT_DIR FILE...");
    process.exit(2);
}
const manifest = JSON.parse(fs.readFileSync(path.join(packageDir, "package.json"), "utf8"));
const repository = typeof manifest.repository === "string" ? manifest.repository
    : (manifest.repository && manifest.repository.url) || "";

let licenceText = null, licenceFrom = null;
for (const name of ["LICENSE", "LICENSE.md", "LICENSE.txt", "COPYING"]) {
    const file = path.join(packageDir, name);
    if (fs.existsSync(file)) {
        licenceText = fs.readFileSync(file, "utf8");
        licenceFrom = `the file ${name} of the npm package ${manifest.name} ${manifest.version}`;
        break;
    }
}
if (licenceText === null && DEBIAN_LICENCES[manifest.license]) {
    licenceText = fs.readFileSync(DEBIAN_LICENCES[manifest.license], "utf8");
    licenceFrom = `Debian's ${DEBIAN_LICENCES[manifest.license]}, as the npm package ` +
                  `${manifest.name} ${manifest.version} ships no licence text`;
}
if (licenceText === null) {
    console.error(`make_page.js: no licence text for ${manifest.name} (${manifest.license})`);
    process.exit(1);
}
if (manifest.license === "GPL-2.0" && !/GNU GENERAL PUBLIC LICENSE\s+Version 2, June 1991/.test(licenceText)) {
    console.error(`make_page.js: ${licenceFrom} is not the GNU GPL version 2`);
    process.exit(1);
}

const facts = {
    emulator: {
        package: manifest.name, version: manifest.version, licence: manifest.license,
        repository: repository.replace(/^git\+/, "").replace(/\.git$/, ""),
        licenceFile: LICENCE_FILE, licenceFrom,
    },
    sizes: Object.fromEntries(sized.map((f) => [path.basename(f), fs.statSync(f).size])),
};
const page = fs.readFileSync(indexIn, "utf8")
    .replace("@BUILD_FACTS@", JSON.stringify(facts).replace(/</g, "\\u003c"))
    .replace(/@EMULATOR_VERSION@/g, encodeURIComponent(manifest.version));
fs.mkdirSync(outDir, { recursive: true });
fs.writeFileSync(path.join(outDir, "index.html"), page);
fs.writeFileSync(path.join(outDir, LICENCE_FILE), licenceText);
