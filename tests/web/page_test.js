#!/usr/bin/env node
// The web page in headless Chromium, from a server on this machine: the demo runs to its end
// (a key at each of its pauses) and leaves the prompt in C:\BATTOOLS; HWPROBE A prints nothing,
// and ERRORLVL, as the notes beside the screen give it, shows that it ended with the VGA code,
// 4, and reads every status exactly; the notes' BATRUN line runs DEMORUN.BAT as typed; DEMO
// LOG.TXT writes a log that passes the demo's transcript check and shows on the screen what a
// run with a log shows. At every window size the DOS screen keeps the shape of the emulator's
// frame, with no black box around it, and the notes beside or below it, not over it: in a
// window of 1366 x 768 and of 1920 x 1080 the whole DOS screen and the links lie inside the
// window, the screen at least three quarters of its height; at 960 x 1080 (half a screen) and
// 390 x 844 (a phone) the screen takes most of the window's width. Each file is fetched once per
// load of the page. Restart starts DOS again: the demo runs once more, and the log written
// before is gone. Every request must go to the local server, and the emulator must not crash.
// What the DOS screen shows is read from the emulator's frames (screen_text.js), not from its
// console output, which drops lines now and then (seen while DEMO LOG.TXT ran).
//
//   page_test.js WEB_DIR WORK_DIR VERSION
//
// WEB_DIR is build/dist/web (tools/pack-web); WORK_DIR receives the log read back (LOG.TXT),
// the transcript it is checked against (the golden one with the release's VERSION in it) and a
// screenshot of the page at the end (page.png). CHROMIUM names the browser (default:
// chromium or chromium-browser on the PATH).
'use strict';

const {execFileSync, spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {screenRows} = require('./screen_text.js');

const kRepo = path.resolve(__dirname, '..', '..');
const kModules = path.join(kRepo, 'web', 'node_modules');
const kTranscript = path.join(kRepo, 'tests', 'golden', 'demo_log.txt');
const kLogScreen = path.join(kRepo, 'tests', 'golden', 'demo_log_screen.txt');
const kTranscriptCheck = path.join(kRepo, 'tests', 'scenarios', 'demo_transcript.py');
// DOSBox's prompt in the release folder, and the line its PAUSE shows (measured in this engine).
const kPrompt = 'C:\\BATTOOLS>';
const kPauseLine = 'Press any key to continue.';
// The drive TOPDISK ends on there: Z:, which cannot be unmounted.
const kLastDrive = 'Z:';
// The statuses ERRORLVL reads, by programs of a few bytes written into the DOS: the edges of
// each digit it finds.
const kStatuses = [0, 1, 9, 10, 99, 100, 101, 199, 200, 249, 250, 254, 255];
// A guard against a hung page, not a measurement: the demo takes a few seconds.
const kStepTimeoutMilliseconds = 90000;
const kPollMilliseconds = 100;
// The windows the page must fit. In a common laptop's and a large screen's the whole DOS screen
// and the links lie in the window and the screen fills at least this share of its height; at
// half a large screen and on a phone the screen takes at least `widthShare` of the width.
const kWindows = [
    {width: 1366, height: 768, whole: true},
    {width: 1920, height: 1080, whole: true},
    {width: 960, height: 1080, widthShare: 0.6},
    {width: 390, height: 844, widthShare: 0.9},
];
const kLeastScreenShare = 0.75;
// How far the screen's shape may stray from the frame's, and how much larger than the screen its
// black box may be, for rounding to whole pixels.
const kShapeTolerance = 0.01;
const kBoxSlackPixels = 2;

// The signs typed with Shift, by the key that carries them (a US keyboard, as DOSBox's).
const kShifted = {'%': '5', ':': ';', '?': '/', '"': "'", '<': ',', '>': '.', '|': '\\',
                  '_': '-', '+': '='};

class TestFailure extends Error {}

function findChromium() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    for (const name of ['chromium', 'chromium-browser']) {
        const found = spawnSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'});
        if (found.status === 0) return found.stdout.trim();
    }
    throw new TestFailure('no chromium on the PATH and no CHROMIUM set (tools/prepare-build ' +
                          'installs Debian\'s chromium)');
}

function loadPuppeteer() {
    try {
        return require(path.join(kModules, 'puppeteer-core'));
    } catch {
        throw new TestFailure(`no puppeteer-core in ${kModules}: run npm ci in web/ ` +
                              '(tools/prepare-build does)');
    }
}

// How the engine draws each character, from the engine the page ships, drawn by itself.
function readFont() {
    const output = execFileSync(process.execPath, [path.join(__dirname, 'screen_glyphs.js'),
                                                   path.join(kModules, 'emulators')],
                                {encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit']});
    return JSON.parse(output);
}

function lastTranscriptLine() {
    const lines = fs.readFileSync(kTranscript, 'utf8').split('\n').filter((line) => line.trim());
    return lines[lines.length - 1];
}

function lastRow(rows) {
    let last = rows.length - 1;
    while (last > 0 && !rows[last]) --last;
    return last;
}

function showScreen(rows) {
    return rows.slice(0, lastRow(rows) + 1).map((row) => `  |${row}`).join('\n');
}

class PageRun {
    constructor(page, origin, font) {
        Object.assign(this, {page, origin, font, problems: [], bytes: 0, rows: null,
                             fetches: new Map()});
        page.on('pageerror', (error) => this.problems.push(`page error: ${error.message}`));
        page.on('console', (message) => {
            if (message.type() === 'error') this.problems.push(`console error: ${message.text()}`);
        });
        page.on('request', (request) => {
            const url = new URL(request.url());
            if (url.protocol === 'data:' || url.protocol === 'blob:' || url.origin === origin) {
                if (url.origin === origin) {
                    this.fetches.set(url.pathname, (this.fetches.get(url.pathname) || 0) + 1);
                }
                request.continue();
            } else {
                this.problems.push(`a request to another host: ${request.url()}`);
                request.abort();
            }
        });
        page.on('requestfinished', (request) => {
            const response = request.response();
            if (response.status() >= 400) {
                this.problems.push(`${request.url()}: HTTP ${response.status()}`);
            }
            this.bytes += Number(response.headers()['content-length'] || 0);
        });
    }

    check() {
        if (this.problems.length) throw new TestFailure(this.problems.join('\n'));
    }

    // Since the page was loaded, no file was fetched twice.
    checkFetchedOnce(when) {
        const twice = [...this.fetches].filter(([, count]) => count > 1);
        if (twice.length) {
            throw new TestFailure(`${when}: fetched more than once: ` +
                                  twice.map(([name, count]) => `${name} ${count} times`).join(', '));
        }
    }

    // Returns what is wrong in a window of `size`, one line each. At every size the DOS screen
    // (the player's canvas) has the frame's shape, its black box (#dos) is no larger, the notes
    // lie off it and the page is no wider than the window; for a `whole` size, without
    // scrolling, the screen is whole and at least kLeastScreenShare of the window high, the links
    // and the Restart button inside; for a `widthShare`, the screen takes that share of the
    // window's width at least.
    async checkFits(size) {
        await this.page.setViewport({width: size.width, height: size.height});
        // The player sizes its canvas after the window has changed: measured until two frames
        // agree.
        const measure = () => this.page.evaluate(() => {
            const box = (element) => {
                const r = element.getBoundingClientRect();
                return {top: r.top, bottom: r.bottom, left: r.left, right: r.right,
                        width: r.width, height: r.height,
                        name: element.textContent.trim() || element.tagName};
            };
            const ci = window.dosCommandInterface;
            return {screen: box(document.querySelector('#dos canvas')),
                    blackBox: box(document.querySelector('#dos')),
                    notes: box(document.querySelector('aside')),
                    others: [...document.querySelectorAll('header a, #restart')].map(box),
                    frame: {width: ci.width(), height: ci.height()},
                    pageWidth: document.documentElement.scrollWidth,
                    scrolled: window.scrollY, width: innerWidth, height: innerHeight};
        });
        let seen = await measure(), before;
        do {
            before = JSON.stringify(seen);
            await this.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(
                () => requestAnimationFrame(resolve))));
            seen = await measure();
        } while (JSON.stringify(seen) !== before);
        const name = `${size.width} x ${size.height}`;
        const {screen, blackBox, notes, frame} = seen;
        const span = (b) => `${Math.round(b.width)} x ${Math.round(b.height)} at ` +
                            `(${Math.round(b.left)}, ${Math.round(b.top)})`;
        const faults = [];
        const shape = screen.width / screen.height, frameShape = frame.width / frame.height;
        if (Math.abs(shape / frameShape - 1) > kShapeTolerance) {
            faults.push(`the DOS screen is ${span(screen)}, not of the shape of the emulator's ` +
                        `${frame.width} x ${frame.height} frame`);
        }
        if (blackBox.width > screen.width + kBoxSlackPixels ||
            blackBox.height > screen.height + kBoxSlackPixels) {
            faults.push(`the DOS screen's black box is ${span(blackBox)}, larger than the ` +
                        `screen, ${span(screen)}`);
        }
        if (notes.left < screen.right && notes.right > screen.left && notes.top < screen.bottom &&
            notes.bottom > screen.top) {
            faults.push(`the notes, ${span(notes)}, lie over the DOS screen, ${span(screen)}`);
        }
        if (seen.pageWidth > seen.width) {
            faults.push(`the page is ${seen.pageWidth} px wide, wider than the window`);
        }
        const outside = (b) => b.top < 0 || b.left < 0 || b.bottom > seen.height ||
                               b.right > seen.width;
        if (size.whole) {
            if (seen.scrolled !== 0 || outside(screen)) {
                faults.push(`the DOS screen spans ${JSON.stringify(screen)}, the window is ` +
                            `${seen.width} x ${seen.height}, scrolled by ${seen.scrolled}`);
            }
            if (screen.height < kLeastScreenShare * seen.height) {
                faults.push(`the DOS screen is only ${Math.round(screen.height)} px high`);
            }
            const hidden = seen.others.filter(outside).map((b) => b.name);
            if (hidden.length) faults.push(`outside the window: ${hidden}`);
        }
        if (size.widthShare && screen.width < size.widthShare * seen.width) {
            faults.push(`the DOS screen is ${Math.round(screen.width)} px wide, less than ` +
                        `${size.widthShare * 100}% of the window's ${seen.width}`);
        }
        if (!faults.length) {
            const where = notes.top >= screen.bottom ? 'below' : 'beside';
            console.log(`${name}: the DOS screen is ${span(screen)}, the notes ${where} it`);
        }
        return faults.map((fault) => `${name}: ${fault}`);
    }

    async screen() {
        const frame = await this.page.evaluate(async () => {
            let image;
            try {
                image = await window.dosCommandInterface.screenshot();
            } catch (error) {
                // Before its first frame the emulator has no screen to show.
                if (error.message === 'No frame received') return null;
                throw error;
            }
            let binary = '';
            for (let at = 0; at < image.data.length; at += 0x8000) {
                binary += String.fromCharCode(...image.data.subarray(at, at + 0x8000));
            }
            return {width: image.width, height: image.height, data: btoa(binary)};
        });
        if (!frame) return [];
        try {
            return screenRows({...frame, data: Buffer.from(frame.data, 'base64')}, this.font);
        } catch (error) {
            throw new TestFailure(`the DOS screen cannot be read: ${error.message}`);
        }
    }

    // Calls attempt() until it returns a value, and returns that; fails naming what it waited
    // for when the page went wrong meanwhile or the guard ran out.
    async poll(what, attempt) {
        const deadline = Date.now() + kStepTimeoutMilliseconds;
        for (;;) {
            this.check();
            const result = await attempt();
            if (result !== undefined) return result;
            if (Date.now() > deadline) {
                const shown = this.rows ? `; the screen:\n${showScreen(this.rows)}` : '';
                throw new TestFailure(`no ${what} within ${kStepTimeoutMilliseconds / 1000} s` +
                                      `${await this.stoppedNote()}${shown}`);
            }
            await new Promise((resolve) => setTimeout(resolve, kPollMilliseconds));
        }
    }

    // Whether the emulator still runs: its count of sleeps grows while it does, even when DOS
    // waits for a key. This engine stops for good when a PAUSE runs under IF (measured).
    async stoppedNote() {
        const sleeps = () => this.page.evaluate(async () => {
            const ci = window.dosCommandInterface;
            return ci ? (await ci.asyncifyStats()).sleepCount : null;
        });
        const before = await sleeps();
        await new Promise((resolve) => setTimeout(resolve, 1000));
        if (before === null || before !== await sleeps()) return '';
        return ' (the emulator has stopped running, as this engine does at a PAUSE run under IF)';
    }

    // Reads the screen until found(rows) returns a value.
    async waitFor(what, found) {
        return this.poll(what, async () => found(this.rows = await this.screen()));
    }

    // Types a command line as a user does, capitals and the signs above the digits and
    // punctuation with Shift, and returns the lines it wrote on the screen once the prompt is
    // back below it.
    async command(line) {
        for (const character of line) {
            const shifted = kShifted[character];
            if (shifted || /[A-Z]/.test(character)) await this.page.keyboard.down('Shift');
            await this.page.keyboard.press(character === ' ' ? 'Space' : shifted || character);
            if (shifted || /[A-Z]/.test(character)) await this.page.keyboard.up('Shift');
        }
        await this.page.keyboard.press('Enter');
        return this.waitFor(`prompt after ${line}`, (rows) => {
            const typed = rows.lastIndexOf(kPrompt + line), last = lastRow(rows);
            if (typed >= 0 && last > typed && rows[last] === kPrompt) {
                // The shell ends each command with an empty line.
                return rows.slice(typed + 1, lastRow(rows.slice(0, last)) + 1);
            }
            return undefined;
        });
    }

    async writeFile(name, bytes) {
        await this.page.evaluate((file, data) =>
            window.dosCommandInterface.fsWriteFile(file, new Uint8Array(data)), name, [...bytes]);
    }

    async readFile(name) {
        return Buffer.from(await this.page.evaluate(async (file) =>
            Array.from(await window.dosCommandInterface.fsReadFile(file)), name));
    }
}

// Waits for the emulator of a newly loaded page, then for the demo's end at the prompt, a key
// pressed at each pause; returns how many.
async function runDemo(page, pageRun) {
    const started = Date.now();
    await pageRun.poll('command interface of the emulator (window.dosCommandInterface)',
                       async () => (await page.evaluate(() => !!window.dosCommandInterface)) ||
                                   undefined);
    await page.evaluate(() => {
        window.dosCommandInterface.events().onExit(() => console.error('the emulator exited'));
    });
    const firstScreen = await pageRun.waitFor('DOS screen', (rows) =>
        rows.some((row) => row) ? Date.now() - started : undefined);
    // The keys go where a user's would: to the DOS screen, once clicked.
    await page.click('#dos');

    const demoEnd = lastTranscriptLine();
    let pauses = 0, pressedAt = null;
    await pageRun.waitFor(`"${demoEnd}" above the prompt ${kPrompt}`, async (rows) => {
        const last = lastRow(rows), shown = rows.join('\n');
        if (rows[last] === kPauseLine && shown !== pressedAt) {
            // Once for each pause: the screen stays as it is until DOS has read the key.
            await page.keyboard.press('Space');
            pressedAt = shown;
            ++pauses;
            return undefined;
        }
        return rows[last] === kPrompt && rows[last - 1] === demoEnd ? true : undefined;
    });
    console.log(`the demo ended at the prompt after ${pauses} pauses; the first DOS screen ` +
                `came ${firstScreen} ms after loading, the page took ${pageRun.bytes} bytes`);
}

// The notes' examples, as they stand on the page.
async function examples(page) {
    return page.evaluate(() => [...document.querySelectorAll('aside code.example')]
        .map((element) => element.textContent));
}

async function example(page, command) {
    const found = (await examples(page)).find((line) => line.split(' ')[0] === command);
    if (!found) throw new TestFailure(`the notes beside the screen give no ${command} line`);
    return found;
}

// HWPROBE A prints nothing; the notes' ERRORLVL line shows its status, 4 for the VGA.
async function checkProbeStatus(page, pageRun) {
    const probe = await pageRun.command('HWPROBE A');
    if (probe.length) {
        throw new TestFailure(`HWPROBE A printed ${JSON.stringify(probe)}, expected nothing`);
    }
    const line = await example(page, 'ERRORLVL');
    const shown = await pageRun.command(line);
    const wanted = `${line.split(' ').slice(1).join(' ')} ended with exit status 4`;
    if (shown.join('\n') !== wanted) {
        throw new TestFailure(`${line}: the screen shows ${JSON.stringify(shown)}, expected ` +
                              `"${wanted}"`);
    }
    console.log(`HWPROBE A printed nothing; "${line}" showed its 4, VGA`);
}

// ERRORLVL reads every status exactly, from programs that end with it.
async function checkStatuses(pageRun) {
    const batch = ['@ECHO OFF'];
    for (const status of kStatuses) {
        // mov ax,4Cxxh / int 21h: ends with that status.
        await pageRun.writeFile(`BATTOOLS/S${status}.COM`, [0xB8, status, 0x4C, 0xCD, 0x21]);
        batch.push(`CALL ERRORLVL S${status}.COM`);
    }
    await pageRun.writeFile('BATTOOLS/STATUSES.BAT', Buffer.from(batch.join('\r\n') + '\r\n'));
    const read = await pageRun.command('STATUSES');
    const statuses = kStatuses.map((s) => `S${s}.COM ended with exit status ${s}`);
    if (read.join('\n') !== statuses.join('\n')) {
        throw new TestFailure(`ERRORLVL read the statuses ${kStatuses} as ` +
                              `${JSON.stringify(read)}`);
    }
    console.log(`ERRORLVL read ${kStatuses.length} statuses exactly`);
}

// The notes' BATRUN line, typed as it stands, runs DEMORUN.BAT in a second command
// interpreter, which says so.
async function checkBatrunExample(page, pageRun) {
    const line = await example(page, 'BATRUN');
    const shown = await pageRun.command(line);
    const wanted = ['   DEMORUN.BAT runs in a second command interpreter and sees',
                    '   DEMOVAL= in its copy of the environment.'];
    if (shown.join('\n') !== wanted.join('\n')) {
        throw new TestFailure(`${line}: the screen shows ${JSON.stringify(shown)}, expected ` +
                              `${JSON.stringify(wanted)}`);
    }
    console.log(`"${line}" ran DEMORUN.BAT in a second command interpreter`);
}

function withVersion(golden, workDir, version) {
    const file = path.join(workDir, path.basename(golden));
    fs.writeFileSync(file, fs.readFileSync(golden, 'utf8').replaceAll('@VERSION@', version));
    return file;
}

async function run(browser, url, font, workDir, version) {
    const page = await browser.newPage();
    await page.setViewport(kWindows[0]);
    await page.setRequestInterception(true);
    const pageRun = new PageRun(page, new URL(url).origin, font);
    await page.goto(url);
    await runDemo(page, pageRun);
    pageRun.checkFetchedOnce('the first load');
    const misfits = [];
    for (const size of kWindows) misfits.push(...await pageRun.checkFits(size));
    if (misfits.length) throw new TestFailure(misfits.join('\nFAIL '));
    await page.setViewport(kWindows[0]);

    await checkProbeStatus(page, pageRun);
    await checkBatrunExample(page, pageRun);

    const logScreen = await pageRun.command('DEMO LOG.TXT');
    const log = path.join(workDir, 'LOG.TXT');
    fs.writeFileSync(log, await pageRun.readFile('BATTOOLS/LOG.TXT'));
    const screen = path.join(workDir, 'LOGSCR.TXT');
    fs.writeFileSync(screen, logScreen.join('\r\n'));
    const checked = spawnSync('python3', [kTranscriptCheck,
                                          withVersion(kTranscript, workDir, version),
                                          withVersion(kLogScreen, workDir, version), kPauseLine,
                                          kLastDrive, `${log}=own`, `${screen}=own-screen`],
                              {encoding: 'utf8'});
    if (checked.status !== 0) {
        throw new TestFailure(`DEMO LOG.TXT: the log read back (${log}) or the screen ` +
                              `(${screen}) fails the transcript check:\n` +
                              `${checked.stdout}${checked.stderr}`);
    }
    console.log('DEMO LOG.TXT wrote a log that passes the transcript check, and said so');
    pageRun.check();
    await page.screenshot({path: path.join(workDir, 'page.png')});
    await checkStatuses(pageRun);

    pageRun.fetches.clear();
    await Promise.all([
        page.waitForNavigation().catch(() => {
            throw new TestFailure('Restart did not load the page again');
        }),
        page.click('#restart'),
    ]);
    await runDemo(page, pageRun);
    pageRun.checkFetchedOnce('after Restart');
    const kept = await page.evaluate(async () => {
        try {
            await window.dosCommandInterface.fsReadFile('BATTOOLS/LOG.TXT');
            return true;
        } catch {
            return false;
        }
    });
    if (kept) throw new TestFailure('after Restart, BATTOOLS/LOG.TXT of the run before is there');
    console.log('Restart ran the demo again, without the log of the run before');
    pageRun.check();
}

async function main() {
    const [webDir, workDir, version] = process.argv.slice(2);
    if (!webDir || !workDir || !version) {
        throw new TestFailure('usage: page_test.js WEB_DIR WORK_DIR VERSION');
    }
    if (!fs.existsSync(path.join(webDir, 'index.html'))) {
        throw new TestFailure(`no page in ${webDir}: build it first (tools/pack-web)`);
    }
    fs.mkdirSync(workDir, {recursive: true});
    const puppeteer = loadPuppeteer();
    const {serve} = require(path.join(kRepo, 'web', 'serve.js'));
    const font = readFont();
    const {server, url} = await serve(webDir, 0);
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'page-test-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update',
                  '--disable-sync'];
    // Chromium refuses to start its sandbox as root.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    const browser = await puppeteer.launch({executablePath: findChromium(), headless: true,
                                            userDataDir: profile, args});
    try {
        await run(browser, url, font, workDir, version);
    } finally {
        await browser.close();
        server.close();
        fs.rmSync(profile, {recursive: true, force: true});
    }
    console.log(`the page passed; screenshot in ${path.join(workDir, 'page.png')}`);
}

main().catch((error) => {
    console.error(`FAIL ${error instanceof TestFailure ? error.message : error.stack}`);
    process.exitCode = 1;
});
