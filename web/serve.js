#!/usr/bin/env node
// Serves a folder over HTTP, for trying the web page and for its test: any static host does the
// same job once the folder is published. It listens on this machine only (127.0.0.1) unless told
// otherwise: the page is for the one who built it, and --host 0.0.0.0 opens it to the network.
//
//   serve.js DIR [--host HOST] [--port PORT]   PORT 8000 by default, 0 picks a free one; prints
//                                               the address and serves until stopped
//
// Every request gets an answer, a bad one 400 (an address that cannot be read) or 404, and the
// server goes on. require()d, serve(dir, port, host) resolves to {server, url} once it listens.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const kDefaultHost = '127.0.0.1';
const kDefaultPort = 8000;
const kUsage = 'usage: serve.js DIR [--host HOST] [--port PORT]   (DIR holds index.html; ' +
               `HOST ${kDefaultHost} and PORT ${kDefaultPort} unless given)\n`;
// Browsers compile .wasm as it streams in only when it comes as application/wasm.
const kTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.css': 'text/css',
    '.wasm': 'application/wasm',
    '.txt': 'text/plain; charset=us-ascii',
    '.png': 'image/png',
};

// The decoded path of a request's address, or null when it cannot be read: an address such as
// "//" is no path to URL, "/%" no escape to decodeURIComponent, and no file name holds a NUL.
function requestPath(url) {
    try {
        const name = decodeURIComponent(new URL(url, 'http://localhost').pathname);
        return name.includes('\0') ? null : name;
    } catch {
        return null;
    }
}

function serve(dir, port, host = kDefaultHost) {
    const root = path.resolve(dir);
    const server = http.createServer((request, response) => {
        if (request.method !== 'GET' && request.method !== 'HEAD') {
            response.writeHead(405).end();
            return;
        }
        const name = requestPath(request.url);
        if (name === null) {
            response.writeHead(400).end();
            return;
        }
        const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
        if (!file.startsWith(root + path.sep)) {
            response.writeHead(404).end();
            return;
        }
        fs.readFile(file, (error, data) => {
            if (error) {
                response.writeHead(404).end();
                return;
            }
            const type = kTypes[path.extname(file).toLowerCase()] || 'application/octet-stream';
            response.writeHead(200, {'Content-Type': type, 'Content-Length': data.length});
            response.end(request.method === 'GET' ? data : undefined);
        });
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, host, () => {
            const {address, family} = server.address();
            const shown = family === 'IPv6' ? `[${address}]` : address;
            resolve({server, url: `http://${shown}:${server.address().port}/`});
        });
    });
}

// {dir, host, port} from the command line, or null when it is not one serve.js takes.
function parseArguments(args) {
    const options = {host: kDefaultHost, port: kDefaultPort};
    const rest = [];
    for (let at = 0; at < args.length; ++at) {
        const option = {'--host': 'host', '--port': 'port'}[args[at]];
        if (option === undefined) {
            rest.push(args[at]);
        } else if (at + 1 < args.length) {
            options[option] = args[++at];
        } else {
            return null;
        }
    }
    if (rest.length !== 1 || rest[0].startsWith('-') || !/^\d{1,5}$/.test(String(options.port)) ||
        Number(options.port) > 65535 || !options.host) {
        return null;
    }
    return {dir: rest[0], host: options.host, port: Number(options.port)};
}

module.exports = {serve};

if (require.main === module) {
    const options = parseArguments(process.argv.slice(2));
    if (!options || !fs.existsSync(path.join(options.dir, 'index.html'))) {
        process.stderr.write(kUsage);
        process.exit(2);
    }
    serve(options.dir, options.port, options.host).then(
        ({url}) => process.stdout.write(`Serving ${path.resolve(options.dir)} at ${url} ` +
                                        '(Ctrl-C stops)\n'),
        (error) => {
            process.stderr.write(`serve.js: ${error.message}\n`);
            process.exit(1);
        });
}
