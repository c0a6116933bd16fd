#!/usr/bin/env node
// Prints, as JSON, how the DOSBox engine that the web page ships draws each printable character
// in text mode, so that the page's test can read the text of the page's DOS screen from the
// emulator's frames. The engine itself draws them here, under Node: a DOS text of every
// character from "!" to "~" is typed onto a cleared screen and each cell is taken from the frame.
//
//   screen_glyphs.js EMULATORS_DIR      the emulators package (web/node_modules/emulators)
//
// Output: {width, height, columns, rows, glyphs: {MASK: CHARACTER}}, where MASK is a cell's
// lit pixels, three hex digits per pixel row (see cellMask in screen_text.js).
'use strict';

const path = require('path');
const {cellMask, kColumns, kRows} = require('./screen_text.js');

const kFirst = 0x21, kLast = 0x7e, kPerRow = 47;
const kDoneFile = 'DONE.TXT';
const kTimeoutMilliseconds = 60000, kPollMilliseconds = 100;

function fail(text) {
    process.stderr.write(`screen_glyphs: ${text}\n`);
    process.exit(1);
}

// The package is a browser bundle: these globals are what it looks for before it loads in Node;
// its screenshot() builds an ImageData.
function loadEmulators(dir) {
    Object.assign(globalThis, {window: globalThis, self: globalThis,
                               addEventListener: () => {}, removeEventListener: () => {}});
    globalThis.ImageData = class {
        constructor(data, width, height) {
            Object.assign(this, {data, width, height});
        }
    };
    require(path.join(dir, 'dist', 'emulators.js'));
    globalThis.emulators.pathPrefix = path.join(dir, 'dist') + path.sep;
    return globalThis.emulators;
}

async function main() {
    const [dir] = process.argv.slice(2);
    if (!dir) fail('usage: screen_glyphs.js EMULATORS_DIR');
    const characters = [];
    for (let code = kFirst; code <= kLast; ++code) characters.push(String.fromCharCode(code));
    const lines = [];
    for (let at = 0; at < characters.length; at += kPerRow) {
        lines.push(characters.slice(at, at + kPerRow).join(''));
    }
    const conf = ['[dosbox]', 'machine=svga_s3', '[cpu]', 'core=normal', 'cycles=max', '[mixer]',
                  'nosound=true', '[autoexec]', '@echo off', 'mount c .', 'c:', 'cls',
                  'type GLYPHS.TXT', `echo done>${kDoneFile}`, ''].join('\n');
    const text = new TextEncoder().encode(lines.map((line) => line + '\r\n').join(''));
    const emulators = loadEmulators(path.resolve(dir));
    const ci = await emulators.dosboxNode([{dosboxConf: conf, jsdosConf: {version: '8'}},
                                           {path: 'GLYPHS.TXT', contents: text}]);
    const deadline = Date.now() + kTimeoutMilliseconds;
    for (;;) {
        if (Date.now() > deadline) fail('DOSBox did not show the characters in time');
        await new Promise((resolve) => setTimeout(resolve, kPollMilliseconds));
        const tree = await ci.fsTree();
        if (!(tree.nodes || []).some((node) => node.name === kDoneFile)) continue;
        const frame = await ci.screenshot();
        const glyphs = {[cellMask(frame, kColumns - 1, 0)]: ' '};
        lines.forEach((line, row) => {
            [...line].forEach((character, column) => {
                glyphs[cellMask(frame, column, row)] = character;
            });
        });
        // The frame may show the screen before TYPE wrote to it: every character must differ.
        if (Object.keys(glyphs).length !== characters.length + 1) continue;
        process.stdout.write(JSON.stringify({width: frame.width, height: frame.height,
                                             columns: kColumns, rows: kRows, glyphs}) + '\n');
        process.exit(0);
    }
}

main().catch((error) => fail(error && error.stack ? error.stack : String(error)));
