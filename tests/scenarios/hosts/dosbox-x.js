#!/usr/bin/env node
// Runs one batch file in DOSBox-X (the npm package emulators, WebAssembly, no display) and copies
// back into the folder what the run wrote there.
//
//   dosbox-x.js MACHINE DIR BATCH
//
// MACHINE is DOSBox-X's machine= value, DIR the host folder that becomes C:, BATCH the batch file
// in it. Exit status: 0 when the batch ran to its end and the engine reported no error, 124 when
// the run was stopped after DOS_TIMEOUT seconds (default 30), 1 for anything else: a crash of
// the emulator, or the package or a Node with WebAssembly promise integration not there (npm ci
// in this folder installs both); the engine's message and the console's last
// lines go to stderr on failure. hosts/dosbox-x.sh calls this, under the Node
// of this folder's npm project, and checks the machine name first.
'use strict';

const fs = require('fs');
const path = require('path');

const kTimeout = 124, kFailed = 1;
// Written by the autoexec only once control is back from the batch, as with DOSBox, so a batch
// that stopped halfway cannot pass for one that finished.
const kDoneFile = 'RUNDONE.TXT';
const kPollMilliseconds = 200;
const kShownErrors = 10;

function usage_error(text) {
    process.stderr.write(`dosbox-x.js: ${text}\n`);
    process.exit(kFailed);
}

// The package, loaded from its browser bundle into a Node that can run its JSPI build.
function load_emulators() {
    // The package's default DOSBox-X build pauses the emulator through Asyncify, and crashes now
    // and then where a pause lands in a nested real-mode interrupt that Asyncify was not prepared
    // for (measured: one run in six to ten, more on a loaded machine); its JSPI build pauses
    // through WebAssembly's promise integration instead, which Node has on by default from 24 on.
    if (typeof WebAssembly.Suspending !== 'function') {
        process.stderr.write(`dosbox-x.js: Node ${process.version} has no WebAssembly promise ` +
                             `integration: run this under ${path.dirname(__dirname)}/node_modules/.bin/node\n`);
        process.exit(kFailed);
    }
    // What the bundle looks for before it loads in Node.
    globalThis.window = globalThis;
    globalThis.self = globalThis;
    globalThis.addEventListener = () => {};
    globalThis.removeEventListener = () => {};
    let main;
    try {
        main = require.resolve('emulators');
    } catch {
        process.stderr.write(
            `dosbox-x.js: no DOSBox-X: run "npm ci" in ${path.dirname(__dirname)} (tools/prepare-build does)\n`);
        process.exit(kFailed);
    }
    require(main);
    globalThis.emulators.pathPrefix = path.dirname(main) + path.sep;
    return globalThis.emulators;
}

// Every file under dir, by its path relative to dir with '/' between folders; every folder,
// parents first; and the folders with no file anywhere below them, which the package would not
// create.
function read_folder(dir, prefix = '', found = {files: new Map(), folders: [], empty_folders: []}) {
    for (const entry of fs.readdirSync(path.join(dir, prefix), {withFileTypes: true})) {
        const relative = prefix + entry.name;
        if (relative === kDoneFile) continue;
        if (entry.isDirectory()) {
            const files_before = found.files.size, at = found.empty_folders.length;
            found.folders.push(relative);
            read_folder(dir, relative + '/', found);
            if (found.files.size === files_before) found.empty_folders.splice(at, 0, relative);
        } else if (entry.isFile()) {
            found.files.set(relative, fs.readFileSync(path.join(dir, relative)));
        }
    }
    return found;
}

function conf_text(machine, batch, empty_folders) {
    return [
        '[dosbox]',
        `machine=${machine}`,
        // Without the welcome screen, the console's last lines are the batch's.
        'startbanner=false',
        '[cpu]',
        'core=normal',
        'cycles=max',
        '[mixer]',
        'nosound=true',
        '[autoexec]',
        'mount c .',
        'c:',
        ...empty_folders.map((folder) => `mkdir ${folder.replaceAll('/', '\\')}`),
        // CALL, so that control comes back here when the batch ends.
        `call ${batch}`,
        `echo done>C:\\${kDoneFile}`,
        '',
    ].join('\n');
}

// The package's own folder in the emulated file system, holding the conf it was given.
const kPackageFolder = '.jsdos';

// Everything is read from the emulator before anything is written, so a crash meanwhile leaves
// the folder as it was, not half copied back.
async function copy_back(engine, dir, sent, sent_folders) {
    const folders = [], files = new Map();
    const walk = async (node, prefix) => {
        for (const child of node.nodes || []) {
            const relative = prefix + child.name;
            if (prefix === '' && (child.name === kPackageFolder || child.name === kDoneFile)) continue;
            if (child.nodes !== null) {
                folders.push(relative);
                await walk(child, relative + '/');
            } else {
                files.set(relative, Buffer.from(await engine.fsReadFile(relative)));
            }
        }
    };
    await walk(await engine.fsTree(), '');
    for (const relative of folders) fs.mkdirSync(path.join(dir, relative), {recursive: true});
    for (const [relative, contents] of files) {
        const before = sent.get(relative);
        if (before === undefined || !before.equals(contents)) {
            fs.writeFileSync(path.join(dir, relative), contents);
        }
    }
    // What the batch deleted goes on the host as well, so the folder is what C: was at the end.
    for (const relative of sent.keys()) {
        if (!files.has(relative)) fs.rmSync(path.join(dir, relative));
    }
    for (const relative of sent_folders.reverse()) {
        if (!folders.includes(relative)) fs.rmdirSync(path.join(dir, relative));
    }
}

function console_tail(text) {
    const plain = text.replace(/\x1b\[[0-9;]*[A-Za-z]/g, '').replace(/\r/g, '');
    return plain.split('\n').slice(-20).join('\n');
}

async function main() {
    const [machine, dir_argument, batch] = process.argv.slice(2);
    if (process.argv.length !== 5) usage_error('usage: dosbox-x.js MACHINE DIR BATCH');
    const dir = path.resolve(dir_argument);
    if (!fs.existsSync(path.join(dir, batch))) usage_error(`no ${batch} in ${dir}`);
    const seconds = Number(process.env.DOS_TIMEOUT || 30);

    const emulators = load_emulators();
    const {files: sent, folders: sent_folders, empty_folders} = read_folder(dir);
    const init = [{dosboxConf: conf_text(machine, batch, empty_folders), jsdosConf: {version: '8'}}];
    for (const [name, contents] of sent) init.push({path: name, contents: new Uint8Array(contents)});

    let console_text = '';
    // The engine's error messages. Those tagged "panic" are what the emulator's runtime itself
    // reports (an abort, the WebAssembly's standard error), which the package too treats as fatal:
    // a run with one has failed, whatever it wrote. The others are DOSBox-X's own log lines at
    // error level, which programs cause as well (an int 33h without a mouse driver logs "Illegal
    // Unhandled Interrupt"): they are shown only when the run failed anyway, the first few of
    // them (a program that loops on an illegal instruction makes thousands).
    const engine_errors = [];
    let panicked = false, errors_left_off = 0;
    const where = `DOSBox-X (${machine}, ${batch})`;
    const show_failure = () => {
        for (const message of engine_errors) {
            process.stderr.write(`dosbox-x.js: ${where} reported an error: ${message}\n`);
        }
        if (errors_left_off > 0) {
            process.stderr.write(`dosbox-x.js: ... and ${errors_left_off} more errors\n`);
        }
        process.stderr.write(`--- DOSBox-X console, last lines:\n${console_tail(console_text)}\n`);
    };
    // The emulator's own exit (EXIT in its shell) comes as a rejection with its ExitStatus, while
    // the batch runs: a run that ended before its batch did.
    const ended_early = (how) => {
        process.stderr.write(`dosbox-x.js: ${where}: DOSBox-X ended before the batch did (${how})\n`);
        show_failure();
        process.exit(kFailed);
    };
    const crashed = (error) => {
        if (error && error.name === 'ExitStatus') ended_early(`exit status ${error.status}`);
        process.stderr.write(`dosbox-x.js: ${where} crashed: ${String(error).slice(0, 200)}\n`);
        show_failure();
        process.exit(kFailed);
    };
    process.on('uncaughtException', crashed);
    process.on('unhandledRejection', crashed);
    const engine = await emulators.dosboxXJspiDirect(init);
    engine.events().onMessage((type, ...args) => {
        if (type !== 'error') return;
        const message = args.join(' ');
        const panic = message.startsWith('[panic]');
        panicked ||= panic;
        if (panic || engine_errors.length < kShownErrors) {
            engine_errors.push(message);
        } else {
            ++errors_left_off;
        }
    });
    const status = await new Promise((resolve) => {
        const finish = (value) => {
            clearTimeout(timer);
            clearInterval(poll);
            resolve(value);
        };
        const timer = setTimeout(() => finish(kTimeout), seconds * 1000);
        const poll = setInterval(async () => {
            const tree = await engine.fsTree();
            if ((tree.nodes || []).some((node) => node.name === kDoneFile)) finish(0);
        }, kPollMilliseconds);
        engine.events().onStdout((text) => {
            console_text += text;
        });
        engine.events().onExit(() => ended_early('its exit event'));
    });
    if (status === 0 && !panicked) {
        await copy_back(engine, dir, sent, sent_folders);
        // The emulator runs on while the files are read back.
        if (!panicked) return 0;
    }
    if (status === kTimeout) {
        process.stderr.write(`dosbox-x.js: ${where} did not finish within ${seconds} s\n`);
    }
    show_failure();
    return status || kFailed;
}

// process.exit ends the emulator with the program, even one that hangs.
main().then(
    (status) => process.exit(status),
    (error) => {
        process.stderr.write(`dosbox-x.js: ${error && error.stack ? error.stack : error}\n`);
        process.exit(kFailed);
    });
