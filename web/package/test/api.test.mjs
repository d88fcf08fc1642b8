// The package's API in both flavours: lines in order, a search stopped and
// asked during its run, quit and terminate.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { flavours, importPackage, Lines, isBestMove } from './session.mjs';

const { startEngine } = await importPackage();

async function started(flavour) {
  const engine = await startEngine({ flavour });
  const lines = new Lines();
  engine.listen(line => lines.add(line));
  return { engine, lines };
}

for (const flavour of flavours) {
  test(`${flavour}: the answers come whole and in order`, async () => {
    const { engine, lines } = await started(flavour);
    assert.equal(engine.flavour, flavour);
    const uci = lines.until(line => line === 'uciok');
    engine.send('uci');
    const answer = await uci;
    assert.match(answer[0], /^id name Kelvarin /);
    assert.ok(answer.some(line => line.startsWith('option name Threads type spin')));
    assert.ok(!answer.some(line => /Syzygy/.test(line)), 'no tablebase options in the browser');
    // Several lines at once, as one text: each runs, and the search's lines come in order.
    const answered = lines.until(isBestMove);
    engine.send('position startpos moves e2e4\ngo depth 5');
    const search = await answered;
    const depths = search.filter(line => line.startsWith('info depth')).map(line => Number(line.split(' ')[2]));
    assert.deepEqual(depths, [1, 2, 3, 4, 5]);
    const ready = lines.until(line => line === 'readyok');
    engine.send('isready');
    assert.deepEqual(await ready, ['readyok']);
    assert.equal(await engine.quit(), 0);
  });

  test(`${flavour}: stop and isready act during go infinite`, async () => {
    const { engine, lines } = await started(flavour);
    const deep = lines.until(line => / depth 8 /.test(line));
    engine.send('position startpos\ngo infinite');
    await deep;
    const ready = lines.until(line => line === 'readyok');
    engine.send('isready');
    const whileSearching = await ready;
    assert.ok(!whileSearching.some(isBestMove), 'go infinite answers only after stop');
    const answer = lines.until(isBestMove);
    engine.send('stop');
    assert.match((await answer).at(-1), /^bestmove [a-h][1-8][a-h][1-8]/);
    assert.equal(await engine.quit(), 0);
  });

  test(`${flavour}: quit during a search ends the engine, and a listener can leave`, async () => {
    const { engine, lines } = await started(flavour);
    const heardAfter = [];
    const off = engine.listen(line => heardAfter.push(line));
    const searching = lines.until(line => line.startsWith('info depth'));
    engine.send('go infinite');
    await searching;
    off();
    const count = heardAfter.length;
    assert.equal(await engine.quit(), 0);
    assert.equal(heardAfter.length, count);
    // As natively, the search stopped by quit still answers.
    assert.ok(lines.all.some(isBestMove));
    engine.send('isready');  // after the end: ignored, no throw
  });

  test(`${flavour}: terminate ends the engine at once`, async () => {
    const { engine } = await started(flavour);
    engine.send('go infinite');
    engine.terminate();
    assert.equal(await engine.exited, null);
  });
}

test('an unknown flavour is refused', async () => {
  await assert.rejects(startEngine({ flavour: 'fast' }), TypeError);
});
