#!/usr/bin/env node
// Serves the analysis page on this machine: the files of web/page/ (with
// the page's npm packages in its node_modules/) and the engine's package
// at /engine/, from build-web/package/.
//
//   node web/page/serve.mjs [PORT] [--no-isolation]
//
// The page is sent cross-origin isolated, which the engine's threads need;
// --no-isolation leaves the headers out, so that the page falls back to the
// single-threaded engine. PORT 0 takes any free port. The address is printed
// on the first line once the server listens.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { execFileSync } from 'node:child_process';

const pageRoot = path.dirname(fileURLToPath(import.meta.url));
const engineRoot = path.resolve(pageRoot, '..', '..', 'build-web', 'package');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json; charset=utf-8',
  '.map': 'application/json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.ts': 'text/plain; charset=utf-8',
  '.md': 'text/plain; charset=utf-8',
};

function usage(problem) {
  process.stderr.write(`serve.mjs: ${problem}\nusage: node web/page/serve.mjs [PORT] [--no-isolation]\n`);
  process.exit(2);
}

function readArguments(args) {
  let port = 8000;
  let isolated = true;
  for (const arg of args) {
    if (arg === '--no-isolation') isolated = false;
    else if (/^\d+$/.test(arg) && Number(arg) <= 65535) port = Number(arg);
    else usage(`not a port or an option: '${arg}'`);
  }
  return { port, isolated };
}

// The file a URL path names, or null when it names none under the roots.
function fileFor(urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  const [root, rest] = decoded.startsWith('/engine/') ? [engineRoot, decoded.slice('/engine/'.length)] : [pageRoot, decoded];
  const file = path.resolve(root, '.' + path.posix.normalize('/' + rest));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  return file;
}

function send(response, status, headers, body) {
  response.writeHead(status, headers);
  response.end(body);
}

function serve(request, response, isolated) {
  const headers = { 'Cache-Control': 'no-cache', 'X-Content-Type-Options': 'nosniff' };
  if (isolated) {
    headers['Cross-Origin-Opener-Policy'] = 'same-origin';
    headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
  }
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    send(response, 405, { ...headers, Allow: 'GET, HEAD' }, 'only GET and HEAD\n');
    return;
  }
  const urlPath = new URL(request.url, 'http://localhost').pathname;
  let file = fileFor(urlPath);
  if (file === null) {
    send(response, 403, headers, 'outside the page\n');
    return;
  }
  fs.stat(file, (error, stats) => {
    if (!error && stats.isDirectory()) {
      if (!urlPath.endsWith('/')) {
        send(response, 301, { ...headers, Location: urlPath + '/' }, '');
        return;
      }
      file = path.join(file, 'index.html');
    }
    fs.stat(file, (error2, fileStats) => {
      if (error2 || !fileStats.isFile()) {
        const missingEngine = urlPath.startsWith('/engine/') && !fs.existsSync(engineRoot);
        send(response, 404, headers, missingEngine ? 'no engine package: run tools/web.sh build\n' : 'not found\n');
        return;
      }
      const type = TYPES[path.extname(file)] ?? 'application/octet-stream';
      response.writeHead(200, { ...headers, 'Content-Type': type, 'Content-Length': fileStats.size });
      if (request.method === 'HEAD') {
        response.end();
        return;
      }
      fs.createReadStream(file).on('error', () => response.destroy()).pipe(response);
    });
  });
}

// The board and the rules come from npm, at the versions of the lock file.
function installPagePackages() {
  const needed = ['cm-chessboard', 'chess.js'].map(name => path.join(pageRoot, 'node_modules', name, 'package.json'));
  if (needed.every(file => fs.existsSync(file))) return;
  process.stdout.write("Installing the page's npm packages (npm ci)\n");
  try {
    execFileSync('npm', ['ci', '--omit=dev', '--no-audit', '--no-fund'], { cwd: pageRoot, stdio: 'inherit' });
  } catch (error) {
    process.stderr.write(`serve.mjs: npm ci in ${pageRoot} failed: ${error.message}\n`);
    process.exit(1);
  }
}

const { port, isolated } = readArguments(process.argv.slice(2));
installPagePackages();
const server = http.createServer((request, response) => serve(request, response, isolated));
server.on('error', error => {
  process.stderr.write(`serve.mjs: ${error.message}\n`);
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  const address = `http://127.0.0.1:${server.address().port}/`;
  process.stdout.write(`Serving the analysis page at ${address}${isolated ? '' : ' (not cross-origin isolated)'}\n`);
  if (!fs.existsSync(engineRoot)) process.stdout.write('No engine package yet: run tools/web.sh build\n');
});
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(0));
