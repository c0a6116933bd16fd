#!/usr/bin/env node
// Serves a folder over HTTP on this machine only (127.0.0.1), for trying the web page and for
// its test: any static host does the same job once the folder is published.
//
//   serve.js DIR [PORT]     PORT 0 picks a free one; prints the address, serves until stopped
//
// require()d, serve(dir, port) resolves to {server, url} once it listens.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

// Browsers compile .wasm as it streams in only when it comes as application/wasm.
const kTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.css': 'text/css',
    '.wasm': 'application/wasm',
    '.txt': 'text/plain; charset=us-ascii',
    '.png': 'image/png',
};

function serve(dir, port) {
    const root = path.resolve(dir);
    const server = http.createServer((request, response) => {
        if (request.method !== 'GET' && request.method !== 'HEAD') {
            response.writeHead(405).end();
            return;
        }
        const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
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
        server.listen(port, '127.0.0.1', () => {
            resolve({server, url: `http://127.0.0.1:${server.address().port}/`});
        });
    });
}

module.exports = {serve};

if (require.main === module) {
    const [dir, port = '8000'] = process.argv.slice(2);
    if (!dir || !fs.existsSync(path.join(dir, 'index.html'))) {
        process.stderr.write('usage: serve.js DIR [PORT]   (DIR holds index.html)\n');
        process.exit(2);
    }
    serve(dir, Number(port)).then(
        ({url}) => process.stdout.write(`Serving ${path.resolve(dir)} at ${url} (Ctrl-C stops)\n`),
        (error) => {
            process.stderr.write(`serve.js: ${error.message}\n`);
            process.exit(1);
        });
}
