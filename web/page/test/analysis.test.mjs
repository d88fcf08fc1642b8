// The page's conversation with the engine, against a scripted engine that
// records what it is sent and says what the test makes it say.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Analysis } from '../analysis.js';

class ScriptedEngine {
  flavour = 'single';
  sent = [];
  #listeners = [];
  listen(listener) {
    this.#listeners.push(listener);
    return () => {};
  }
  send(line) {
    this.sent.push(line);
    if (line === 'uci') for (const reply of UCI_REPLY) this.say(reply);
    if (line === 'isready') this.say('readyok');
  }
  say(line) {
    for (const listener of this.#listeners) listener(line);
  }
  take() {
    return this.sent.splice(0);
  }
}

const UCI_REPLY = [
  'id name Kelvarin 4.3',
  'option name Hash type spin default 16 min 1 max 8192',
  'option name Threads type spin default 1 min 1 max 1024',
  'option name UCI_ShowWDL type check default false',
  'uciok',
];
const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

async function opened() {
  const engine = new ScriptedEngine();
  const heard = { lines: [], evaluations: [], messages: [] };
  const analysis = new Analysis(engine, {
    lines: (lines, running, searching) => heard.lines.push({ lines: lines.slice(), running, searching }),
    evaluation: record => heard.evaluations.push(record),
    message: text => heard.messages.push(text),
  });
  await analysis.open();
  return { engine, analysis, heard };
}

test('opening asks for win/draw/loss figures and learns the options', async () => {
  const { engine, analysis } = await opened();
  assert.deepEqual(engine.take(), ['uci', 'setoption name UCI_AnalyseMode value true', 'setoption name UCI_ShowWDL value true', 'isready']);
  assert.equal(analysis.name, 'Kelvarin 4.3');
  assert.deepEqual(analysis.option('Threads'), { type: 'spin', default: '1', min: 1, max: 1024 });
  assert.equal(analysis.option('SyzygyPath'), undefined);
  assert.deepEqual(analysis.log.slice(0, 3), ['> uci', '< id name Kelvarin 4.3', '< option name Hash type spin default 16 min 1 max 8192']);
});

test('a new position while thinking stops the search and starts one on it', async () => {
  const { engine, analysis } = await opened();
  engine.take();
  analysis.setPosition(START, []);
  analysis.start();
  assert.deepEqual(engine.take(), [`position fen ${START}`, 'eval', 'go infinite']);
  analysis.setPosition(START, ['e2e4']);
  assert.deepEqual(engine.take(), ['stop', `position fen ${START} moves e2e4`, 'eval', 'go infinite']);
  analysis.setOption('MultiPV', 3);
  assert.deepEqual(engine.take(), ['stop', 'setoption name MultiPV value 3', 'go infinite']);
  analysis.setOption('Hash', 64);
  assert.deepEqual(engine.take(), ['stop', 'setoption name Hash value 64', 'isready', 'go infinite']);
  analysis.stop();
  assert.deepEqual(engine.take(), ['stop']);
  analysis.setPosition(START, ['d2d4']);
  assert.deepEqual(engine.take(), ['stop', `position fen ${START} moves d2d4`, 'eval']);
});

test('only the latest search\'s reports become lines', async () => {
  const { engine, analysis, heard } = await opened();
  analysis.setPosition(START, []);
  analysis.start();
  engine.say('info depth 5 multipv 1 score cp 30 nodes 100 pv e2e4');
  analysis.setPosition(START, ['e2e4']);
  // The stopped search's last reports and answer arrive after the new go.
  engine.say('info depth 6 multipv 1 score cp 31 nodes 200 pv e2e4');
  engine.say('bestmove e2e4');
  engine.say('info depth 1 multipv 1 score cp -20 wdl 100 500 400 nodes 20 pv e7e5');
  engine.say('info depth 1 multipv 2 score cp -25 nodes 20 pv c7c5');
  engine.say('info nodes 40 nps 4000 hashfull 0 time 10');
  const last = heard.lines.at(-1);
  assert.deepEqual(last.lines.map(line => [line.multipv, line.score.value]), [[1, -20], [2, -25]]);
  assert.ok(heard.lines.every(shown => shown.lines.every(line => line.nodes !== 200)));
  analysis.stop();
  engine.say('bestmove e7e5');
  assert.deepEqual(heard.lines.at(-1), { lines: last.lines, running: false, searching: false });
});

test('messages and the evaluation go to their own handlers', async () => {
  const { engine, heard } = await opened();
  engine.say('info string Hash 4096 MB could not be had: 2048 MB');
  for (const line of [START, '                                       White           Black   White - Black',
    'term                         opening endgame opening endgame opening endgame',
    'total                           3903    4072    3903    4072       0       0', 'tempo           +4', 'eval = 4']) engine.say(line);
  assert.deepEqual(heard.messages, ['Hash 4096 MB could not be had: 2048 MB']);
  assert.equal(heard.evaluations.length, 1);
  assert.equal(heard.evaluations[0].fen, START);
  assert.equal(heard.evaluations[0].value, 4);
});
