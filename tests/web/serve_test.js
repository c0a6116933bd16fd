#!/usr/bin/env node
// The page's server (web/serve.js): a bad request gets 400 or 404 and the server goes on to
// answer the good ones after it; nothing outside its folder is served; it listens on 127.0.0.1
// unless --host names another address, on the --port asked for; a command line it does not take
// is refused with its usage.
//
//   serve_test.js WORK_DIR
'use strict';

const {spawn} = require('child_process');
const fs = require('fs');
const net = require('net');
const path = require('path');

const kServe = path.resolve(__dirname, '..', '..', 'web', 'serve.js');
const kPage = '<!DOCTYPE html><title>test</title>\n';
const kText = 'A text.\r\n';
// Another loopback address than the default, for --host: Linux answers on all of 127/8.
const kOtherHost = '127.0.0.2';
// A guard against a server that never answers, not a measurement.
const kTimeoutMilliseconds = 10000;

const kBadRequests = [
    {name: 'an address with an empty host', line: 'GET // HTTP/1.1', status: 400},
    {name: 'a broken escape', line: 'GET /% HTTP/1.1', status: 400},
    {name: 'an escape that is no UTF-8', line: 'GET /%E0%A4%A HTTP/1.1', status: 400},
    {name: 'a NUL in the name', line: 'GET /index.html%00 HTTP/1.1', status: 400},
    {name: 'an escaped way out of the folder', line: 'GET /..%2fsecret.txt HTTP/1.1',
     status: 404},
    {name: 'a file that is not there', line: 'GET /nosuch.txt HTTP/1.1', status: 404},
    {name: 'a folder without index.html', line: 'GET /empty HTTP/1.1', status: 404},
    {name: 'a method other than GET and HEAD', line: 'POST / HTTP/1.1', status: 405},
];
const kGoodRequests = [
    {name: 'the page', line: 'GET / HTTP/1.1', status: 200, type: 'text/html; charset=utf-8',
     body: kPage},
    {name: 'a text', line: 'GET /A.TXT HTTP/1.1', status: 200,
     type: 'text/plain; charset=us-ascii', body: kText},
    {name: 'a text by HEAD', line: 'HEAD /A.TXT HTTP/1.1', status: 200,
     type: 'text/plain; charset=us-ascii', body: ''},
];

const failures = [];

function fail(message) {
    failures.push(message);
    console.log(`FAIL ${message}`);
}

// Sends one request line as it stands, on a connection of its own, and resolves to {status,
// type, body}, or to {error} when the connection failed or closed without an answer.
function request(host, port, line) {
    return new Promise((resolve) => {
        const socket = net.connect(port, host);
        const chunks = [];
        const timer = setTimeout(() => socket.destroy(new Error('no answer')),
                                 kTimeoutMilliseconds);
        socket.on('connect', () => socket.write(`${line}\r\nHost: ${host}\r\n` +
                                                'Connection: close\r\n\r\n'));
        socket.on('data', (chunk) => chunks.push(chunk));
        socket.on('error', (error) => {
            clearTimeout(timer);
            resolve({error: error.message});
        });
        socket.on('close', () => {
            clearTimeout(timer);
            const answer = Buffer.concat(chunks).toString('latin1');
            const head = answer.split('\r\n\r\n')[0];
            const status = /^HTTP\/1\.1 (\d{3})/.exec(head);
            if (!status) {
                resolve({error: `no HTTP answer: ${JSON.stringify(answer.slice(0, 80))}`});
                return;
            }
            const type = /^content-type: (.*)$/im.exec(head);
            resolve({status: Number(status[1]), type: type && type[1],
                     body: answer.slice(head.length + 4)});
        });
    });
}

function expectAnswer(where, wanted, got) {
    if (got.error) {
        fail(`${where}: ${wanted.name} (${wanted.line}) got no answer: ${got.error}`);
        return;
    }
    const differs = [];
    if (got.status !== wanted.status) differs.push(`status ${got.status}, not ${wanted.status}`);
    if (wanted.type && got.type !== wanted.type) differs.push(`type ${got.type}`);
    if (wanted.body !== undefined && got.body !== wanted.body) {
        differs.push(`body ${JSON.stringify(got.body.slice(0, 80))}`);
    }
    if (differs.length) fail(`${where}: ${wanted.name} (${wanted.line}): ${differs.join(', ')}`);
}

// The folder served, and beside it a file that must stay out of reach.
function makeSite(work) {
    const site = path.join(work, 'site');
    fs.rmSync(work, {recursive: true, force: true});
    fs.mkdirSync(path.join(site, 'empty'), {recursive: true});
    fs.writeFileSync(path.join(site, 'index.html'), kPage);
    fs.writeFileSync(path.join(site, 'A.TXT'), kText);
    fs.writeFileSync(path.join(work, 'secret.txt'), 'not to be served\n');
    return site;
}

// Starts serve.js with ARGS and resolves to {child, host, port} once it prints its address, or to
// {status, output} when it ends first (or is stopped, when it does neither in time).
function startServer(args) {
    return new Promise((resolve) => {
        const child = spawn(process.execPath, [kServe, ...args], {stdio: ['ignore', 'pipe', 'pipe']});
        let output = '';
        const timer = setTimeout(() => child.kill(), kTimeoutMilliseconds);
        const seen = (chunk) => {
            output += chunk;
            const address = / at http:\/\/(\S+):(\d+)\/ /.exec(output);
            if (address) {
                clearTimeout(timer);
                resolve({child, host: address[1], port: Number(address[2])});
            }
        };
        child.stdout.on('data', seen);
        child.stderr.on('data', (chunk) => (output += chunk));
        child.on('exit', (status) => {
            clearTimeout(timer);
            resolve({status, output});
        });
    });
}

async function checkRequests(site) {
    const started = await startServer([site, '--port', '0']);
    if (!started.child) {
        fail(`serve.js ${site} --port 0 ended with ${started.status}: ${started.output}`);
        return;
    }
    try {
        const where = 'the default host';
        if (started.host !== '127.0.0.1') fail(`${where}: serve.js listens on ${started.host}`);
        // The bad ones first, each of which once ended the server; then the good ones.
        for (const wanted of [...kBadRequests, ...kGoodRequests]) {
            expectAnswer(where, wanted, await request('127.0.0.1', started.port, wanted.line));
        }
        const other = await request(kOtherHost, started.port, kGoodRequests[0].line);
        if (!other.error) fail(`${where}: ${kOtherHost} got an answer, status ${other.status}`);
    } finally {
        started.child.kill();
    }
}

async function checkHost(site) {
    const started = await startServer([site, '--host', kOtherHost, '--port', '0']);
    if (!started.child) {
        fail(`serve.js --host ${kOtherHost} ended with ${started.status}: ${started.output}`);
        return;
    }
    try {
        const where = `--host ${kOtherHost}`;
        if (started.host !== kOtherHost) fail(`${where}: serve.js listens on ${started.host}`);
        expectAnswer(where, kGoodRequests[0], await request(kOtherHost, started.port,
                                                            kGoodRequests[0].line));
        const local = await request('127.0.0.1', started.port, kGoodRequests[0].line);
        if (!local.error) fail(`${where}: 127.0.0.1 got an answer, status ${local.status}`);
    } finally {
        started.child.kill();
    }
}

async function checkRefusals(site) {
    const cases = [
        {name: 'no folder', args: []},
        {name: 'a folder without index.html', args: [path.join(site, 'empty')]},
        {name: '--port without a number', args: [site, '--port']},
        {name: 'a port that is no number', args: [site, '--port', 'web']},
        {name: 'a port above 65535', args: [site, '--port', '65536']},
        {name: 'an option it does not know', args: [site, '--open']},
        {name: 'two folders', args: [site, site]},
    ];
    for (const {name, args} of cases) {
        const ended = await startServer(args);
        if (ended.child) {
            ended.child.kill();
            fail(`${name}: serve.js ${args.join(' ')} served at port ${ended.port}`);
        } else if (ended.status !== 2 || !ended.output.startsWith('usage: serve.js')) {
            fail(`${name}: serve.js ${args.join(' ')} ended with ${ended.status}, not 2 with ` +
                 `its usage: ${JSON.stringify(ended.output)}`);
        }
    }
}

async function main() {
    const [work] = process.argv.slice(2);
    if (!work) throw new Error('usage: serve_test.js WORK_DIR');
    const site = makeSite(work);
    await checkRequests(site);
    await checkHost(site);
    await checkRefusals(site);
    if (failures.length) {
        process.exitCode = 1;
    } else {
        console.log(`serve.js answered ${kBadRequests.length} bad requests and then the good ` +
                    'ones, on the host and port asked for, and refused what it does not take');
    }
}

main().catch((error) => {
    console.error(`FAIL ${error.stack}`);
    process.exitCode = 1;
});
