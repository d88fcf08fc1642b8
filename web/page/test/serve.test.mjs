// The page's static server: what it serves, with which headers, and that
// nothing outside its two folders can be had through it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const serveScript = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'serve.mjs');

function start(...args) {
  const server = spawn(process.execPath, [serveScript, '0', ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', chunk => {
      text += chunk;
      const address = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (address) resolve({ server, port: Number(address[1]) });
    });
    server.on('exit', code => reject(new Error(`serve.mjs ended with ${code}`)));
  });
}

// The raw path goes out as written, without the client's own tidying of dots.
function get(port, rawPath, method = 'GET') {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, path: rawPath, method }, response => {
      let body = '';
      response.on('data', chunk => (body += chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body }));
    });
    request.on('error', reject);
    request.end();
  });
}

let isolated;
let open;
before(async () => {
  [isolated, open] = await Promise.all([start(), start('--no-isolation')]);
});
after(() => {
  isolated.server.kill();
  open.server.kill();
});

test('the page comes cross-origin isolated, or not with --no-isolation', async () => {
  const page = await get(isolated.port, '/');
  assert.equal(page.status, 200);
  assert.match(page.headers['content-type'], /^text\/html/);
  assert.equal(page.headers['cross-origin-opener-policy'], 'same-origin');
  assert.equal(page.headers['cross-origin-embedder-policy'], 'require-corp');
  assert.match(page.body, /<script type="importmap">/);
  const plain = await get(open.port, '/');
  assert.equal(plain.status, 200);
  assert.equal(plain.headers['cross-origin-opener-policy'], undefined);
  assert.equal(plain.headers['cross-origin-embedder-policy'], undefined);
});

test('scripts, styles and the npm packages are served with their types', async () => {
  const cases = [
    ['/app.js', /^text\/javascript/],
    ['/style.css', /^text\/css/],
    ['/node_modules/chess.js/dist/esm/chess.js', /^text\/javascript/],
    ['/node_modules/cm-chessboard/assets/pieces/standard.svg', /^image\/svg\+xml/],
  ];
  for (const [file, type] of cases) {
    const answer = await get(isolated.port, file);
    assert.equal(answer.status, 200, file);
    assert.match(answer.headers['content-type'], type, file);
  }
  const head = await get(isolated.port, '/app.js', 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.body, '');
  assert.equal((await get(isolated.port, '/app.js', 'POST')).status, 405);
});

test('nothing outside the page and the engine package is served', async () => {
  const paths = ['/../README.md', '/%2e%2e/%2e%2e/README.md', '/engine/../../../README.md', '/engine/%2e%2e/%2e%2e/%2e%2e/CMakeLists.txt',
    '/..%2f..%2f..%2fCMakeLists.txt', '/%00', '/%zz', '/missing.js'];
  for (const rawPath of paths) {
    const answer = await get(isolated.port, rawPath);
    assert.ok(answer.status === 404 || answer.status === 403, `${rawPath}: ${answer.status}`);
    assert.doesNotMatch(answer.body, /Kelvarin|cmake_minimum_required/, rawPath);
  }
});

test('a folder is answered by its index, once its path ends in a slash', async () => {
  const folder = await get(isolated.port, '/test');
  assert.equal(folder.status, 301);
  assert.equal(folder.headers.location, '/test/');
});
