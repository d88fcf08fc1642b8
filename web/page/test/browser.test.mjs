// The analysis page in a real browser: headless Chromium, driven as a player
// would drive it, once served cross-origin isolated (the threaded engine)
// and once without (the single-threaded one). Every wait is for a condition,
// with time enough for a loaded machine.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const pageRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const artefacts = path.resolve(pageRoot, '..', '..', 'build-web', 'page-test');
const WAIT = 120_000;
// 1. Nf6+ gxf6 2. Bxf7#
const MATE_IN_TWO = 'r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 0 1';

function chromiumPath() {
  if (process.env.KELVARIN_CHROMIUM) return process.env.KELVARIN_CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

// Starts serve.mjs on a free port; resolves to its address and the process.
function startServer(isolated) {
  const args = [path.join(pageRoot, 'serve.mjs'), '0', ...(isolated ? [] : ['--no-isolation'])];
  const server = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', chunk => {
      text += chunk;
      const address = /http:\/\/\S+\//.exec(text);
      if (address) resolve({ server, address: address[0] });
    });
    server.on('exit', code => reject(new Error(`serve.mjs ended with ${code} before it listened`)));
  });
}

function stopServer(server) {
  return new Promise(resolve => {
    if (server.exitCode !== null) resolve();
    server.once('exit', resolve);
    server.kill();
  });
}

async function centre(page, square) {
  const box = await page.locator(`#board rect[data-square="${square}"]`).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// A drag with the mouse held down from one square to the other, in steps as
// a hand moves.
async function drag(page, from, to) {
  const start = await centre(page, from);
  const end = await centre(page, to);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move((start.x + end.x) / 2, (start.y + end.y) / 2, { steps: 5 });
  await page.mouse.move(end.x, end.y, { steps: 5 });
  await page.mouse.up();
}

// The engine's log, to read beside a failure.
async function engineLog(page) {
  return page.evaluate(() => {
    const box = document.getElementById('log-box');
    box.open = true;
    box.dispatchEvent(new Event('toggle'));
    return document.getElementById('log').textContent;
  });
}

function nodes(page) {
  return page.locator('#nodes').textContent();
}

for (const isolated of [true, false]) {
  const flavour = isolated ? 'threads' : 'single';
  describe(`the page with the ${flavour} engine${isolated ? '' : ', not cross-origin isolated'}`, () => {
    let served;
    let browser;
    let page;
    const errors = [];

    before(async () => {
      served = await startServer(isolated);
      const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'];
      browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args, timeout: WAIT });
      const context = await browser.newContext({ viewport: { width: 1280, height: 1000 } });
      page = await context.newPage();
      page.setDefaultTimeout(WAIT);
      // The page's console has its workers' messages too.
      page.on('console', message => {
        if (message.type() === 'error') errors.push(`${message.text()} (${message.location().url})`);
      });
      page.on('pageerror', error => errors.push(error.message));
      await page.goto(served.address);
      await page.waitForSelector('body[data-engine="ready"]');
    });

    // A failed step says what the engine was told and said last.
    const step = (name, body) =>
      test(name, async () => {
        try {
          await body();
        } catch (error) {
          const log = await engineLog(page).catch(() => '(none)');
          error.message += `\nthe engine's log, its last lines:\n${log.split('\n').slice(-60).join('\n')}`;
          throw error;
        }
      });

    after(async () => {
      await browser?.close();
      if (served) await stopServer(served.server);
    });

    step('starts the flavour the headers allow and analyses the start position', async () => {
      assert.equal(await page.evaluate(() => globalThis.crossOriginIsolated), isolated);
      assert.equal(await page.locator('body').getAttribute('data-flavour'), flavour);
      assert.match(await page.locator('#flavour').textContent(), new RegExp(`^${flavour}`));
      await page.waitForSelector('#lines .line[data-multipv="1"]');
      await page.waitForSelector('#eval-table tr.total');
      assert.match(await page.locator('#engine-state').textContent(), /^Kelvarin /);
    });

    step('finds the mate in two of a FEN and draws its first move', async () => {
      const notAPosition = 'r2qkb1r/pp2nppp/3p5/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1';
      await page.fill('#fen', notAPosition);
      await page.click('#fen-load');
      assert.match(await page.locator('#note').textContent(), /^Not a position/);
      assert.equal(await page.locator('#fen').inputValue(), notAPosition);
      await page.waitForSelector('#board g[data-square="e2"][data-piece="wp"]');
      // The last two fields may be left out.
      await page.fill('#fen', MATE_IN_TWO.replace(/ 0 1$/, ''));
      await page.click('#fen-load');
      await page.waitForSelector('#lines .line[data-multipv="1"][data-score="mate 2"]');
      await page.waitForSelector('#board [data-arrow="d5f6"]');
      assert.equal(await page.locator('#lines .line .score').first().textContent(), '#2');
      assert.match(await page.locator('#lines .line .pv').first().textContent(), /^1\. Nf6\+ gxf6 2\. Bxf7#/);
      await page.waitForSelector(`#eval-table[data-fen="${MATE_IN_TWO}"] tr.total`);
      fs.mkdirSync(artefacts, { recursive: true });
      await page.screenshot({ path: path.join(artefacts, `${flavour}-mate-in-two.png`), fullPage: true });
    });

    step('plays a dragged move and analyses the new position', async () => {
      await drag(page, 'd5', 'f6');
      await page.waitForSelector('#board g[data-square="f6"][data-piece="wn"]');
      assert.equal(await page.locator('#fen').inputValue(), 'r2qkb1r/pp2nppp/3p1N2/2p1N1B1/2BnP3/3P4/PPP2PPP/R2bK2R b KQkq - 1 1');
      assert.match(await page.locator('#pgn').inputValue(), /1\. Nf6\+/);
      // Black is mated after its only answers: the engine sees the new position.
      await page.waitForSelector('#lines .line[data-multipv="1"][data-score="mate -1"]');
      await page.waitForSelector('#board [data-arrow="g7f6"]');
      // A drag to a square the piece cannot reach changes nothing.
      await drag(page, 'a7', 'a4');
      assert.equal(await page.locator('#fen').inputValue(), 'r2qkb1r/pp2nppp/3p1N2/2p1N1B1/2BnP3/3P4/PPP2PPP/R2bK2R b KQkq - 1 1');
    });

    step('promotes a pawn dragged to the last rank to the piece chosen', async () => {
      await page.fill('#fen', '4k3/1P6/8/8/8/8/8/4K3 w - - 0 1');
      await page.click('#fen-load');
      await page.waitForSelector('#board g[data-square="b7"][data-piece="wp"]');
      await drag(page, 'b7', 'b8');
      await page.click('#board .promotion-dialog-group [data-piece="wn"]');
      await page.waitForSelector('#board g[data-square="b8"][data-piece="wn"]');
      assert.equal(await page.locator('#fen').inputValue(), '1N2k3/8/8/8/8/8/8/4K3 b - - 0 1');
      assert.match(await page.locator('#pgn').inputValue(), /1\. b8=N /);
    });

    step('loads a PGN and analyses where its game ends', async () => {
      await page.fill('#pgn', '[Event "Scholar"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 *');
      await page.click('#pgn-load');
      assert.equal(await page.locator('#fen').inputValue(), 'r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4');
      assert.match(await page.locator('#pgn').inputValue(), /^\[Event "Scholar"\]/);
      await page.waitForSelector('#lines .line[data-multipv="1"][data-score="mate 1"]');
      await page.waitForSelector('#board [data-arrow="h5f7"]');
      // What is not a game is refused, and the game stays.
      await page.fill('#pgn', '1. e4 e5 2. Ke3 Ke6');
      await page.click('#pgn-load');
      assert.match(await page.locator('#note').textContent(), /^Not a game/);
      assert.equal(await page.locator('#fen').inputValue(), 'r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4');
    });

    step('stops and starts again', async () => {
      await page.click('#new-game');
      await page.waitForSelector('#lines .line');
      await page.click('#toggle');
      await page.waitForSelector('body[data-analysing="false"]');
      assert.equal(await page.locator('#toggle').textContent(), 'Analyse');
      // Once the engine has answered, the figures stay: its last report stays the last.
      await page.waitForSelector('body[data-searching="false"]');
      const stopped = await nodes(page);
      await page.waitForTimeout(1000);
      assert.equal(await nodes(page), stopped);
      await page.click('#toggle');
      await page.waitForSelector('body[data-analysing="true"]');
      await page.waitForFunction(before => document.querySelector('#nodes').textContent !== before, stopped);
      await page.waitForSelector('#lines .line');
    });

    step('shows three lines when three are asked for', async () => {
      await page.selectOption('#multipv', '3');
      for (const k of [1, 2, 3]) await page.waitForSelector(`#lines .line[data-multipv="${k}"]`);
      assert.equal(await page.locator('#lines .line[data-multipv="4"]').count(), 0);
      await page.screenshot({ path: path.join(artefacts, `${flavour}-three-lines.png`), fullPage: true });
    });

    step('takes Threads where the build has them, and Hash', async () => {
      assert.equal(await page.locator('#threads').isDisabled(), !isolated);
      if (isolated) {
        await page.fill('#threads', '2');
        await page.press('#threads', 'Tab');
      }
      await page.selectOption('#hash', '64');
      // The engine goes on with three lines after the new settings.
      await engineLog(page);
      await page.waitForFunction(() => {
        const log = document.getElementById('log').textContent;
        const set = log.lastIndexOf('> setoption name Hash value 64');
        return set >= 0 && /< info depth \d+ .*multipv 3 /.test(log.slice(set));
      });
      const log = await engineLog(page);
      if (isolated) assert.match(log, /> setoption name Threads value 2\n/);
      assert.equal(await page.locator('#note').textContent(), '');
    });

    step('works offline once loaded', async () => {
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      await stopServer(served.server);
      await page.reload();
      await page.waitForSelector('body[data-engine="ready"]');
      assert.equal(await page.locator('body').getAttribute('data-flavour'), flavour);
      await page.waitForSelector('#lines .line[data-multipv="1"]');
    });

    test('has written no error on the console', () => {
      assert.deepEqual(errors, []);
    });
  });
}
