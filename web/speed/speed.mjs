// The WebAssembly engine's figures beside the native engine's, in one run:
// the bench's speed of both flavours under node and in headless Chromium,
// the time from start to "uciok", and the size of each .wasm, plain and
// gzipped. Figures to read, not a test.
// Usage: node web/speed/speed.mjs [RUNS] (each bench RUNS times, best kept)
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { readFileSync, statSync, existsSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const packageFolder = path.join(root, 'build-web/package');
const bin = path.join(packageFolder, 'bin/kelvarin.js');
const native = path.resolve(root, process.env.KELVARIN_NATIVE ?? 'build/kelvarin');
const browserProgram = process.env.KELVARIN_CHROMIUM ?? 'chromium';
const runs = Number(process.argv[2] ?? 1);
const flavours = ['threads', 'single'];

// The bench's nodes per second from its last line, "N nodes M nps".
const benchSpeed = lines => Number(lines.findLast(line => / nps$/.test(line)).split(' ')[2]);

function runProgram(command, args, environment = {}, input = null, until = null) {
  return new Promise((resolve, reject) => {
    const started = performance.now();
    const child = spawn(command, args, { env: { ...process.env, ...environment } });
    let text = '';
    let reached = null;
    child.stdout.on('data', chunk => {
      text += chunk;
      if (until && reached === null && text.includes(until)) {
        reached = performance.now() - started;
        child.stdin.end('quit\n');
      }
    });
    child.on('error', reject);
    child.on('close', () => resolve({ lines: text.split('\n'), reached }));
    if (input !== null) child.stdin.write(input);
    else child.stdin.end();
  });
}

const best = async (times, measure) => {
  let top = 0;
  for (let i = 0; i < times; ++i) top = Math.max(top, await measure());
  return top;
};
const fastest = async (times, measure) => {
  let low = Infinity;
  for (let i = 0; i < times; ++i) low = Math.min(low, await measure());
  return low;
};

// The package and a page that starts it, served with the headers that let
// the threaded flavour have its SharedArrayBuffer.
const PAGE = `<!doctype html><meta charset="utf-8"><title>speed</title><script type="module">
import { startEngine } from './index.js';
window.bench = async flavour => {
  const engine = await startEngine({ flavour, arguments: ['bench'] });
  const lines = [];
  engine.listen(line => lines.push(line));
  await engine.exited;
  return lines;
};
window.startUp = async flavour => {
  const started = performance.now();
  const engine = await startEngine({ flavour });
  const reached = new Promise(resolve => engine.listen(line => line === 'uciok' && resolve(performance.now() - started)));
  engine.send('uci');
  const time = await reached;
  await engine.quit();
  return time;
};
</script>`;
const TYPES = { '.js': 'text/javascript', '.cjs': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json' };

function serve() {
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://here').pathname);
    const headers = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' };
    if (name === '/') {
      response.writeHead(200, { ...headers, 'Content-Type': 'text/html' });
      return response.end(PAGE);
    }
    const file = path.join(packageFolder, path.normalize(name));
    if (!file.startsWith(packageFolder) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404);
      return response.end();
    }
    response.writeHead(200, { ...headers, 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const rows = [];
const row = (what, nps, startUp, note = '') => rows.push({ what, nps, startUp, note });

const nativeSpeed = existsSync(native)
  ? await best(runs, async () => benchSpeed((await runProgram(native, ['bench'])).lines))
  : 0;
const nativeStart = existsSync(native)
  ? await fastest(3, async () => (await runProgram(native, [], {}, 'uci\n', 'uciok')).reached)
  : 0;
row(`native (${path.relative(root, native)})`, nativeSpeed, nativeStart);

for (const flavour of flavours) {
  const nps = await best(runs, async () => benchSpeed((await runProgram(process.execPath, [bin, 'bench'], { KELVARIN_FLAVOUR: flavour })).lines));
  const startUp = await fastest(3, async () => (await runProgram(process.execPath, [bin], { KELVARIN_FLAVOUR: flavour }, 'uci\n', 'uciok')).reached);
  row(`node ${process.versions.node}, ${flavour}`, nps, startUp, 'start-up: the node process too');
}

const server = await serve();
const browser = await chromium.launch({ executablePath: browserProgram, headless: true });
const page = await browser.newPage();
await page.goto(`http://127.0.0.1:${server.address().port}/`);
await page.waitForFunction(() => typeof window.startUp === 'function');
const version = browser.version();
for (const flavour of flavours) {
  const nps = await best(runs, async () => benchSpeed(await page.evaluate(f => window.bench(f), flavour)));
  const startUp = await fastest(3, () => page.evaluate(f => window.startUp(f), flavour));
  row(`Chromium ${version}, ${flavour}`, nps, startUp, 'start-up: from startEngine()');
}
await browser.close();
server.close();

console.log(`bench, best of ${runs}; start-up to uciok, fastest of 3:`);
for (const { what, nps, startUp, note } of rows) {
  const share = nativeSpeed ? ` (${((100 * nps) / nativeSpeed).toFixed(0)}% of native)` : '';
  console.log(`  ${what.padEnd(34)} ${String(nps).padStart(9)} nps${share.padEnd(18)} uciok ${startUp.toFixed(0).padStart(5)} ms  ${note}`);
}
for (const flavour of flavours) {
  const wasm = readFileSync(path.join(packageFolder, `dist/${flavour}/kelvarin.wasm`));
  const js = readFileSync(path.join(packageFolder, `dist/${flavour}/kelvarin.js`));
  const kib = bytes => `${(bytes / 1024).toFixed(0)} KiB`;
  console.log(`  ${flavour}: kelvarin.wasm ${kib(wasm.length)} (gzip -9: ${kib(gzipSync(wasm, { level: 9 }).length)}), kelvarin.js ${kib(js.length)} (${kib(gzipSync(js, { level: 9 }).length)})`);
}
