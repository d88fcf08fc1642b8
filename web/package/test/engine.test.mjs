// The engine through the package's command, in both flavours: the bench's
// signature, a mate found, ponderhit, and a protocol session that must give
// the native engine's answers but for times and speeds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { flavours, packageBin, startProgram, isBestMove } from './session.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const signature = readFileSync(path.join(root, 'README.md'), 'utf8').match(/^Bench signature: `(\d+)`/m)[1];
const nativeEngine = path.resolve(root, process.env.KELVARIN_NATIVE ?? 'build/kelvarin');

const web = flavour => startProgram(process.execPath, [packageBin], { KELVARIN_FLAVOUR: flavour });

// A mate in two: 1. Nf6+ gxf6 2. Bxf7#.
const MATE_IN_TWO = 'r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1';

for (const flavour of flavours) {
  test(`${flavour}: bench gives the signature`, async () => {
    const bench = startProgram(process.execPath, [packageBin, 'bench'], { KELVARIN_FLAVOUR: flavour });
    assert.equal(await bench.ended, 0);
    assert.ok(bench.lines.all.includes(`signature = ${signature}`), bench.lines.all.slice(-3).join('\n'));
  });

  test(`${flavour}: finds a mate in two`, async () => {
    const engine = web(flavour);
    const answer = await engine.ask(`position fen ${MATE_IN_TWO}\ngo depth 8`, isBestMove);
    assert.match(answer.at(-1), /^bestmove d5f6\b/);
    assert.match(answer.at(-2), / score mate 2 .* pv d5f6 g7f6 c4f7/);
    engine.close();
    assert.equal(await engine.ended, 0);
  });

  test(`${flavour}: ponderhit turns a ponder search into the game's`, async () => {
    const engine = web(flavour);
    const searching = engine.lines.until(line => / depth 6 /.test(line));
    engine.send('position startpos moves e2e4 e7e5\ngo ponder wtime 2000 btime 2000');
    await searching;
    assert.ok(!engine.lines.all.some(isBestMove));
    const answer = await engine.ask('ponderhit', isBestMove);
    assert.match(answer.at(-1), /^bestmove /);
    engine.close();
    assert.equal(await engine.ended, 0);
  });
}

// Each step with the line that ends its answer. Hash and Threads keep their
// defaults: a depth-limited search on one thread is the same everywhere.
const SESSION = [
  ['uci', line => line === 'uciok'],
  ['isready', line => line === 'readyok'],
  ['setoption name UCI_ShowWDL value true\nsetoption name NoSuchOption value 3\nisready', line => line === 'readyok'],
  ['ucinewgame\nposition startpos moves e2e4 e7e5 g1f3\ngo depth 9', isBestMove],
  [`position fen ${MATE_IN_TWO}\nsetoption name MultiPV value 3\ngo depth 6`, isBestMove],
  ['setoption name MultiPV value 1\nposition fen 8/8/8/4k3/8/8/4P3/4K3 w - - 0 1\ngo nodes 20000', isBestMove],
  ['position startpos moves e2e5\nposition fen nonsense\nisready', line => line === 'readyok'],
  ['position startpos\nperft 3', line => /^\d+$/.test(line)],
  ['position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3\neval\nisready', line => line === 'readyok'],
];

// Times and speeds differ; the tablebase options are not in the browser's engine.
const comparable = line => line.replace(/ (time|nps) \d+/g, '');
const withoutTablebases = lines => lines.filter(line => !/Syzygy/.test(line));

async function run(program) {
  const answers = [];
  for (const [text, done] of SESSION) answers.push(...(await program.ask(text, done)).map(comparable));
  program.send('quit');
  assert.equal(await program.ended, 0);
  return withoutTablebases(answers);
}

test('a protocol session gives the native engine\'s answers', { skip: !existsSync(nativeEngine) && `no native engine at ${nativeEngine} (KELVARIN_NATIVE)` }, async () => {
  const native = await run(startProgram(nativeEngine, []));
  for (const flavour of flavours) {
    const answers = await run(web(flavour));
    assert.deepEqual(answers, native, `the ${flavour} flavour`);
  }
});
